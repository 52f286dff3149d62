// The sound DSP's register port as the SPC700 reaches it through $F2/$F3.
#pragma once
#include <cstdint>

// Reads and writes the DSP register selected by $F2.
uint8_t KorDspRead();
void KorDspWrite(uint8_t value);
