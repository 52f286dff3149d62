// The SPC700's addressing modes for the instruction templates. Each mode knows its instruction
// length and finds its target from the opcode address `pc`: direct-page modes give an offset into
// the direct page, the others a 16-bit address.
#pragma once
#include "core/sound/spc700.h"

enum SpcRegister { REG_A, REG_X, REG_Y, REG_SP };

template <SpcRegister R> inline int32_t& SpcReg()
{
    if constexpr (R == REG_A) return SpcRegisters.RegA;
    if constexpr (R == REG_X) return SpcRegisters.RegX;
    if constexpr (R == REG_Y) return SpcRegisters.RegY;
    if constexpr (R == REG_SP) return SpcRegisters.RegSp;
}

// #imm
struct ModeImm {
    static constexpr uint32_t Length = 2;
    static constexpr bool Immediate = true;
    static constexpr bool Page = false;
    static uint32_t Where(uint32_t) { return 0; }
};
// dp
struct ModeDp {
    static constexpr uint32_t Length = 2;
    static constexpr bool Immediate = false;
    static constexpr bool Page = true;
    static uint32_t Where(uint32_t pc) { return SpcOperand(pc, 1); }
};
// dp+X
struct ModeDpX {
    static constexpr uint32_t Length = 2;
    static constexpr bool Immediate = false;
    static constexpr bool Page = true;
    static uint32_t Where(uint32_t pc) { return (SpcOperand(pc, 1) + SpcRegisters.RegX) & 0xFF; }
};
// dp+Y
struct ModeDpY {
    static constexpr uint32_t Length = 2;
    static constexpr bool Immediate = false;
    static constexpr bool Page = true;
    static uint32_t Where(uint32_t pc) { return (SpcOperand(pc, 1) + SpcRegisters.RegY) & 0xFF; }
};
// (X)
struct ModeIndX {
    static constexpr uint32_t Length = 1;
    static constexpr bool Immediate = false;
    static constexpr bool Page = true;
    static uint32_t Where(uint32_t) { return uint32_t(SpcRegisters.RegX); }
};
// !abs
struct ModeAbs {
    static constexpr uint32_t Length = 3;
    static constexpr bool Immediate = false;
    static constexpr bool Page = false;
    static uint32_t Where(uint32_t pc) { return SpcOperandWord(pc, 1); }
};
// !abs+X
struct ModeAbsX {
    static constexpr uint32_t Length = 3;
    static constexpr bool Immediate = false;
    static constexpr bool Page = false;
    static uint32_t Where(uint32_t pc) { return (SpcOperandWord(pc, 1) + SpcRegisters.RegX) & 0xFFFF; }
};
// !abs+Y
struct ModeAbsY {
    static constexpr uint32_t Length = 3;
    static constexpr bool Immediate = false;
    static constexpr bool Page = false;
    static uint32_t Where(uint32_t pc) { return (SpcOperandWord(pc, 1) + SpcRegisters.RegY) & 0xFFFF; }
};
// [dp+X]: the pointer wraps within the direct page.
struct ModeDpXInd {
    static constexpr uint32_t Length = 2;
    static constexpr bool Immediate = false;
    static constexpr bool Page = false;
    static uint32_t Where(uint32_t pc)
    {
        uint32_t at = (SpcOperand(pc, 1) + SpcRegisters.RegX) & 0xFF;
        return SpcCore.PageBase[at] | (SpcCore.PageBase[(at + 1) & 0xFF] << 8);
    }
};
// [dp]+Y: the pointer wraps within the direct page.
struct ModeDpIndY {
    static constexpr uint32_t Length = 2;
    static constexpr bool Immediate = false;
    static constexpr bool Page = false;
    static uint32_t Where(uint32_t pc)
    {
        uint32_t at = SpcOperand(pc, 1);
        uint32_t pointer = SpcCore.PageBase[at] | (SpcCore.PageBase[(at + 1) & 0xFF] << 8);
        return (pointer + SpcRegisters.RegY) & 0xFFFF;
    }
};

template <class M> inline uint8_t SpcLoad(uint32_t where)
{
    if constexpr (M::Page)
        return KorSpcReadPage(where);
    else
        return KorSpcRead(where);
}

template <class M> inline void SpcStore(uint32_t where, uint8_t value)
{
    if constexpr (M::Page)
        KorSpcWritePage(where, value);
    else
        KorSpcWrite(where, value);
}

// The source operand of a load or an arithmetic instruction.
template <class M> inline uint8_t SpcFetchSource(uint32_t pc)
{
    if constexpr (M::Immediate)
        return SpcOperand(pc, 1);
    else
        return SpcLoad<M>(M::Where(pc));
}
