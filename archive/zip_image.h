// Cartridge images inside ZIP archives.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads the image (and its continuation parts) from the archive into romImage, removing copier
// headers. Returns the total number of bytes placed (after header removal), 0 on failure.
int LoadZipImage(const char* fileName, uint8_t* romImage, int32_t maxBytes, int32_t* copierHeaderCount);

// The same for an archive held in memory.
int LoadZipImageFromMemory(const uint8_t* archiveBytes, size_t archiveByteCount, uint8_t* romImage,
                           int32_t maxBytes, int32_t* copierHeaderCount);
