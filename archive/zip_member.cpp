/*
 * Reads one archive member whole into a caller buffer, or returns a negative MemberReadError.
 * ReadCurrentMember rejects encrypted members, unknown methods and members larger than the room
 * given, then picks one of two routes. Stored and deflated members are read in a single minizip
 * call. Members using the older methods are located by reading the raw central directory entry and
 * local header through a separate ArchiveStream, then handed to DecodeOldMethod through
 * MemberDataSource, which reads from the start of the member's compressed data.
 */
#include "archive/zip_member.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

#include "archive/old_methods.h"

namespace {
constexpr uint32_t CENTRAL_ENTRY_SIGNATURE = 0x02014B50;
constexpr uint32_t LOCAL_HEADER_SIGNATURE = 0x04034B50;
constexpr uint32_t END_RECORD_SIGNATURE = 0x06054B50;
constexpr size_t CENTRAL_ENTRY_BYTES = 46;
constexpr size_t LOCAL_HEADER_BYTES = 30;
constexpr size_t END_RECORD_BYTES = 22;
constexpr size_t MAX_ARCHIVE_COMMENT_BYTES = 0xFFFF;
constexpr uint32_t ENCRYPTED_FLAG = 1;
constexpr uint32_t ZIP64_MARK = 0xFFFFFFFF;

// Little-endian fields, as ZIP stores them.
uint16_t Read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
uint32_t Read32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(Read16(bytes)) | static_cast<uint32_t>(Read16(bytes + 2)) << 16;
}

// Bytes in front of the archive proper (a self-extractor stub, say): offsets in the directory count
// from there. Found as minizip finds it, from the last end-of-directory record.
int64_t BytesBeforeArchive(ArchiveStream& stream)
{
    const int64_t archiveBytes = stream.Size();
    if (archiveBytes < static_cast<int64_t>(END_RECORD_BYTES)) return 0;
    const size_t tailBytes =
        static_cast<size_t>(std::min<int64_t>(archiveBytes, MAX_ARCHIVE_COMMENT_BYTES + END_RECORD_BYTES));
    std::vector<uint8_t> tail(tailBytes);
    const uint64_t tailStart = static_cast<uint64_t>(archiveBytes) - tailBytes;
    if (!stream.ReadExactly(tailStart, tail.data(), tailBytes)) return 0;
    // Scans backwards from the last place a 22-byte record can start, so the first signature found
    // is the record nearest the end.
    for (size_t at = tailBytes - END_RECORD_BYTES + 1; at-- > 0;) {
        if (Read32(&tail[at]) != END_RECORD_SIGNATURE) continue;
        const int64_t directoryBytes = Read32(&tail[at + 12]);
        const int64_t directoryOffset = Read32(&tail[at + 16]);
        // The directory should end where the record starts. For example, a record found at 1100
        // with offset 900 and size 100 gives a shift of 100 bytes before the archive. A negative
        // shift counts as none.
        const int64_t shift = static_cast<int64_t>(tailStart + at) - (directoryOffset + directoryBytes);
        return shift > 0 ? shift : 0;
    }
    return 0;
}

// Where the compressed bytes of the current member start in the archive, or -1.
int64_t FindMemberData(unzFile archive, ArchiveStream& stream, const unz_file_info64& info)
{
    unz64_file_pos position;
    if (unzGetFilePos64(archive, &position) != UNZ_OK) return -1;
    // The shifted position is tried first and the plain one second. The first entry that matches
    // the member minizip reports is used.
    const int64_t shifts[] = {BytesBeforeArchive(stream), 0};
    for (const int64_t shift : shifts) {
        uint8_t entry[CENTRAL_ENTRY_BYTES];
        const uint64_t entryAt = position.pos_in_zip_directory + static_cast<uint64_t>(shift);
        if (!stream.ReadExactly(entryAt, entry, sizeof entry)) continue;
        // Signature, method (offset 10), CRC (16) and compressed size (20) must all agree with
        // minizip's view. Otherwise this shift is taken to point at the wrong bytes.
        if (Read32(entry) != CENTRAL_ENTRY_SIGNATURE || Read16(entry + 10) != info.compression_method ||
            Read32(entry + 16) != info.crc || Read32(entry + 20) != info.compressed_size)
            continue;
        const uint32_t localOffset = Read32(entry + 42);
        // A ZIP64 marker means the real offset is elsewhere, and it is not followed.
        if (localOffset == ZIP64_MARK) return -1;
        uint8_t local[LOCAL_HEADER_BYTES];
        const uint64_t localAt = localOffset + static_cast<uint64_t>(shift);
        if (!stream.ReadExactly(localAt, local, sizeof local)) return -1;
        if (Read32(local) != LOCAL_HEADER_SIGNATURE || Read16(local + 8) != info.compression_method)
            return -1;
        // Data follows the 30 fixed bytes plus the name and extra field lengths from the local
        // header, which can differ from the central entry's. For example, 8 and 4 give localAt +
        // 42.
        return static_cast<int64_t>(localAt + LOCAL_HEADER_BYTES + Read16(local + 26) + Read16(local + 28));
    }
    return -1;
}

