// The DSP-1 maths coprocessor's data and status ports.
#pragma once
#include <cstdint>

// A byte written by the 65c816 to the chip's banks (low 16 bits of the address); only the data
// addresses ($6000-$6FFF, $8000-$BFFF) take effect.
void KorDsp1SetByte(uint8_t value, uint16_t address);
// A byte read by the 65c816: a result byte at the data addresses, the status byte $80 elsewhere.
uint8_t KorDsp1GetByte(uint16_t address);
// Every machine reset: the port waits for a command; the view and attitudes are kept.
void KorDsp1Reset();
