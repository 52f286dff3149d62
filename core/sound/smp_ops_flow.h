// The bus-cycle SPC700's control instructions: branches, jumps, calls and returns, the bit
// instructions, the stack and the status flags.
//
// Hardware facts: a taken branch adds two internal cycles; for a conditional branch these have I/O
// timing on top of the opcode's table entry (fullsnes: "for conditional jumps with condition=true,
// add 2"). The vectors of TCALL n sit at $FFDE - 2n, BRK's at $FFDE.
#pragma once
#include "core/sound/smp_modes.h"

namespace smp {

inline void Branch(uint8_t displacement)
{
    Idle();
    Idle();
    BranchedBack = int8_t(displacement) < 0;
    Pc = (Pc + uint32_t(int32_t(int8_t(displacement)))) & 0xFFFF;
}

inline void TakeBranch(uint8_t displacement)
{
    IoInternalLeft += 2;
    Branch(displacement);
}

enum Condition {
    IF_PLUS,
    IF_MINUS,
    IF_NO_OVERFLOW,
    IF_OVERFLOW,
    IF_NO_CARRY,
    IF_CARRY,
    IF_NOT_ZERO,
    IF_ZERO
};

template <Condition C> bool Holds()
{
    if constexpr (C == IF_PLUS) return !SpcNegativeFlag();
    if constexpr (C == IF_MINUS) return SpcNegativeFlag();
    if constexpr (C == IF_NO_OVERFLOW) return !SpcCore.FlagV;
    if constexpr (C == IF_OVERFLOW) return SpcCore.FlagV != 0;
    if constexpr (C == IF_NO_CARRY) return !SpcCore.FlagC;
    if constexpr (C == IF_CARRY) return SpcCore.FlagC != 0;
    if constexpr (C == IF_NOT_ZERO) return !SpcZeroFlag();
    return SpcZeroFlag();
}

template <Condition C> void BranchIf()
{
    const uint8_t displacement = Fetch();
    if (Holds<C>()) TakeBranch(displacement);
}

inline void BranchAlways() { Branch(Fetch()); }

// BBS, BBC
template <int Bit, bool Set> void BranchOnBit()
{
    const uint8_t value = Read(Page(Fetch()));
    Idle();
    const uint8_t displacement = Fetch();
    if (((value >> Bit) & 1) == uint32_t(Set)) TakeBranch(displacement);
}

// CBNE dp,rel and CBNE dp+X,rel
template <bool IndexX> void CompareBranch()
{
    uint32_t offset = Fetch();
    if constexpr (IndexX) {
        Idle();
        offset += uint32_t(RegX());
    }
    const uint8_t value = Read(Page(offset));
    Idle();
    const uint8_t displacement = Fetch();
    if (uint32_t(RegA()) != value) TakeBranch(displacement);
}

inline void DecrementBranchDp() // DBNZ dp,rel
{
    const uint32_t target = Page(Fetch());
    const uint8_t value = uint8_t(Read(target) - 1);
    Write(target, value);
    const uint8_t displacement = Fetch();
    if (value) TakeBranch(displacement);
}

inline void DecrementBranchY() // DBNZ Y,rel
{
    DummyFetch();
    Idle();
    const uint8_t displacement = Fetch();
    RegY() = (RegY() - 1) & 0xFF;
    if (RegY()) TakeBranch(displacement);
}

inline void Jump() { Pc = FetchWord(); }

inline void JumpIndexed() // JMP [!abs+X]
{
    const uint32_t at = (FetchWord() + uint32_t(RegX())) & 0xFFFF;
    Idle();
    Pc = ReadWord(at);
}

inline void Call()
{
    const uint32_t target = FetchWord();
    Idle();
    PushPc();
    Idle();
    Idle();
    Pc = target;
}

inline void PageCall() // PCALL up
{
    const uint32_t offset = Fetch();
    Idle();
    PushPc();
    Idle();
    Pc = 0xFF00 | offset;
}

template <int N> void Tcall()
{
    DummyFetch();
    Idle();
    PushPc();
    Idle();
    Pc = ReadWord(0xFFDE - 2 * N);
}

inline void Break()
{
    DummyFetch();
    PushPc();
    Push(KorSpcPackPsw());
    Idle();
    SpcRegisters.RegPsw = (SpcRegisters.RegPsw | PSW_B) & ~PSW_I;
    Pc = ReadWord(0xFFDE);
}

inline void Return()
{
    DummyFetch();
    Idle();
    const uint32_t low = Pop();
    Pc = low | (uint32_t(Pop()) << 8);
}

inline void ReturnFromInterrupt()
{
    DummyFetch();
    Idle();
    KorSpcUnpackPsw(Pop());
    const uint32_t low = Pop();
    Pc = low | (uint32_t(Pop()) << 8);
}

// SET1, CLR1
template <int Bit, bool Set> void ChangeBit()
{
    const uint32_t target = Page(Fetch());
    const uint8_t value = Read(target);
    Write(target, Set ? uint8_t(value | (1 << Bit)) : uint8_t(value & ~(1 << Bit)));
}

// TSET1, TCLR1: the target is read twice.
template <bool Set> void TestAndChangeBits()
{
    const uint32_t target = FetchWord();
    const uint8_t value = Read(target);
    Read(target);
    SpcSetZN(uint32_t(RegA()) - value);
    Write(target, Set ? uint8_t(value | RegA()) : uint8_t(value & ~RegA()));
}

// MOV1, AND1 and the others: a 13-bit address and a bit number.
struct MemBit {
    uint32_t Address;
    uint32_t Bit;
};
inline MemBit FetchMemBit()
{
    const uint32_t operand = FetchWord();
    return {operand & 0x1FFF, operand >> 13};
}
inline int32_t ReadMemBit(MemBit at) { return (Read(at.Address) >> at.Bit) & 1; }

template <bool Invert> void OrCarry() // OR1 C,(/)m.b
{
    const int32_t bit = ReadMemBit(FetchMemBit());
    Idle();
    SpcCore.FlagC |= Invert ? bit ^ 1 : bit;
}
template <bool Invert> void AndCarry() // AND1 C,(/)m.b
{
    const int32_t bit = ReadMemBit(FetchMemBit());
    SpcCore.FlagC &= Invert ? bit ^ 1 : bit;
}
inline void EorCarry() // EOR1 C,m.b
{
    SpcCore.FlagC ^= ReadMemBit(FetchMemBit());
    Idle();
}
inline void LoadCarry() { SpcCore.FlagC = ReadMemBit(FetchMemBit()); } // MOV1 C,m.b
inline void StoreCarry()                                               // MOV1 m.b,C
{
    const MemBit at = FetchMemBit();
    uint8_t value = Read(at.Address);
    Idle();
    value = SpcCore.FlagC ? uint8_t(value | (1 << at.Bit)) : uint8_t(value & ~(1 << at.Bit));
    Write(at.Address, value);
}
inline void InvertBit() // NOT1 m.b
{
    const MemBit at = FetchMemBit();
    const uint8_t value = Read(at.Address);
    Write(at.Address, uint8_t(value ^ (1 << at.Bit)));
}

template <int32_t SpcRegs::*R> void PushReg()
{
    DummyFetch();
    Push(uint8_t(SpcRegisters.*R));
    Idle();
}
inline void PushPsw()
{
    DummyFetch();
    Push(KorSpcPackPsw());
    Idle();
}
template <int32_t SpcRegs::*R> void PopReg()
{
    DummyFetch();
    Idle();
    SpcRegisters.*R = Pop();
}
inline void PopPsw()
{
    DummyFetch();
    Idle();
    KorSpcUnpackPsw(Pop());
}

// CLRP, SETP, CLRC, SETC, NOTC, CLRV, EI, DI, NOP.
template <bool PageOne> void SetPage()
{
    DummyFetch();
    SpcSetDirectPage(PageOne);
}
template <int32_t Carry> void SetCarry()
{
    DummyFetch();
    SpcCore.FlagC = Carry;
}
inline void InvertCarry()
{
    DummyFetch();
    Idle();
    SpcCore.FlagC ^= 1;
}
inline void ClearOverflow()
{
    DummyFetch();
    SpcCore.FlagV = 0;
    SpcCore.HalfCarryBits = 0;
}
template <bool Enable> void SetInterrupt()
{
    DummyFetch();
    Idle();
    if (Enable)
        SpcRegisters.RegPsw |= PSW_I;
    else
        SpcRegisters.RegPsw &= ~PSW_I;
}
inline void Nop() { DummyFetch(); }

// SLEEP, STOP: the SPC700 waits for a reset.
inline void Sleep()
{
    DummyFetch();
    Idle();
    SmpBus.Halted = 1;
    SpcCore.SpcRunning = 0;
}

} // namespace smp