// A member's compressed bytes inside the archive.
class MemberDataSource final : public ByteSource {
  public:
    MemberDataSource(ArchiveStream& stream, uint64_t dataOffset) : Stream(stream), DataOffset(dataOffset) {}
    int32_t ReadAt(uint64_t offset, uint8_t* buffer, int32_t count) override
    {
        // Offsets are relative to the member's first compressed byte.
        return static_cast<int32_t>(Stream.ReadAt(DataOffset + offset, buffer, static_cast<size_t>(count)));
    }

  private:
    ArchiveStream& Stream;
    uint64_t DataOffset;
};

int32_t ReadWithMinizip(unzFile archive, uint8_t* output, int32_t memberBytes)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK) return MEMBER_NOT_OPENED;
    const int readBytes = unzReadCurrentFile(archive, output, static_cast<unsigned>(memberBytes));
    // The member is closed before the result is judged, so a failed read never leaves it open.
    const int closeStatus = unzCloseCurrentFile(archive);
    // An empty member counts as unread, as does any short read.
    if (closeStatus == UNZ_CRCERROR || readBytes < 1 || readBytes != memberBytes) return MEMBER_NOT_READ;
    return memberBytes;
}

int32_t ReadOldMethod(unzFile archive, const ArchiveAccess& access, const unz_file_info64& info,
                      uint8_t* output, int32_t memberBytes)
{
    ArchiveStream stream(access);
    if (!stream.IsOpen()) return MEMBER_NOT_OPENED;
    const int64_t dataOffset = FindMemberData(archive, stream, info);
    if (dataOffset < 0) return MEMBER_NOT_OPENED;
    MemberDataSource source(stream, static_cast<uint64_t>(dataOffset));
    const int32_t decoded =
        DecodeOldMethod(static_cast<int>(info.compression_method), static_cast<uint16_t>(info.flag), source,
                        info.compressed_size, output, memberBytes);
    // A decoder may stop early, so anything other than the exact expected size fails.
    if (decoded < 1 || decoded != memberBytes) return MEMBER_NOT_READ;
    // The old methods carry no check of their own: without this a damaged member loads as a
    // damaged image.
    if (crc32(0, output, static_cast<uInt>(memberBytes)) != info.crc) return MEMBER_NOT_READ;
    return memberBytes;
}
} // namespace

int32_t ReadCurrentMember(unzFile archive, const ArchiveAccess& access, uint8_t* output, int32_t capacity)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return MEMBER_NOT_OPENED;
    const int method = static_cast<int>(info.compression_method);
    // Encryption is refused before the method is looked at.
    if ((info.flag & ENCRYPTED_FLAG) != 0) return MEMBER_NOT_OPENED;
    if (method != ZIP_METHOD_STORED && method != ZIP_METHOD_DEFLATED && !IsOldZipMethod(method))
        return MEMBER_NOT_OPENED;
    // This also keeps the int32_t cast below in range. A negative capacity fits nothing.
    if (capacity < 0 || info.uncompressed_size > static_cast<uint64_t>(capacity)) return MEMBER_TOO_LARGE;
    const int32_t memberBytes = static_cast<int32_t>(info.uncompressed_size);
    if (IsOldZipMethod(method)) return ReadOldMethod(archive, access, info, output, memberBytes);
    return ReadWithMinizip(archive, output, memberBytes);
}
