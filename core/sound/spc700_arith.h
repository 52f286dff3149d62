// SPC700 word arithmetic (ADDW, SUBW, CMPW), MUL, DIV and the one-byte A operations (DAA, DAS, XCN)
// on the register file, shared by the instruction-level and the bus-cycle SPC700: the two differ
// only in how they reach memory and count cycles.
//
// Hardware facts: ADDW and SUBW set H from bit 11 as ADC and SBC do from bit 3; DAA and DAS correct
// by carry and H; DIV is a shift-and-subtract divider whose quotient can exceed 8 bits, which the
// chip folds back from the top (V set, H from the low nibbles of X and Y).
#pragma once
#include <cstdint>

#include "core/sound/spc700.h"

inline uint32_t SpcYA() { return uint32_t(SpcRegisters.RegA) | (uint32_t(SpcRegisters.RegY) << 8); }
inline void SpcSetYA(uint32_t value)
{
    SpcRegisters.RegA = int32_t(value & 0xFF);
    SpcRegisters.RegY = int32_t((value >> 8) & 0xFF);
}

inline void SpcAddwYA(uint32_t word)
{
    const uint32_t ya = SpcYA();
    const uint32_t result = ya + word;
    SpcCore.FlagC = result > 0xFFFF;
    SpcCore.FlagV = ((~(ya ^ word) & (word ^ result)) >> 15) & 1;
    SpcCore.HalfCarryBits = int32_t((ya ^ word ^ result) >> 8);
    SpcSetYA(result);
    SpcSetZN16(result);
}

inline void SpcSubwYA(uint32_t word)
{
    const uint32_t ya = SpcYA();
    const int32_t result = int32_t(ya) - int32_t(word);
    const uint32_t bits = uint32_t(result);
    SpcCore.FlagC = result >= 0;
    SpcCore.FlagV = (((word ^ ya) & (ya ^ bits)) >> 15) & 1;
    SpcCore.HalfCarryBits = int32_t((ya ^ word ^ bits) >> 8) ^ SPC_HALF_CARRY_BIT; // no borrow out of bit 11
    SpcSetYA(bits);
    SpcSetZN16(bits);
}

inline void SpcCmpwYA(uint32_t word)
{
    const uint32_t ya = SpcYA();
    SpcCore.FlagC = ya >= word;
    SpcSetZN16(ya - word);
}

// MUL: N and Z come from Y (the high byte) alone.
inline void SpcMultiplyYA()
{
    const uint32_t product = uint32_t(SpcRegisters.RegY) * uint32_t(SpcRegisters.RegA);
    SpcSetYA(product);
    SpcSetZN(product >> 8);
}

// DIV YA,X. While Y < 2X the quotient fits in 9 bits and the result is the plain division (A takes
// its low 8 bits); otherwise the divider's last steps give 255 - q and X + r for the division of
// YA - X * 512 by 256 - X. X = 0 falls in the second case.
inline void SpcDivideYA()
{
    const uint32_t x = uint32_t(SpcRegisters.RegX);
    const uint32_t y = uint32_t(SpcRegisters.RegY);
    const uint32_t ya = SpcYA();
    SpcCore.HalfCarryBits = (x & 15) <= (y & 15) ? SPC_HALF_CARRY_BIT : 0;
    SpcCore.FlagV = y >= x;
    if (y < (x << 1)) {
        SpcRegisters.RegA = int32_t((ya / x) & 0xFF);
        SpcRegisters.RegY = int32_t(ya % x);
    } else {
        const uint32_t rest = ya - (x << 9);
        SpcRegisters.RegA = int32_t((255 - rest / (256 - x)) & 0xFF);
        SpcRegisters.RegY = int32_t((x + rest % (256 - x)) & 0xFF);
    }
    SpcSetZN(uint32_t(SpcRegisters.RegA));
}

// DAA (Add true) and DAS: the high digit is corrected by $60 on a carry (DAA) or borrow (DAS) or
// when A is above $99, which also sets (DAA) or clears (DAS) the carry; the low digit by 6 on H
// (DAA) or its absence (DAS), or when it is above 9.
template <bool Add> void SpcAdjustDecimalA()
{
    uint32_t a = uint32_t(SpcRegisters.RegA);
    const bool half = SpcHalfCarry();
    if (Add) {
        if (SpcCore.FlagC || a > 0x99) {
            a += 0x60;
            SpcCore.FlagC = 1;
        }
        if (half || (a & 15) > 9) a += 6;
    } else {
        if (!SpcCore.FlagC || a > 0x99) {
            a -= 0x60;
            SpcCore.FlagC = 0;
        }
        if (!half || (a & 15) > 9) a -= 6;
    }
    SpcRegisters.RegA = int32_t(a & 0xFF);
    SpcSetZN(a);
}

inline void SpcExchangeNibblesA()
{
    const uint32_t a = uint32_t(SpcRegisters.RegA);
    SpcRegisters.RegA = int32_t(((a >> 4) | (a << 4)) & 0xFF);
    SpcSetZN(uint32_t(SpcRegisters.RegA));
}
