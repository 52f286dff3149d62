// Placeholder SA-1: it never runs.
#include "core/coproc/sa1.h"

const uint8_t* Sa1WatchedBytes[2];
int32_t Sa1Executing;
uintptr_t Sa1ReadMap[4096];
uintptr_t Sa1WriteMap[4096];

void KorSA1Wake() {}
void KorSA1Init() { Sa1Executing = 0; }
void KorSA1MainLoop() {}
void KorSA1ResumeUnlessWaiting() {}
