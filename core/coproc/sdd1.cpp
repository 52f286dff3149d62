// Placeholder S-DD1.
#include "core/coproc/sdd1.h"

#include "core/memory/memory_map.h"

void KorSdd1Reset() {}
void KorSdd1SaveLog() {}
void KorSdd1LoadLog() {}
void KorSdd1MapWindow(int, uint8_t) {}
const uint8_t* KorSdd1DmaSource(uint8_t, uint16_t, uint32_t, uint32_t) { return nullptr; }
void KorSdd1ClearPointers()
{
    MemoryMap.Sdd1Index = nullptr;
    MemoryMap.Sdd1Data = nullptr;
}
