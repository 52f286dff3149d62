// The small stdio-like layer through which the core reads and writes its side files (battery RAM,
// patches, cheats, the S-DD1 log). Files are named by slot numbers 1-15; slot 0 means "no file".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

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
// open(2) without blocking (a FIFO would otherwise wait for a writer), keeping only regular files:
// the descriptor, or -1.
int OpenRegularFile(const char* path, int flags);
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
// Returns 1 when the file was replaced, 0 on failure (the old file is then untouched, and errno
// says why).
int ReplaceFileWhole(const char* path, const void* data, size_t bytes);

// The two halves of ReplaceFileWhole for writers that produce their own bytes. OpenReplacement
// removes stale temporaries of `path`, then creates PATH.XXXXXX with `mode` (less the umask) and
// returns its descriptor, or -1 with errno set. FinishReplacement takes whether everything was
// written (errno then says why not), syncs, closes and renames over `path`; returns 1, or 0 with
// errno set and the temporary removed.
int OpenReplacement(const char* path, std::string& temporary, mode_t mode);
int FinishReplacement(int fd, const std::string& temporary, const char* path, bool written);

// A save killed between the temporary's creation and the rename leaves PATH.XXXXXX behind; those of
// the user's that are older than this are removed at the next save of PATH (a younger one may be
// another program's save under way).
constexpr long STALE_TEMPORARY_SECONDS = 10;
void RemoveStaleTemporaries(const char* path);

// Why a file could not be written, for "cannot write PATH: REASON" (errno's value).
const char* WriteFailureReason(int error);
