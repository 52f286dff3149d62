// Placeholder SA-1: it never runs.
#include "core/coproc/sa1.h"

const uint8_t* Sa1WatchedBytes[2];
const uint8_t* Sa1WaitLoopPC;
int32_t Sa1Executing;
uintptr_t Sa1ReadMap[4096];
uintptr_t Sa1WriteMap[4096];

void KorSA1Wake() {}
void KorSA1Init() { Sa1Executing = 0; }
void KorSA1MainLoop() {}
void KorSA1ResumeUnlessWaiting() {}
void KorSA1WriteRegister(uint8_t, uint16_t) {}
uint8_t KorSA1ReadRegister(uint16_t) { return 0; }
const uint8_t* KorSA1ConvertedTiles(uint8_t, uint16_t, uint32_t) { return nullptr; }
