// Turning a file into a running cartridge: reading, header removal, detection, layout, reset.
#pragma once
#include <string>

#include "core/memory/memory_map.h"

// Returns 1 on success (the machine is reset and ready), 0 when the file cannot be read.
int KorLoadCartridge(const char* fileName);
// The image stage of a load: reads the file into RomImage, removes copier headers, applies the
// patch, chooses LoROM or HiROM and puts interleaved dumps in order. 1 on success; the flag tells
// whether an interleaved extended HiROM image was put in order.
int KorPrepareCartridgeImage(MemoryMapRecord& memory, const char* fileName, int* extendedHiRomInterleaved);
// Header interpretation and map building.
int KorSetupCartridge(MemoryMapRecord& memory, int extendedHiRomInterleaved);
// Called once by the main loop when a SuperFX cartridge executes BRK.
void KorRetryGd24Order();

// One line describing the loaded cartridge.
extern std::string CartridgeInfoLine;
