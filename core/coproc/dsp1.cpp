// Placeholder DSP-1: every read is the status byte.
#include "core/coproc/dsp1.h"

void KorDsp1SetByte(uint8_t, uint16_t) {}
uint8_t KorDsp1GetByte(uint16_t) { return 0x80; }
void KorDsp1Reset() {}
