// The CPU's multiply ($4202/$4203) and divide ($4204-$4206) units and their results $4214-$4217.
#pragma once
#include <cstdint>

// The $4203 write: starts WRMPYA x WRMPYB.
void KorStartMultiply(uint8_t multiplier);
// The $4206 write: starts WRDIV / WRDIVB.
void KorStartDivide(uint8_t divisor);
// A read of $4214-$4217: the result as far as the unit has got at the CPU's read.
uint8_t KorReadMathResult(uint16_t address);
// Forgets a computation in progress (reset, and so a loaded position).
void KorStopMathUnit();
