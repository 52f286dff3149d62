// Placeholder DSP: registers read back what was written.
#include "core/sound/apu.h"
#include "core/sound/dsp.h"

uint8_t KorDspRead() { return APU.DspRegs[SpcRam[0xF2] & 0x7F]; }
void KorDspWrite(uint8_t value)
{
    if (SpcRam[0xF2] < 0x80) APU.DspRegs[SpcRam[0xF2]] = value;
}
