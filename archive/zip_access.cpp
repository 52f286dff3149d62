/*
 * Builds minizip file-function tables. FileArchiveAccess uses minizip's standard file functions on
 * a path. MemoryArchiveAccess installs callbacks over a MemoryArchive, where each open creates a
 * MemoryStream with its own read position. ArchiveStream opens a further handle through the same
 * table and serves positioned reads by seeking, then reading.
 */
#include "archive/zip_access.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
struct MemoryStream {
    const MemoryArchive* Archive;
    uint64_t Position;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode)
{
    // Only read opens succeed; any other mode returns null, which the caller sees as a failed
    // open.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // The opaque pointer is the MemoryArchive set in MemoryArchiveAccess. With nothrow, an
    // allocation failure returns null instead of throwing into minizip's C code.
    return new (std::nothrow) MemoryStream{static_cast<const MemoryArchive*>(opaque), 0};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    const uint64_t length = memory->Archive->ByteCount;
    if (memory->Position >= length) return 0;
    // With ByteCount 100, Position 90 and size 64, this copies 10 bytes.
    const uint64_t copied = std::min<uint64_t>(size, length - memory->Position);
    std::memcpy(buffer, memory->Archive->Bytes + memory->Position, copied);
    memory->Position += copied;
    return static_cast<uLong>(copied);
}

// Writes always report 0 bytes written.
uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->Position; }

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = memory->Position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = memory->Archive->ByteCount;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // minizip passes negative moves from the end as wrapped unsigned values.
    const uint64_t target = base + offset;
    // Wrapped negative moves that would go below zero become huge values and are rejected here.
    // For example, SEEK_END with -22 on a 10-byte archive is rejected.
    if (target > memory->Archive->ByteCount) return -1;
    memory->Position = target;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf stream)
{
    // This pairs with the new in OpenMemory; each stream is freed when it is closed.
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }
} // namespace

ArchiveAccess FileArchiveAccess(const char* path)
{
    ArchiveAccess access{};
    fill_fopen64_filefunc(&access.Functions);
    access.Path = path;
    return access;
}

ArchiveAccess MemoryArchiveAccess(const MemoryArchive& archive)
{
    ArchiveAccess access{};
    access.Functions.zopen64_file = OpenMemory;
    access.Functions.zread_file = ReadMemory;
    access.Functions.zwrite_file = WriteMemory;
    access.Functions.ztell64_file = TellMemory;
    access.Functions.zseek64_file = SeekMemory;
    access.Functions.zclose_file = CloseMemory;
    access.Functions.zerror_file = MemoryError;
    // opaque is a non-const voidpf, but OpenMemory casts it back to const and the callbacks only
    // read through it.
    access.Functions.opaque = const_cast<MemoryArchive*>(&archive);
    access.Path = "memory";
    return access;
}

// Access is kept by reference, so the ArchiveAccess must outlive the stream.
ArchiveStream::ArchiveStream(const ArchiveAccess& access) : Access(access)
{
    // Stream stays null when the open fails; IsOpen reports this, and ReadAt and Size then return
    // -1.
    Stream = Access.Functions.zopen64_file(Access.Functions.opaque, Access.Path,
                                           ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
}

ArchiveStream::~ArchiveStream()
{
    if (Stream) Access.Functions.zclose_file(Access.Functions.opaque, Stream);
}

int64_t ArchiveStream::ReadAt(uint64_t offset, uint8_t* buffer, size_t count)
{
    if (!Stream) return -1;
    // A failed seek is reported as 0 bytes read, the same as past the end.
    if (Access.Functions.zseek64_file(Access.Functions.opaque, Stream, offset, ZLIB_FILEFUNC_SEEK_SET) != 0)
        return 0;
    return static_cast<int64_t>(Access.Functions.zread_file(Access.Functions.opaque, Stream, buffer, count));
}

int64_t ArchiveStream::Size()
{
    if (!Stream) return -1;
    // This leaves the position at the end; ReadAt always seeks before reading, so later reads are
    // unaffected.
    if (Access.Functions.zseek64_file(Access.Functions.opaque, Stream, 0, ZLIB_FILEFUNC_SEEK_END) != 0)
        return -1;
    return static_cast<int64_t>(Access.Functions.ztell64_file(Access.Functions.opaque, Stream));
}
