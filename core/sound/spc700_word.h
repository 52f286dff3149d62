// SPC700 word instructions (ADDW, SUBW, CMPW, INCW, DECW), MUL, DIV and the one-byte A operations
// (DAA, DAS, XCN) of the instruction-level core; the arithmetic is spc700_arith.h's.
#pragma once
#include "core/sound/spc700_arith.h"
#include "core/sound/spc700_modes.h"

// The word at dp: low byte at dp, high byte at (dp + 1) & $FF.
inline uint32_t SpcReadPageWord(uint32_t at)
{
    uint32_t low = KorSpcReadPage(at);
    return low | (uint32_t(KorSpcReadPage((at + 1) & 0xFF)) << 8);
}

inline void OpAddw()
{
    uint32_t pc = SpcPc();
    SpcAddwYA(SpcReadPageWord(SpcOperand(pc, 1)));
    SpcJump(pc + 2);
}

inline void OpSubw()
{
    uint32_t pc = SpcPc();
    SpcSubwYA(SpcReadPageWord(SpcOperand(pc, 1)));
    SpcJump(pc + 2);
}

inline void OpCmpw()
{
    uint32_t pc = SpcPc();
    SpcCmpwYA(SpcReadPageWord(SpcOperand(pc, 1)));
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
    SpcMultiplyYA();
    SpcJump(SpcPc() + 1);
}

inline void OpDiv()
{
    SpcDivideYA();
    SpcJump(SpcPc() + 1);
}

template <bool Add> void OpDecimalAdjust()
{
    SpcAdjustDecimalA<Add>();
    SpcJump(SpcPc() + 1);
}

inline void OpXcn()
{
    SpcExchangeNibblesA();
    SpcJump(SpcPc() + 1);
}
