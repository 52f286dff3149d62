// Cheat list: read from the ".cht" file beside the cartridge and written into memory once per load.
// A cheat on a block the read map points into host memory is stored there directly, so a cheat on
// a ROM address changes the loaded ROM image itself; every other block (registers, battery RAM
// behind a device, unmapped space) takes the value through the ordinary bus write.
#include "core/persist/cheats.h"

#include <cstring>

#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

CheatListRecord CheatList;

namespace {
constexpr int RECORD_FLAGS = 0;
constexpr int RECORD_VALUE = 1;
constexpr int RECORD_ADDRESS = 2;
constexpr int RECORD_SAVED_BYTE = 5;
constexpr int RECORD_NAME = 8;
} // namespace

CheatEntry DecodeCheatRecord(const uint8_t (&record)[CHEAT_RECORD_BYTES])
{
    CheatEntry entry{};
    const uint8_t flags = record[RECORD_FLAGS];
    entry.Enabled = (flags & CHEAT_FLAG_DISABLED) ? 0 : 1;
    entry.Value = record[RECORD_VALUE];
    // Three bytes can only name a 24-bit address; the mask keeps that true of the field itself.
    entry.Address =
        (record[RECORD_ADDRESS] | record[RECORD_ADDRESS + 1] << 8 | record[RECORD_ADDRESS + 2] << 16) &
        CHEAT_ADDRESS_MASK;
    entry.SavedByte = record[RECORD_SAVED_BYTE];
    entry.Saved = (flags & CHEAT_FLAG_SAVED_BYTE_VALID) ? 1 : 0;
    std::memcpy(entry.Name, record + RECORD_NAME, CHEAT_NAME_BYTES);
    return entry;
}

void ReadCheatBytes(const uint8_t* file, size_t bytes)
{
    CheatList.Count = 0;
    uint8_t record[CHEAT_RECORD_BYTES];
    for (size_t at = 0; CheatList.Count < CHEAT_CAPACITY && at + CHEAT_RECORD_BYTES <= bytes;
         at += CHEAT_RECORD_BYTES) {
        std::memcpy(record, file + at, CHEAT_RECORD_BYTES);
        CheatList.Entries[CheatList.Count++] = DecodeCheatRecord(record);
    }
}

namespace {
// Cheat writes are not part of the running machine: the bus reads and writes they make leave the
// CPU's cycle count and idle-loop address as they were.
class CpuTimingKept {
  public:
    CpuTimingKept() : CycleCount(CPU.CycleCount), IdleLoopAddress(CPU.IdleLoopAddress) {}
    ~CpuTimingKept()
    {
        CPU.CycleCount = CycleCount;
        CPU.IdleLoopAddress = IdleLoopAddress;
    }

  private:
    int32_t CycleCount;
    uint8_t* IdleLoopAddress;
};
} // namespace

void WriteAllCheats()
{
    if (!EmuSettings.CheatsEnabled) return;
    CpuTimingKept kept;
    for (int i = 0; i < CheatList.Count && i < CHEAT_CAPACITY; i++)
        if (CheatList.Entries[i].Enabled) WriteCheat(i);
}

void WriteCheatBetweenFrames(int index)
{
    CpuTimingKept kept;
    WriteCheat(index);
}

void WriteCheat(int index)
{
    if (index < 0 || index >= CheatList.Count || index >= CHEAT_CAPACITY) return;
    CheatEntry& cheat = CheatList.Entries[index];
    CpuState& cpu = CPU;
    const uint32_t address = cheat.Address & CHEAT_ADDRESS_MASK;
    if (!cheat.Saved) cheat.SavedByte = KorReadByte(address, cpu);
    const BlockEntry entry = MemoryMap.ReadMap[BlockOf(address)];
    if (entry < MAP_TYPE_COUNT)
        KorWriteByte(cheat.Value, address, cpu);
    else
        *HostByte(entry, address) = cheat.Value;
    cheat.Saved = 1;
}
