// SPC700 arithmetic and logic: OR, AND, EOR, CMP, ADC, SBC in all their forms, the shifts and
// rotates, INC and DEC.
//
// Hardware facts: ADC and SBC set H from the carry out of bit 3 (for SBC: no borrow from bit 4).
// Simplification: INC and DEC count as activity for the idle-loop detection.
#pragma once
#include "core/sound/spc700_modes.h"

struct AluOr {
    static constexpr bool WritesResult = true;
    static uint8_t Apply(uint32_t a, uint32_t b)
    {
        SpcSetZN(a | b);
        return uint8_t(a | b);
    }
};
struct AluAnd {
    static constexpr bool WritesResult = true;
    static uint8_t Apply(uint32_t a, uint32_t b)
    {
        SpcSetZN(a & b);
        return uint8_t(a & b);
    }
};
struct AluEor {
    static constexpr bool WritesResult = true;
    static uint8_t Apply(uint32_t a, uint32_t b)
    {
        SpcSetZN(a ^ b);
        return uint8_t(a ^ b);
    }
};
// Compares only: carry = a >= b, ZN from the difference, V untouched.
struct AluCmp {
    static constexpr bool WritesResult = false;
    static uint8_t Apply(uint32_t a, uint32_t b)
    {
        SpcCore.FlagC = a >= b;
        SpcSetZN(a - b);
        return uint8_t(a);
    }
};
struct AluAdc {
    static constexpr bool WritesResult = true;
    static uint8_t Apply(uint32_t a, uint32_t b)
    {
        uint32_t result = a + b + uint32_t(SpcCore.FlagC);
        SpcCore.FlagC = result >= 0x100;
        SpcCore.FlagV = ((~(a ^ b) & (a ^ result)) >> 7) & 1;
        SpcCore.HalfCarryBits = int32_t(a ^ b ^ result);
        SpcSetZN(result);
        return uint8_t(result);
    }
};
struct AluSbc {
    static constexpr bool WritesResult = true;
    static uint8_t Apply(uint32_t a, uint32_t b)
    {
        int32_t result = int32_t(a) - int32_t(b) - (1 - SpcCore.FlagC);
        SpcCore.FlagC = result >= 0;
        SpcCore.FlagV = (((a ^ b) & (a ^ uint32_t(result))) >> 7) & 1;
        SpcCore.HalfCarryBits = int32_t(a ^ b ^ uint32_t(result)) ^ SPC_HALF_CARRY_BIT;
        SpcSetZN(uint32_t(result));
        return uint8_t(result);
    }
};

// OP reg,<source>: A for the six operations, X and Y for CMP.
template <class Op, class M, SpcRegister R = REG_A> void OpAluRegister()
{
    uint32_t pc = SpcPc();
    uint8_t result = Op::Apply(uint32_t(SpcReg<R>()), SpcFetchSource<M>(pc));
    if constexpr (Op::WritesResult) SpcReg<R>() = result;
    SpcJump(pc + M::Length);
}

// OP dp,dp: the first operand byte is the source, the second the destination.
template <class Op> void OpAluDpDp()
{
    uint32_t pc = SpcPc();
    uint8_t source = KorSpcReadPage(SpcOperand(pc, 1));
    uint32_t target = SpcOperand(pc, 2);
    uint8_t result = Op::Apply(KorSpcReadPage(target), source);
    if constexpr (Op::WritesResult) KorSpcWritePage(target, result);
    SpcJump(pc + 3);
}

// OP dp,#imm: the immediate comes first, then the destination.
template <class Op> void OpAluDpImm()
{
    uint32_t pc = SpcPc();
    uint32_t target = SpcOperand(pc, 2);
    uint8_t result = Op::Apply(KorSpcReadPage(target), SpcOperand(pc, 1));
    if constexpr (Op::WritesResult) KorSpcWritePage(target, result);
    SpcJump(pc + 3);
}

// OP (X),(Y): (X) is the destination.
template <class Op> void OpAluXY()
{
    uint32_t pc = SpcPc();
    uint8_t source = KorSpcReadPage(uint32_t(SpcRegisters.RegY));
    uint32_t target = uint32_t(SpcRegisters.RegX);
    uint8_t result = Op::Apply(KorSpcReadPage(target), source);
    if constexpr (Op::WritesResult) KorSpcWritePage(target, result);
    SpcJump(pc + 1);
}

struct ShiftAsl {
    static uint8_t Apply(uint32_t value)
    {
        SpcCore.FlagC = (value >> 7) & 1;
        SpcSetZN(value << 1);
        return uint8_t(value << 1);
    }
};
struct ShiftLsr {
    static uint8_t Apply(uint32_t value)
    {
        SpcCore.FlagC = value & 1;
        SpcSetZN(value >> 1);
        return uint8_t(value >> 1);
    }
};
struct ShiftRol {
    static uint8_t Apply(uint32_t value)
    {
        uint32_t result = (value << 1) | uint32_t(SpcCore.FlagC);
        SpcCore.FlagC = (value >> 7) & 1;
        SpcSetZN(result);
        return uint8_t(result);
    }
};
struct ShiftRor {
    static uint8_t Apply(uint32_t value)
    {
        uint32_t result = (value >> 1) | (uint32_t(SpcCore.FlagC) << 7);
        SpcCore.FlagC = value & 1;
        SpcSetZN(result);
        return uint8_t(result);
    }
};
struct StepInc {
    static uint8_t Apply(uint32_t value)
    {
        SpcCore.WakeCount++;
        SpcSetZN(value + 1);
        return uint8_t(value + 1);
    }
};
struct StepDec {
    static uint8_t Apply(uint32_t value)
    {
        SpcCore.WakeCount++;
        SpcSetZN(value - 1);
        return uint8_t(value - 1);
    }
};

// Read-modify-write of memory.
template <class Op, class M> void OpModify()
{
    uint32_t pc = SpcPc();
    uint32_t where = M::Where(pc);
    SpcStore<M>(where, Op::Apply(SpcLoad<M>(where)));
    SpcJump(pc + M::Length);
}

// The same on a register (one-byte instructions).
template <class Op, SpcRegister R> void OpModifyRegister()
{
    SpcReg<R>() = Op::Apply(uint32_t(SpcReg<R>()));
    SpcCore.PcPtr = SpcRam + ((SpcPc() + 1) & 0xFFFF);
}
