// Cheat codes from the front end, turned into entries of the cheat list and written once, as the
// cheats of a ".cht" file are at a load. Forms: raw "7E0010:FF" or "7E0010FF" (address, value) and
// Game Genie "DD62-6DAD". Removing the cheats puts back the ROM bytes they changed; a RAM byte
// belongs to the game again as soon as it writes it.
#include <cctype>
#include <cstring>
#include <string>

#include "core/memory/memory_map.h"
#include "core/persist/cheats.h"
#include "shell/cheat_codes.h"
#include "shell/libretro/libretro_core.h"

namespace {

// Entries before this one came from the cartridge's ".cht" file.
int FirstFrontEndCheat = -1;

} // namespace

void AddLibretroCheats(const char* code)
{
    if (FirstFrontEndCheat < 0) FirstFrontEndCheat = CheatList.Count;
    const std::string codes(code);
    for (size_t start = 0; start <= codes.size();) {
        size_t end = codes.find('+', start);
        if (end == std::string::npos) end = codes.size();
        uint32_t address = 0;
        uint8_t value = 0;
        if (CheatList.Count < CHEAT_CAPACITY &&
            DecodeCheatCode(codes.substr(start, end - start).c_str(), address, value)) {
            CheatEntry& entry = CheatList.Entries[CheatList.Count++];
            entry = CheatEntry{};
            entry.Address = address;
            entry.Value = value;
            entry.Enabled = 1;
            WriteCheatBetweenFrames(CheatList.Count - 1);
        }
        start = end + 1;
    }
}

void ClearLibretroCheats()
{
    if (FirstFrontEndCheat < 0) return;
    // Latest first, so that two cheats on one ROM byte give back the byte from before both.
    for (int i = CheatList.Count - 1; i >= FirstFrontEndCheat; i--) {
        const CheatEntry& cheat = CheatList.Entries[i];
        const int block = BlockOf(cheat.Address);
        const BlockEntry entry = MemoryMap.ReadMap[block];
        if (cheat.Saved && MemoryMap.BlockHoldsRom[block] && entry >= MAP_TYPE_COUNT)
            *HostByte(entry, cheat.Address) = cheat.SavedByte;
    }
    CheatList.Count = FirstFrontEndCheat;
    FirstFrontEndCheat = -1;
}
