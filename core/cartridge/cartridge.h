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
// Header interpretation and map building; 0 when a chip of the cartridge cannot run (its program
// file is missing: CartridgeLoadProblem says which).
int KorSetupCartridge(MemoryMapRecord& memory, int extendedHiRomInterleaved);
// The loader's second guess at the image order: a SuperFX cartridge whose main CPU runs a BRK was
// read in the wrong order, and its image is taken once more as GD24-interleaved.
struct ImageOrderRetryRecord {
    int32_t BrkSeen; // the main CPU ran a BRK since the last reset
    int32_t Done;    // the image was put in order already, or must keep the order it has
};
extern ImageOrderRetryRecord ImageOrderRetry;
// At each frame end: the second guess, when a BRK calls for it and none was made.
void KorRetryImageOrderAfterBrk();
// The GD24 reordering itself, followed by a new set-up and reset.
void KorRetryGd24Order();

// One line describing the loaded cartridge.
extern std::string CartridgeInfoLine;
