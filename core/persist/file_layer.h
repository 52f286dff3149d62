// The small stdio-like layer through which the core reads and writes its side files (battery RAM,
// patches, cheats, the S-DD1 log). Files are named by slot numbers 1-15; slot 0 means "no file".
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int FILE_SLOT_COUNT = 16;

struct FileSlot {
    uint32_t InUse;
    int32_t Handle; // POSIX file descriptor
    uint32_t AtEnd;
    uint32_t Failed;
};

// Mode by its first character: "w" create or empty, "r" read an existing file, "r+" read and write
// an existing file, "a" write at the end (created when missing); a "b" is ignored. Only regular
// files are opened. Returns the slot, or 0 on failure (also when all 15 slots are in use).
int ppp_fopen(const char* path, const char* mode);
int ppp_fclose(int slot);
// Reads size x count bytes; returns the whole items read.
int ppp_fread(void* buffer, int size, int count, int slot);
int ppp_fwrite(const void* buffer, int size, int count, int slot);
// Origin 0 start, 1 current position, 2 end (anything else: start). 0 on success, 1 on failure.
int ppp_fseek(int slot, int32_t offset, int origin);
// The next byte as 0-255, or -1 at the end of the file or on a read failure.
int ppp_fgetc(int slot);

// Writes `bytes` bytes as the whole new content of `path`: into a temporary file in the same folder
// that then replaces the old file by a rename, so a failed write never destroys what was there.
// Returns 1 when the file was replaced, 0 on failure (the old file is then untouched).
int ReplaceFileWhole(const char* path, const void* data, size_t bytes);
