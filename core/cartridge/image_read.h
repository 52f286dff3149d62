// Reading a cartridge image file: plain or gzip-compressed, possibly split over several files, with
// 512-byte copier headers removed from each part.
#pragma once
#include <cstdint>
#include <string>

// Capacity while reading: 6 MB plus one copier header.
constexpr int32_t IMAGE_READ_LIMIT_BYTES = 0x600200;

// Reads `fileName` and its continuation parts into romImage (which holds IMAGE_READ_LIMIT_BYTES).
// Returns 1 with the total size and the number of headers removed, 0 when the first file cannot be
// opened or a part cannot be read.
int ReadImageFiles(const char* fileName, uint8_t* romImage, int32_t* totalBytes, int32_t* copierHeaderCount);
// The name of the next part of a split image: extension 0-8 counts up ("game.1" -> "game.2"), and a
// base name like "sf1234a" (7 or 8 characters, "sf", four digits, a final letter) counts its last
// letter up. False when the name continues no set.
bool NextPartName(std::string& path);
// Removes a copier header from the part just read when its size says so (or AssumeHeader forces
// it); returns the part's new size and counts the header.
int32_t RemoveCopierHeader(uint8_t* part, int32_t partBytes, int32_t* copierHeaderCount);
