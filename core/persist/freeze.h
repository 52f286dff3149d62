// Freeze files (saved positions): the whole machine as tagged blocks on one gzip stream, every
// multi-byte value big-endian. The loader also recognises the two foreign layouts.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes the whole machine to a freeze file. Returns 1 when the file was written completely, else
// 0; the file at `path` is replaced whole (a failed write leaves the old file as it was).
int KorSavePosition(const char* path);
// Restores the machine from a freeze file's bytes as stored (gzip or plain; current, old or foreign
// layout), read by the front end. Returns 1 on success. Bytes that are not a complete freeze file
// of a known version leave the machine as it was.
int KorLoadPositionFromFileBytes(const uint8_t* file, size_t bytes);
// The same file as plain (uncompressed) bytes in memory, for front ends that keep positions
// themselves. Returns the bytes written, 0 when they do not fit; with memory null, the bytes a
// complete file needs now.
size_t KorSavePositionToMemory(uint8_t* memory, size_t capacity);
// Restores the machine from such bytes (current layout only); as KorLoadPosition otherwise.
int KorLoadPositionFromMemory(const uint8_t* memory, size_t bytes);

// The header line's magic and the format version this system writes and reads.
constexpr char FREEZE_MAGIC[] = "#!korvin";
constexpr int FREEZE_VERSION = 1;
