// SPC700 data movement: MOV loads, stores and transfers, MOVW, PUSH and POP.
//
// Simplifications: stores do not read their target first; POP A/X/Y leave the flags alone.
#pragma once
#include "core/sound/spc700_modes.h"

// MOV reg,<source>: sets N and Z.
template <class M, SpcRegister R> void OpLoad()
{
    uint32_t pc = SpcPc();
    uint8_t value = SpcFetchSource<M>(pc);
    SpcReg<R>() = value;
    SpcSetZN(value);
    SpcJump(pc + M::Length);
}

// MOV <target>,reg: no flags.
template <class M, SpcRegister R> void OpStore()
{
    uint32_t pc = SpcPc();
    SpcStore<M>(M::Where(pc), uint8_t(SpcReg<R>()));
    SpcJump(pc + M::Length);
}

// MOV to,from between registers: flags for every target except SP.
template <SpcRegister To, SpcRegister From> void OpTransfer()
{
    SpcReg<To>() = SpcReg<From>();
    if constexpr (To != REG_SP) SpcSetZN(uint32_t(SpcReg<To>()));
    SpcJump(SpcPc() + 1);
}

// MOV (X)+,A: store, then X steps within the page.
inline void OpStoreIncX()
{
    uint32_t pc = SpcPc();
    KorSpcWritePage(uint32_t(SpcRegisters.RegX), uint8_t(SpcRegisters.RegA));
    SpcRegisters.RegX = (SpcRegisters.RegX + 1) & 0xFF;
    SpcJump(pc + 1);
}

// MOV A,(X)+
inline void OpLoadIncX()
{
    uint32_t pc = SpcPc();
    SpcRegisters.RegA = KorSpcReadPage(uint32_t(SpcRegisters.RegX));
    SpcSetZN(uint32_t(SpcRegisters.RegA));
    SpcRegisters.RegX = (SpcRegisters.RegX + 1) & 0xFF;
    SpcJump(pc + 1);
}

// MOV dp,#imm
inline void OpStoreDpImm()
{
    uint32_t pc = SpcPc();
    KorSpcWritePage(SpcOperand(pc, 2), SpcOperand(pc, 1));
    SpcJump(pc + 3);
}

// MOV dp,dp: source first, no flags.
inline void OpMoveDpDp()
{
    uint32_t pc = SpcPc();
    uint8_t value = KorSpcReadPage(SpcOperand(pc, 1));
    KorSpcWritePage(SpcOperand(pc, 2), value);
    SpcJump(pc + 3);
}

// MOVW YA,dp: both bytes through the direct page, the high one at (dp + 1) & $FF.
inline void OpMovwLoad()
{
    uint32_t pc = SpcPc();
    uint32_t at = SpcOperand(pc, 1);
    SpcRegisters.RegA = KorSpcReadPage(at);
    SpcRegisters.RegY = KorSpcReadPage((at + 1) & 0xFF);
    SpcSetZN16(uint32_t(SpcRegisters.RegA) | (uint32_t(SpcRegisters.RegY) << 8));
    SpcJump(pc + 2);
}

// MOVW dp,YA: A first, then Y; no flags.
inline void OpMovwStore()
{
    uint32_t pc = SpcPc();
    uint32_t at = SpcOperand(pc, 1);
    KorSpcWritePage(at, uint8_t(SpcRegisters.RegA));
    KorSpcWritePage((at + 1) & 0xFF, uint8_t(SpcRegisters.RegY));
    SpcJump(pc + 2);
}

template <SpcRegister R> void OpPush()
{
    SpcPush(uint8_t(SpcReg<R>()));
    SpcJump(SpcPc() + 1);
}

template <SpcRegister R> void OpPop()
{
    SpcReg<R>() = SpcPop();
    SpcJump(SpcPc() + 1);
}

inline void OpPushPsw()
{
    SpcPush(KorSpcPackPsw());
    SpcJump(SpcPc() + 1);
}

inline void OpPopPsw()
{
    KorSpcUnpackPsw(SpcPop());
    SpcJump(SpcPc() + 1);
}
