// The cartridge's battery RAM file (".srm"): the battery-backed RAM, followed by the 25-byte S-RTC
// clock state on cartridges with that chip.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/memory/memory_map.h"

constexpr uint32_t SRTC_STATE_BYTES = 25;

// The save timer: the bus marks a change; battery RAM is saved once it has rested for
// BatteryRamSaveDelay seconds after one (a delay of 0 forgets changes).
struct BatteryRamTimerRecord {
    int32_t Changed;    // written since the last save
    int32_t FramesLeft; // frames until the save; 0 while not counting
};
extern BatteryRamTimerRecord BatteryRamTimer;
// Counts one frame of the save timer (at the start of V-blank); saves through the platform when due.
void KorBatteryRamFrameEnd();

// Bytes of battery RAM the header's size code gives (1 KB << code, 0 for code 0), at most 128 KB.
uint32_t BatteryRamFileBytes(uint8_t sizeCode);
// Fills BatteryRam with the fill byte and reads the file's bytes over it (the front end reads the
// file; `found` false: there is none). 1, or 0 when there is no file for a cartridge that has one.
int LoadBatteryRamFromBytes(MemoryMapRecord& memory, const uint8_t* file, size_t fileBytes, bool found);
// Puts the clock (and the S-DD1 log) in place for a save and returns the bytes of BatteryRam that
// make the file, 0 when there is nothing to save.
uint32_t PrepareBatteryRamFile(MemoryMapRecord& memory);
// Writes the battery RAM (and clock) as the whole new content of `path`. 1 when a file was written;
// 0 when there is nothing to write (see HasBatteryRamFile) or on failure, errno then saying why.
int SaveBatteryRam(MemoryMapRecord& memory, const char* path);
// Whether the loaded cartridge has a battery RAM file to save (RAM or a clock).
bool HasBatteryRamFile(const MemoryMapRecord& memory);
