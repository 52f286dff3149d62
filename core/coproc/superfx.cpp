// Placeholder SuperFX: it never runs.
#include "core/coproc/superfx.h"

void KorGsuAttachMemory(uint8_t*, uint8_t*, int, uint8_t*) {}
void KorResetSuperFX() {}
void KorGsuSetRomBanks(int) {}
void KorSuperFxLineSlice() {}
void KorSuperFxWriteRegister(uint8_t, uint16_t) {}
uint8_t KorSuperFxReadRegister(uint16_t) { return 0x30; }
