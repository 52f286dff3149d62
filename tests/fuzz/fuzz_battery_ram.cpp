// Feeds arbitrary bytes to the battery RAM reader as the ".srm" file of a small LoROM cartridge, in
// memory. The first byte picks the RAM size code (0-7) and whether the cartridge keeps an S-RTC
// clock in the file; a file that loads must give back a file that loads to the same RAM.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/settings.h"

namespace {

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    KorInitSettings(0, 1, 1);
    if (!KorStartCore()) return false;
    // A LoROM image with battery RAM, loaded once; each input then sets the size code itself.
    std::vector<uint8_t> image(0x40000, 0);
    std::memcpy(&image[0x7FC0], "BATTERY FUZZ         ", 21);
    image[0x7FD5] = 0x20;
    image[0x7FD6] = 0x02; // ROM + RAM + battery
    image[0x7FD7] = 0x08;
    image[0x7FD8] = 0x03;
    image[0x7FFD] = 0x80;
    CartridgeFiles files;
    files.Name = "base.smc";
    files.Parts = {image};
    started = KorLoadCartridgeFromBytes(files);
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    MemoryMap.BatteryRamSizeCode = data[0] & 7;
    EmuSettings.SRtc = (data[0] >> 3) & 1;
    const uint32_t ramBytes = BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode);
    if (ramBytes > BATTERY_RAM_BYTES) __builtin_trap();
    if (!LoadBatteryRamFromBytes(MemoryMap, data + 1, size - 1, true)) __builtin_trap();
    static std::vector<uint8_t> loaded;
    loaded.assign(MemoryMap.BatteryRam, MemoryMap.BatteryRam + ramBytes);

    const uint32_t fileBytes = PrepareBatteryRamFile(MemoryMap);
    if (fileBytes > BATTERY_RAM_BYTES) __builtin_trap();
    static std::vector<uint8_t> saved;
    saved.assign(MemoryMap.BatteryRam, MemoryMap.BatteryRam + fileBytes);
    std::memset(MemoryMap.BatteryRam, 0, BATTERY_RAM_BYTES);
    if (!LoadBatteryRamFromBytes(MemoryMap, saved.data(), saved.size(), true)) __builtin_trap();
    if (!std::equal(loaded.begin(), loaded.end(), MemoryMap.BatteryRam)) __builtin_trap();
    return 0;
}
