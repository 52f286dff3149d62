// Reading the files of a game for the core, which works on bytes: the cartridge image with its
// continuation parts and side files (".ips", ".cht"), freeze files, battery RAM. Only regular files
// are read: a FIFO or a device could block or never end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/memory/memory_map.h"

// Reads at most `limitBytes` of the regular file at `path` into `bytes`; false when it cannot be
// opened or read.
bool ReadFileBytes(const std::string& path, size_t limitBytes, std::vector<uint8_t>& bytes);

// The most of a compressed image part or a ZIP archive that is read; a plain part is read as far as
// an image can use.
constexpr size_t COMPRESSED_PART_LIMIT_BYTES = 256u << 20;
// The most of an IPS patch that is read (its records reach at most 6 MB into the image).
constexpr size_t PATCH_FILE_LIMIT_BYTES = 64u << 20;

// The files of a cartridge read into memory; Files views the bytes held here.
struct CartridgeFileSet {
    std::vector<std::vector<uint8_t>> Parts;
    std::vector<uint8_t> Patch, Cheats;
    CartridgeFiles Files;
};
// Reads the image at `fileName`, the continuation parts of a split image, and the ".ips" and ".cht"
// files beside it (each may be missing). False when the image cannot be read.
bool ReadCartridgeFiles(const char* fileName, CartridgeFileSet& set);
// Loads the cartridge at `fileName` with its continuation parts, patch and cheats. 1 on success
// (the machine is reset and ready), 0 when the image cannot be read or used.
int KorLoadCartridge(const char* fileName);
// Restores the machine from the freeze file at `path` (any layout the core reads); 1 on success.
int KorLoadPosition(const char* path);
// Fills BatteryRam with the fill byte and reads the file over it. 1, or 0 when it cannot be opened.
int LoadBatteryRam(MemoryMapRecord& memory, const char* path);
// Reads the cheat list from a ".cht" file; 1 when the file was read, 0 when it could not be opened.
int ReadCheatFile(const char* path);
