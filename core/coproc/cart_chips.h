// The cartridge chips found by the header, the title and the files beside the image: the NEC DSP
// family (run from its own program when the player has the file), the OBC1 and the MSU-1. Their
// ports sit in MAP_DSP blocks; this file routes them.
#pragma once
#include <cstdint>
#include <string>

#include "core/coproc/nec_firmware.h"
#include "core/memory/memory_map.h"

struct CartChipsRecord {
    NecProgram Program;   // the NEC chip's program the cartridge holds, None without one
    bool NecFromFirmware; // its program file was found: the interpreter runs it
    bool St01x;           // ports at $60-$67:0000/0001, chip RAM at $68-$6F:0000-0FFF
    bool Obc1;
    bool Msu1;                // a NAME.msu lies beside the image
    std::string FirmwarePath; // where the program file came from
};
extern CartChipsRecord CartChips;

// Why the last load refused the cartridge ("" when it did not): a chip whose program file is
// missing or of a wrong size.
extern std::string CartridgeLoadProblem;

// After the header is read, before the layout: names the chips, reads the NEC program through the
// shell's hooks and opens the MSU-1's data file. False when the cartridge cannot run: a NEC chip
// without its program file and without a high-level version (CartridgeLoadProblem says which file).
bool KorFindCartridgeChips(MemoryMapRecord& memory);
// No chip of this file in use (the state before any cartridge).
void KorForgetCartridgeChips();
// After the layout: the extra port banks of the DSP-2/3 and ST010/ST011, the OBC1's window.
void KorMapCartridgeChips(const MemoryMapRecord& memory);
// The "Type:" text of the info line: the header's kind with the chip's own name.
std::string KorCartridgeTypeText(uint8_t chipTypeByte);
// Machine reset: the NEC chip's reset pin, the MSU-1's registers.
void KorResetCartridgeChips();
// A MAP_DSP byte: the NEC chip's ports or RAM, the OBC1, or the high-level DSP-1.
uint8_t KorCartChipRead(uint32_t address);
// Returns true when battery RAM changed.
bool KorCartChipWrite(uint8_t value, uint32_t address);
// Brings the NEC chip's clock to the 65c816's (after a load, so that the gap is not run).
void KorSyncNecClock();
