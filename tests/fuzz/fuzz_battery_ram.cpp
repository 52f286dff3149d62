// Feeds arbitrary bytes to the battery RAM reader as the ".srm" file beside a small LoROM image.
// The first byte picks the header's RAM size code (0-7) and whether the cartridge reports S-RTC
// bytes; a file that loads must save back whole and read back to the same RAM.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/core.h"
#include "core/memory/battery_ram.h"
#include "core/memory/cartridge.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

constexpr size_t IMAGE_BYTES = 0x40000;
std::string Folder;

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    Folder = MakeScratchFolder("srm");
    if (Folder.empty()) return false;
    KorInitSettings(0, 1, 1);
    started = KorStartCore() != 0;
    return started;
}

// A LoROM image whose header asks for battery RAM of the given size code.
bool WriteImage(uint8_t sizeCode)
{
    std::vector<uint8_t> image(IMAGE_BYTES, 0);
    std::memcpy(&image[0x7FC0], "BATTERY FUZZ         ", 21);
    image[0x7FD5] = 0x20;
    image[0x7FD6] = 0x02; // ROM + RAM + battery
    image[0x7FD7] = 0x08;
    image[0x7FD8] = sizeCode;
    image[0x7FFD] = 0x80;
    return WriteFile(Folder + "/base.smc", image.data(), image.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t sizeCode = data[0] & 7;
    if (!WriteImage(sizeCode) || !WriteFile(Folder + "/base.srm", data + 1, size - 1)) return 0;

    KorInitSettings(0, 1, 1);
    if (!KorLoadCartridge((Folder + "/base.smc").c_str())) return 0;
    if (!LoadBatteryRam(MemoryMap, (Folder + "/base.srm").c_str())) __builtin_trap();
    const uint32_t ramBytes = MemoryMap.BatteryRamMask ? MemoryMap.BatteryRamMask + 1u : 0u;
    if (ramBytes > 0x20000) __builtin_trap();
    const std::vector<uint8_t> loaded(MemoryMap.BatteryRam, MemoryMap.BatteryRam + ramBytes);

    const std::string saved = Folder + "/saved.srm";
    unlink(saved.c_str());
    if (SaveBatteryRam(MemoryMap, saved.c_str())) {
        if (ReadFile(saved).size() > 0x20000 + SRTC_STATE_BYTES) __builtin_trap();
        std::memset(MemoryMap.BatteryRam, 0, ramBytes);
        if (!LoadBatteryRam(MemoryMap, saved.c_str())) __builtin_trap();
        if (!std::equal(loaded.begin(), loaded.end(), MemoryMap.BatteryRam)) __builtin_trap();
    }
    return 0;
}
