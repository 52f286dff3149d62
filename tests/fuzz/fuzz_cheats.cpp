// Feeds arbitrary bytes to the cheat reader as the ".cht" file of a small cartridge, in memory, and
// writes the cheats as a load does. The first byte picks the cartridge's layout (bits 0-2; the
// cartridge is loaded again only when it changes) and whether cheats are switched on (bit 3), so
// that the cheats land on the registers, RAM and ROM of every layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/cartridge_info.h"
#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/persist/cheats.h"
#include "core/settings.h"

namespace {

constexpr size_t IMAGE_BYTES = 0x40000;

struct Layout {
    uint8_t MapMode, ChipType, BatteryRamSizeCode;
    bool HiRom;
};
// LoROM, HiROM, LoROM without battery RAM, SA-1, SuperFX, DSP-1.
constexpr Layout LAYOUTS[] = {{0x20, 0x02, 3, false}, {0x21, 0x02, 3, true},  {0x20, 0x00, 0, false},
                              {0x23, 0x35, 3, false}, {0x20, 0x15, 5, false}, {0x20, 0x03, 0, false}};
constexpr size_t LAYOUT_COUNT = sizeof LAYOUTS / sizeof LAYOUTS[0];

std::vector<uint8_t> Images[LAYOUT_COUNT];

void MakeImage(size_t index)
{
    const Layout& layout = LAYOUTS[index];
    std::vector<uint8_t> image(IMAGE_BYTES, 0);
    uint8_t* page = image.data() + (layout.HiRom ? 0xFF00 : 0x7F00);
    std::memcpy(page + 0xC0, "CHEAT FUZZ           ", 21);
    page[0xD5] = layout.MapMode;
    page[0xD6] = layout.ChipType;
    page[0xD7] = 0x08;
    page[0xD8] = layout.BatteryRamSizeCode;
    page[0xD9] = 0x01;
    page[0xFD] = 0x80;
    page[0xDC] = page[0xDD] = 0xFF;
    const uint32_t sum = CartridgeImageSum(image.data(), static_cast<int32_t>(image.size()), false) & 0xFFFF;
    page[0xDE] = static_cast<uint8_t>(sum);
    page[0xDF] = static_cast<uint8_t>(sum >> 8);
    page[0xDC] = static_cast<uint8_t>(~sum);
    page[0xDD] = static_cast<uint8_t>(~sum >> 8);
    Images[index] = image;
}

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    KorInitSettings(0, 1, 1);
    if (!KorStartCore()) return false;
    for (size_t i = 0; i < LAYOUT_COUNT; i++)
        MakeImage(i);
    started = true;
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const size_t layout = (data[0] & 7) % LAYOUT_COUNT;
    const bool cheatsEnabled = data[0] & 8;
    static size_t loadedLayout = LAYOUT_COUNT;
    if (layout != loadedLayout) {
        KorInitSettings(0, 1, 1);
        CartridgeFiles files;
        files.Name = "game.sfc";
        files.Parts = {Images[layout]};
        if (!KorLoadCartridgeFromBytes(files)) __builtin_trap();
        loadedLayout = layout;
    }
    EmuSettings.CheatsEnabled = cheatsEnabled;
    ReadCheatBytes(data + 1, size - 1);
    WriteAllCheats();

    const size_t records = std::min<size_t>((size - 1) / CHEAT_RECORD_BYTES, CHEAT_CAPACITY);
    if (CheatList.Count != static_cast<int32_t>(records)) __builtin_trap();
    for (int i = 0; i < CheatList.Count; i++) {
        const CheatEntry& cheat = CheatList.Entries[i];
        if (cheat.Address > CHEAT_ADDRESS_MASK || cheat.Enabled > 1 || cheat.Saved > 1) __builtin_trap();
        if (cheatsEnabled && cheat.Enabled && !cheat.Saved) __builtin_trap();
    }
    // Each cheat again, one by one, as a caller holding an index would.
    for (int i = -1; i <= CheatList.Count; i++)
        WriteCheat(i);
    return 0;
}
