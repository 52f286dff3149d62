// Turning a file into a running cartridge: reading, header removal, detection, layout, reset.
// The front end reads the files (shell/game_files.h); the load works on their bytes.
#pragma once
#include <string>
#include <vector>

#include "core/cartridge/image_read.h"
#include "core/memory/memory_map.h"

// The files that make a cartridge, as bytes.
struct CartridgeFiles {
    // The image's path: the name freeze files carry, the folder side files are looked up in, and
    // its ".zip" ending makes the first part a ZIP archive.
    std::string Name;
    // The image file and the continuation parts of a split image, each plain or gzip-compressed.
    std::vector<FileBytes> Parts;
    FileBytes Patch;  // the ".ips" file; empty when there is none
    FileBytes Cheats; // the ".cht" file; empty when there is none
};

// Returns 1 on success (the machine is reset and ready), 0 when the image cannot be used.
int KorLoadCartridgeFromBytes(const CartridgeFiles& files);
// The image stage of a load: places the parts in RomImage, removes copier headers, applies the
// patch, chooses LoROM or HiROM and puts interleaved dumps in order. 1 on success; the flag tells
// whether an interleaved extended HiROM image was put in order.
int KorPrepareCartridgeImage(MemoryMapRecord& memory, const CartridgeFiles& files,
                             int* extendedHiRomInterleaved);
// RomImage holds zeros past the bytes a load placed, so nothing of the previous cartridge shows
// through. Clearing all 6 MB at every load is what a load costs most, so the loader keeps the end
// of what may be non-zero; code that writes past an image's end raises it.
void KorNoteRomImageWritten(uint32_t endBytes);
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
