// Placeholder SuperFX: it never runs.
#include "core/coproc/superfx.h"

void KorGsuAttachMemory(uint8_t*, uint8_t*, int, uint8_t*) {}
void KorResetSuperFX() {}
void KorSuperFxLineSlice() {}
