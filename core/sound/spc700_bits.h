// SPC700 bit instructions: SET1/CLR1 on direct-page bits, TSET1/TCLR1, and the mem.bit group that
// works on the carry and one bit of the low 8 KB (13-bit address, 3-bit bit number).
//
// Hardware fact: TSET1 and TCLR1 set N and Z as CMP A,byte does.
#pragma once
#include "core/sound/spc700_modes.h"

template <int Bit, bool Set> void OpSetBit()
{
    uint32_t pc = SpcPc();
    uint32_t at = SpcOperand(pc, 1);
    uint8_t value = KorSpcReadPage(at);
    KorSpcWritePage(at, Set ? uint8_t(value | (1 << Bit)) : uint8_t(value & ~(1 << Bit)));
    SpcJump(pc + 2);
}

// TSET1 !abs (Set) and TCLR1 !abs.
template <bool Set> void OpTestAndSet()
{
    uint32_t pc = SpcPc();
    uint32_t address = SpcOperandWord(pc, 1);
    uint32_t value = KorSpcRead(address);
    uint32_t a = uint32_t(SpcRegisters.RegA);
    KorSpcWrite(address, Set ? uint8_t(value | a) : uint8_t(value & ~a));
    SpcSetZN(a - value);
    SpcJump(pc + 3);
}

// Decodes the mem.bit operand into BitAddress and BitIndex and returns the byte there.
inline uint32_t SpcFetchMemBitByte(uint32_t pc)
{
    uint32_t operand = SpcOperandWord(pc, 1);
    SpcCore.BitAddress = int32_t(operand & 0x1FFF);
    SpcCore.BitIndex = int32_t(operand >> 13);
    return KorSpcRead(uint32_t(SpcCore.BitAddress));
}

enum SpcCarryOp { CARRY_OR, CARRY_OR_NOT, CARRY_AND, CARRY_AND_NOT, CARRY_EOR, CARRY_MOV };

// OR1, AND1, EOR1 and MOV1 into the carry.
template <SpcCarryOp Op> void OpCarryBit()
{
    uint32_t pc = SpcPc();
    uint32_t value = SpcFetchMemBitByte(pc); // decodes BitIndex: read it only afterwards
    int32_t bit = int32_t(value >> SpcCore.BitIndex) & 1;
    int32_t& carry = SpcCore.FlagC;
    if constexpr (Op == CARRY_OR) carry |= bit;
    if constexpr (Op == CARRY_OR_NOT) carry |= bit ^ 1;
    if constexpr (Op == CARRY_AND) carry &= bit;
    if constexpr (Op == CARRY_AND_NOT) carry &= bit ^ 1;
    if constexpr (Op == CARRY_EOR) carry ^= bit;
    if constexpr (Op == CARRY_MOV) carry = bit;
    SpcJump(pc + 3);
}

// MOV1 mem.bit,C (Toggle false) and NOT1 mem.bit (Toggle true): read, change the bit, write back.
template <bool Toggle> void OpWriteBit()
{
    uint32_t pc = SpcPc();
    uint32_t value = SpcFetchMemBitByte(pc);
    uint32_t mask = 1u << SpcCore.BitIndex;
    uint32_t wanted = Toggle ? ((value & mask) == 0) : uint32_t(SpcCore.FlagC);
    value = wanted ? (value | mask) : (value & ~mask);
    KorSpcWrite(uint32_t(SpcCore.BitAddress), uint8_t(value));
    SpcJump(pc + 3);
}
