// Reading a cartridge image from the bytes of its files: plain or gzip-compressed, possibly split
// over several files, with 512-byte copier headers removed from each part. The front end reads the
// files; nothing here opens one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Capacity while reading: 6 MB plus one copier header.
constexpr int32_t IMAGE_READ_LIMIT_BYTES = 0x600200;

// One file's bytes as the front end read them.
using FileBytes = std::span<const uint8_t>;

// Places the parts (each plain or a gzip stream) one after the other in romImage (which holds
// IMAGE_READ_LIMIT_BYTES), removing copier headers. Returns 1 with the total size and the number of
// headers removed, 0 when there is no part or a gzip part is damaged.
int ReadImageParts(const std::vector<FileBytes>& parts, uint8_t* romImage, int32_t* totalBytes,
                   int32_t* copierHeaderCount);
// Unpacks the gzip stream (members one after another) in `file` into `out`, up to `roomBytes`.
// Returns the bytes placed, or -1 when a stream is damaged or cut short. Bytes that follow a
// complete member and start no new one are ignored, as zlib's file reader does.
int32_t GunzipInto(FileBytes file, uint8_t* out, int32_t roomBytes);
// Whether `file` starts like a gzip stream.
bool IsGzipStream(FileBytes file);
// The name of the next part of a split image: extension 0-8 counts up ("game.1" -> "game.2"), and a
// base name like "sf1234a" (7 or 8 characters, "sf", four digits, a final letter) counts its last
// letter up. False when the name continues no set.
bool NextPartName(std::string& path);
// Removes a copier header from the part just read when its size says so (or AssumeHeader forces
// it); returns the part's new size and counts the header.
int32_t RemoveCopierHeader(uint8_t* part, int32_t partBytes, int32_t* copierHeaderCount);
