// Allocation of the machine's memory buffers, once at start-up.
#include <cstdlib>
#include <cstring>

#include "core/memory/memory_map.h"

MemoryMapRecord MemoryMap;

namespace {
// The register shadow and the ROM image share one allocation.
uint8_t* ShadowAndRom;

// A few spare bytes after each buffer: a word access at the last byte of a block takes its second
// byte through the same entry.
constexpr size_t BUFFER_SLACK_BYTES = 16;
uint8_t* Zeroed(size_t bytes) { return static_cast<uint8_t*>(std::calloc(bytes + BUFFER_SLACK_BYTES, 1)); }
} // namespace

void KorFreeMemory()
{
    std::free(MemoryMap.WorkRam);
    std::free(MemoryMap.BatteryRam);
    std::free(MemoryMap.VideoRam);
    std::free(MemoryMap.SpareArea);
    std::free(ShadowAndRom);
    ShadowAndRom = nullptr;
    MemoryMap.WorkRam = MemoryMap.BatteryRam = MemoryMap.VideoRam = MemoryMap.SpareArea = nullptr;
    MemoryMap.RegisterShadow = MemoryMap.RomImage = nullptr;
    MemoryMap.BwRamWindow = MemoryMap.C4Window = nullptr;
}

int KorAllocMemory()
{
    MemoryMap.WorkRam = Zeroed(WORK_RAM_BYTES);
    MemoryMap.BatteryRam = Zeroed(BATTERY_RAM_BYTES);
    MemoryMap.VideoRam = Zeroed(VIDEO_RAM_BYTES);
    MemoryMap.SpareArea = Zeroed(SPARE_AREA_BYTES);
    // ROM offsets taken modulo an odd image size can leave a bank's pointer near the end of the
    // image, so the ROM gets a whole spare bank behind it.
    ShadowAndRom = Zeroed(REGISTER_SHADOW_BYTES + ROM_IMAGE_BYTES + 0x10000);
    const bool ok = MemoryMap.WorkRam && MemoryMap.BatteryRam && MemoryMap.VideoRam && MemoryMap.SpareArea &&
                    ShadowAndRom;
    if (!ok) {
        KorFreeMemory();
        return 0;
    }
    MemoryMap.RegisterShadow = ShadowAndRom;
    MemoryMap.RomImage = ShadowAndRom + REGISTER_SHADOW_BYTES;
    MemoryMap.BwRamWindow = MemoryMap.BatteryRam;
    MemoryMap.C4Window = MemoryMap.RegisterShadow + 0x6000;
    return 1;
}
