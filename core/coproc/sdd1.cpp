// Placeholder S-DD1.
#include "core/coproc/sdd1.h"

#include "core/memory/memory_map.h"

void KorSdd1Reset() {}
void KorSdd1ClearPointers()
{
    MemoryMap.Sdd1Index = nullptr;
    MemoryMap.Sdd1Data = nullptr;
}
