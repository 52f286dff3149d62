// SPC700 word arithmetic (ADDW, SUBW, CMPW, INCW, DECW), MUL, DIV and the one-byte A operations
// (DAA, DAS, XCN).
//
// Simplifications: ADDW clears H; SUBW derives H from bit 7 of the operands; DIV truncates a
// quotient above 255 without setting V and gives A = Y = $FF with V set for X = 0; DAA and DAS look
// at neither carry nor H and correct both nibbles the same way.
#pragma once
#include "core/sound/spc700_modes.h"

// The word at dp: low byte at dp, high byte at (dp + 1) & $FF.
inline uint32_t SpcReadPageWord(uint32_t at)
{
    uint32_t low = KorSpcReadPage(at);
    return low | (uint32_t(KorSpcReadPage((at + 1) & 0xFF)) << 8);
}

inline uint32_t SpcYA() { return uint32_t(SpcRegisters.RegA) | (uint32_t(SpcRegisters.RegY) << 8); }
inline void SpcSetYA(uint32_t value)
{
    SpcRegisters.RegA = int32_t(value & 0xFF);
    SpcRegisters.RegY = int32_t((value >> 8) & 0xFF);
}

inline void OpAddw()
{
    uint32_t pc = SpcPc();
    uint32_t word = SpcReadPageWord(SpcOperand(pc, 1));
    uint32_t ya = SpcYA();
    uint32_t result = ya + word;
    SpcCore.FlagC = result > 0xFFFF;
    SpcCore.FlagV = ((~(ya ^ word) & (word ^ result)) >> 15) & 1;
    SpcRegisters.RegPsw &= ~PSW_H;
    SpcSetYA(result);
    SpcSetZN16(result);
    SpcJump(pc + 2);
}

inline void OpSubw()
{
    uint32_t pc = SpcPc();
    uint32_t word = SpcReadPageWord(SpcOperand(pc, 1));
    uint32_t ya = SpcYA();
    int32_t result = int32_t(ya) - int32_t(word);
    uint32_t bits = uint32_t(result);
    SpcRegisters.RegPsw &= ~PSW_H;
    SpcCore.FlagC = result >= 0;
    SpcCore.FlagV = (((word ^ ya) & (ya ^ bits)) >> 15) & 1;
    if (((ya ^ word) & 0x80) && ((ya ^ bits) & 0x80)) SpcRegisters.RegPsw |= PSW_H;
    SpcSetYA(bits);
    SpcSetZN16(bits);
    SpcJump(pc + 2);
}

inline void OpCmpw()
{
    uint32_t pc = SpcPc();
    uint32_t word = SpcReadPageWord(SpcOperand(pc, 1));
    uint32_t ya = SpcYA();
    SpcCore.FlagC = ya >= word;
    SpcSetZN16(ya - word);
    SpcJump(pc + 2);
}

// INCW/DECW: the low byte is written before the high byte; no idle-loop activity.
template <int Delta> void OpStepWord()
{
    uint32_t pc = SpcPc();
    uint32_t at = SpcOperand(pc, 1);
    uint32_t result = (SpcReadPageWord(at) + uint32_t(Delta)) & 0xFFFF;
    KorSpcWritePage(at, uint8_t(result));
    KorSpcWritePage((at + 1) & 0xFF, uint8_t(result >> 8));
    SpcSetZN16(result);
    SpcJump(pc + 2);
}

inline void OpMul()
{
    uint32_t product = uint32_t(SpcRegisters.RegY) * uint32_t(SpcRegisters.RegA);
    SpcSetYA(product);
    SpcSetZN16(product);
    SpcJump(SpcPc() + 1);
}

inline void OpDiv()
{
    uint32_t divisor = uint32_t(SpcRegisters.RegX);
    if (divisor) {
        uint32_t ya = SpcYA();
        SpcRegisters.RegY = int32_t(ya % divisor);
        SpcRegisters.RegA = int32_t((ya / divisor) & 0xFF);
        SpcCore.FlagV = 0;
    } else {
        SpcRegisters.RegA = SpcRegisters.RegY = 0xFF;
        SpcCore.FlagV = 1;
    }
    SpcSetZN(uint32_t(SpcRegisters.RegA));
    SpcJump(SpcPc() + 1);
}

// DAA and DAS: carry cleared, each nibble above 9 brought down by 6, carry set by the high one.
inline void OpDecimalAdjust()
{
    uint32_t low = uint32_t(SpcRegisters.RegA) & 15;
    uint32_t high = uint32_t(SpcRegisters.RegA) >> 4;
    SpcCore.FlagC = 0;
    if (low >= 10) low -= 6;
    if (high >= 10) {
        high = (high - 6) & 15;
        SpcCore.FlagC = 1;
    }
    SpcRegisters.RegA = int32_t((high << 4) | low);
    SpcSetZN(uint32_t(SpcRegisters.RegA));
    SpcJump(SpcPc() + 1);
}

inline void OpXcn()
{
    uint32_t a = uint32_t(SpcRegisters.RegA);
    SpcRegisters.RegA = int32_t(((a >> 4) | (a << 4)) & 0xFF);
    SpcSetZN(uint32_t(SpcRegisters.RegA));
    SpcJump(SpcPc() + 1);
}
