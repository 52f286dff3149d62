// Cartridge images inside ZIP archives.
#pragma once
#include <cstddef>
#include <cstdint>

// What the user said about copier headers. Neither: a part whose size is 512 past a multiple of
// 8 KB has one. Assumed: every part of at least 512 bytes has one. RuledOut: none has (Assumed wins).
struct CopierHeaderChoice {
    bool Assumed = false;
    bool RuledOut = false;
};

// Reads the image (and its continuation parts) from the archive into romImage, removing copier
// headers. Returns the total number of bytes placed (after header removal), 0 on failure.
int LoadZipImage(const char* fileName, uint8_t* romImage, int32_t maxBytes, int32_t* copierHeaderCount,
                 CopierHeaderChoice headers);

// The same for an archive held in memory.
int LoadZipImageFromMemory(const uint8_t* archiveBytes, size_t archiveByteCount, uint8_t* romImage,
                           int32_t maxBytes, int32_t* copierHeaderCount, CopierHeaderChoice headers);
