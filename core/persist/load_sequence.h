// What every loader of a saved position shares, whatever the file's layout: the header line, the
// cartridge-name check, the raw memory blocks, and the order in which a staged file replaces the
// machine and everything derived from it is rebuilt.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/persist/freeze_stream.h"

// The version number of a header line "<8-byte magic>:NNNN\n"; -1 when the line is cut short or
// its magic is another one.
int KorReadHeaderLine(FreezeInput& input, const char* magic);
// The NAM block. A name of another cartridge only warns (the file still loads); false when the block
// is missing or broken.
bool KorReadNameBlock(FreezeInput& input);

// A raw memory block of the machine.
struct MemoryBlock {
    const char* Tag;
    uint8_t* Memory;
    uint32_t Bytes;
};
// VRA, RAM, SRA and FIL in file order; the older layout carries less battery RAM.
std::vector<MemoryBlock> KorMemoryBlocks(uint32_t batteryRamBytes);
// Reads them into `staged` (one vector per block); false when one is missing or cut short.
bool KorReadMemoryBlocks(FreezeInput& input, const std::vector<MemoryBlock>& blocks,
                         std::vector<uint8_t>* staged);
// Copies what each block holds over the machine's memory; a short block replaces its first bytes.
void KorApplyMemoryBlocks(const std::vector<MemoryBlock>& blocks, const std::vector<uint8_t>* staged);

// A layout's own steps, each applied to the machine after the reset in this order. The checks that
// bring loaded values into range run after each group, so a step may store the file's values raw.
struct LoadedParts {
    std::function<void()> Cpu;     // CPU record and registers
    std::function<void()> Picture; // PPU record and DMA channels
    std::function<void()> Memory;  // work, video, battery and register memory
    // The sound records; false when the file carries none (sound emulation then stays off and the
    // mixer muted). A file with sound leaves the mixer's mute as its layout says.
    std::function<bool()> Sound;
    std::function<void()> Coprocessors; // may be empty
};
// Resets the machine (keeping the pending work a load does not cancel), mutes it, runs the parts
// and rebuilds what follows from them: fetch costs, colours, the SPC700's pointers, the DSP's
// derived values, the event schedule, the S-RTC's clock and the S-DD1's ROM windows.
void KorApplyLoadedParts(const LoadedParts& parts);
