#include "tests/support/flat_memory.h"

#include <cstring>
#include <vector>

#include "core/memory/memory_map.h"

uint8_t* UseFlatMemory()
{
    // A spare bank behind the 16 MB keeps a word access at $FFFFFF inside the buffer.
    static std::vector<uint8_t> flat(0x1000000 + 0x10000);
    std::memset(flat.data(), 0, flat.size());
    for (int block = 0; block < BLOCK_COUNT; block++) {
        const BlockEntry bank = reinterpret_cast<uintptr_t>(flat.data()) + (block >> 4) * 0x10000;
        MemoryMap.ReadMap[block] = MemoryMap.WriteMap[block] = bank;
        MemoryMap.AccessCost[block] = 8;
        MemoryMap.BlockHoldsRam[block] = 1;
        MemoryMap.BlockHoldsRom[block] = 0;
    }
    return flat.data();
}
