// The files a cartridge chip needs besides the image: a coprocessor's program (firmware) and the
// MSU-1's data file and audio tracks. The core opens no files: the shell finds them and hands the
// core their bytes (firmware, small) or a reader (MSU-1 files, large and read piece by piece).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Random access to one open file.
class SideFileReader {
  public:
    virtual ~SideFileReader() = default;
    virtual uint64_t SizeBytes() const = 0;
    // Copies up to `bytes` bytes from `offset`; returns how many arrived (0 past the end).
    virtual size_t ReadAt(uint64_t offset, uint8_t* into, size_t bytes) = 0;
};

struct CartMediaHooksRecord {
    // The whole file `fileName` (no folder) from where players keep firmware (beside the cartridge,
    // then the firmware folder); false when none exists or it cannot be read. `where` gets the path.
    bool (*ReadFirmware)(const char* fileName, std::vector<uint8_t>& bytes, std::string& where);
    // The file beside the loaded cartridge named by its base name and `suffix` (".msu", "-3.pcm"),
    // or null when there is none.
    std::unique_ptr<SideFileReader> (*OpenSideFile)(const char* suffix);
};
extern CartMediaHooksRecord CartMedia;
// Puts back the do-nothing defaults (no firmware, no side files).
void KorResetCartMediaHooks();
