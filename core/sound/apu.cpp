// Placeholder sound unit: the SPC700 does not run; ports read back what the CPU wrote.
#include "core/sound/apu.h"

#include <cstdlib>

ApuState APU;
SpcRegs SpcRegisters;
SpcCoreState SpcCore;
uint8_t* SpcRam;

int KorSpcAlloc()
{
    SpcRam = static_cast<uint8_t*>(std::calloc(0x10000, 1));
    SpcCore.Ram = SpcRam;
    return SpcRam != nullptr;
}

void KorSpcFree()
{
    std::free(SpcRam);
    SpcRam = nullptr;
    SpcCore.Ram = nullptr;
}

void KorSpcReset() { SpcCore.SpcRunning = 0; }
void KorSpcStep() {}
void KorApuLineEnd(int32_t, uint32_t) { APU.ApuClock = 0; }
void KorApuPortWrite(int port, uint8_t value) { SpcRam[0xF4 + (port & 3)] = value; }
uint8_t KorApuPortRead(int port) { return APU.PortsToCpu[port & 3]; }
void KorSpcStoreRegisters() {}
