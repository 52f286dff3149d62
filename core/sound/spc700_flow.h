// SPC700 program flow: branches, jumps, calls and returns, the status-flag instructions, NOP,
// SLEEP and STOP.
//
// Hardware facts: a taken conditional branch costs two cycles more than one not taken; TCALL n
// jumps through the word at $FFDE - 2n, BRK through the word at $FFDE as TCALL 0 does.
// Simplifications: the vectors of TCALL and BRK are read from the RAM beneath the boot ROM whether
// or not it is mapped; SLEEP and STOP only stop the SPC700
// until the next port access or timer tick. The polling branches (BPL, BMI, BCC, BCS, BNE, BEQ,
// CBNE) run the idle-loop detection when they land on an instruction that polled a port or counter.
#pragma once
#include "core/settings.h"
#include "core/sound/spc700_modes.h"

enum SpcCondition { COND_PL, COND_MI, COND_VC, COND_VS, COND_CC, COND_CS, COND_NE, COND_EQ };

template <SpcCondition C> inline bool SpcConditionHolds()
{
    if constexpr (C == COND_PL) return !SpcNegativeFlag();
    if constexpr (C == COND_MI) return SpcNegativeFlag();
    if constexpr (C == COND_VC) return !SpcCore.FlagV;
    if constexpr (C == COND_VS) return SpcCore.FlagV != 0;
    if constexpr (C == COND_CC) return !SpcCore.FlagC;
    if constexpr (C == COND_CS) return SpcCore.FlagC != 0;
    if constexpr (C == COND_NE) return !SpcZeroFlag();
    if constexpr (C == COND_EQ) return SpcZeroFlag();
}

// A taken conditional branch: `next` is the address after the instruction.
template <bool WatchesPolls> inline void SpcTakeBranch(uint32_t next, uint8_t displacement)
{
    uint32_t target = (next + uint32_t(int32_t(int8_t(displacement)))) & 0xFFFF;
    SpcJump(target);
    APU.ApuClock += SpcCore.CycleUnit2;
    if constexpr (WatchesPolls) {
        if (EmuSettings.IdleLoopSkip &&
            (int32_t(target) == SpcCore.PollPc1 || int32_t(target) == SpcCore.PollPc2))
            KorSpcIdleCheck();
    }
}

template <SpcCondition C> void OpBranch()
{
    uint32_t pc = SpcPc();
    if (SpcConditionHolds<C>())
        SpcTakeBranch<C != COND_VC && C != COND_VS>(pc + 2, SpcOperand(pc, 1));
    else
        SpcJump(pc + 2);
}

// BRA: no extra cost, no idle-loop test.
inline void OpBra()
{
    uint32_t pc = SpcPc();
    SpcJump(pc + 2 + uint32_t(int32_t(int8_t(SpcOperand(pc, 1)))));
}

// BBS dp.bit,rel (Set) and BBC.
template <int Bit, bool Set> void OpBranchOnBit()
{
    uint32_t pc = SpcPc();
    bool bitSet = (KorSpcReadPage(SpcOperand(pc, 1)) >> Bit) & 1;
    if (bitSet == Set)
        SpcTakeBranch<false>(pc + 3, SpcOperand(pc, 2));
    else
        SpcJump(pc + 3);
}

// CBNE dp,rel and CBNE dp+X,rel: branch when A differs from the byte; no flags.
template <class M> void OpCompareBranch()
{
    uint32_t pc = SpcPc();
    if (uint32_t(SpcRegisters.RegA) != SpcLoad<M>(M::Where(pc)))
        SpcTakeBranch<true>(pc + 3, SpcOperand(pc, 2));
    else
        SpcJump(pc + 3);
}

// DBNZ dp,rel: no flags.
inline void OpDbnzDp()
{
    uint32_t pc = SpcPc();
    uint32_t at = SpcOperand(pc, 1);
    uint8_t value = uint8_t(KorSpcReadPage(at) - 1);
    KorSpcWritePage(at, value);
    if (value)
        SpcTakeBranch<false>(pc + 3, SpcOperand(pc, 2));
    else
        SpcJump(pc + 3);
}

inline void OpDbnzY()
{
    uint32_t pc = SpcPc();
    SpcRegisters.RegY = (SpcRegisters.RegY - 1) & 0xFF;
    if (SpcRegisters.RegY)
        SpcTakeBranch<false>(pc + 2, SpcOperand(pc, 1));
    else
        SpcJump(pc + 2);
}

inline void OpJmpAbs() { SpcJump(SpcOperandWord(SpcPc(), 1)); }

// JMP [!abs+X]: the target word is read through the memory map.
inline void OpJmpIndexed()
{
    uint32_t at = (SpcOperandWord(SpcPc(), 1) + uint32_t(SpcRegisters.RegX)) & 0xFFFF;
    uint32_t low = KorSpcRead(at);
    SpcJump(low | (uint32_t(KorSpcRead((at + 1) & 0xFFFF)) << 8));
}

inline void OpCall()
{
    uint32_t pc = SpcPc();
    SpcPushWord((pc + 3) & 0xFFFF);
    SpcJump(SpcOperandWord(pc, 1));
}

inline void OpPcall()
{
    uint32_t pc = SpcPc();
    SpcPushWord((pc + 2) & 0xFFFF);
    SpcJump(0xFF00 + SpcOperand(pc, 1));
}

template <int N> void OpTcall()
{
    SpcPushWord((SpcPc() + 1) & 0xFFFF);
    SpcJump(SpcVectorWord(0x1E - 2 * N));
}

inline void OpBrk()
{
    SpcPushWord((SpcPc() + 1) & 0xFFFF);
    SpcPush(KorSpcPackPsw());
    SpcRegisters.RegPsw = (SpcRegisters.RegPsw | PSW_B) & ~PSW_I;
    SpcJump(SpcVectorWord(0x1E));
}

inline void OpRet() { SpcJump(SpcPopWord()); }

inline void OpReti()
{
    KorSpcUnpackPsw(SpcPop());
    SpcJump(SpcPopWord());
}

template <bool PageOne> void OpSetDirectPage()
{
    SpcSetDirectPage(PageOne);
    SpcJump(SpcPc() + 1);
}

// CLRC (0), SETC (1), NOTC (-1).
template <int Carry> void OpCarry()
{
    SpcCore.FlagC = Carry < 0 ? SpcCore.FlagC ^ 1 : Carry;
    SpcJump(SpcPc() + 1);
}

// CLRV also clears H.
inline void OpClrv()
{
    SpcCore.FlagV = 0;
    SpcCore.HalfCarryBits = 0;
    SpcJump(SpcPc() + 1);
}

template <bool Enable> void OpInterrupts()
{
    if (Enable)
        SpcRegisters.RegPsw |= PSW_I;
    else
        SpcRegisters.RegPsw &= ~PSW_I;
    SpcJump(SpcPc() + 1);
}

inline void OpNop() { SpcJump(SpcPc() + 1); }

// SLEEP and STOP: the SPC700 halts until a port access or a timer tick wakes it.
inline void OpSleep()
{
    SpcCore.SpcRunning = 0;
    SpcJump(SpcPc() + 1);
}
