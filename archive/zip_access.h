// How minizip and the old-method reader reach an archive: minizip's file-function table, either
// over a file on disk or over bytes in memory (the fuzzer and tests), plus a second handle on the
// same archive for reading members that minizip cannot open.
#pragma once
#include <cstddef>
#include <cstdint>
#include <minizip/unzip.h>

struct ArchiveAccess {
    zlib_filefunc64_def Functions;
    const void* Path; // what Functions.zopen64_file is given
};

// The archive file at `path` (which must outlive the access).
ArchiveAccess FileArchiveAccess(const char* path);

struct MemoryArchive {
    const uint8_t* Bytes;
    size_t ByteCount;
};
// The archive held in `archive` (which must outlive the access).
ArchiveAccess MemoryArchiveAccess(const MemoryArchive& archive);

// A read-only handle on the archive, independent of minizip's own.
class ArchiveStream {
  public:
    explicit ArchiveStream(const ArchiveAccess& access);
    ~ArchiveStream();
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    bool IsOpen() const { return Stream != nullptr; }
    // Up to `count` bytes at `offset`; the number read, 0 past the end, negative on an error.
    int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t count);
    // True only when all `count` bytes were read.
    bool ReadExactly(uint64_t offset, uint8_t* buffer, size_t count)
    {
        return ReadAt(offset, buffer, count) == static_cast<int64_t>(count);
    }
    // The archive's length in bytes, or -1.
    int64_t Size();

  private:
    const ArchiveAccess& Access;
    voidpf Stream;
};
