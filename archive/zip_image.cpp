// Cartridge images inside ZIP archives.
// The member holding the image is the largest one below 6 MB plus one copier header plus one byte,
// unless a member whose name ends in ".1" comes first: that one starts a split set at once. Parts
// follow by name (GAME.1, GAME.2, ... GAME.9; sf1234a, sf1234b, ...) while less than 6 MB has been
// placed; the first missing name ends the set. Each part loses a 512-byte copier header when its
// size says it has one (or the caller's choice says so).
#include "archive/zip_image.h"

#include <cstring>
#include <minizip/unzip.h>

#include "archive/zip_access.h"
#include "archive/zip_member.h"

namespace {
constexpr uint64_t MEMBER_SIZE_LIMIT = 0x600201; // members from this size on are never chosen
constexpr int32_t PLACED_BYTES_LIMIT = 0x600000; // parts are appended only below this
constexpr int32_t COPIER_HEADER_BYTES = 512;
constexpr int32_t HEADER_ALIGNMENT_BYTES = 8192;
constexpr int NAME_BUFFER_BYTES = 128;

struct ArchiveCloser {
    unzFile Archive;
    ~ArchiveCloser() { unzClose(Archive); }
};

// The current member's name (cut to fit the buffer) and uncompressed size.
bool GetMemberName(unzFile archive, char (&name)[NAME_BUFFER_BYTES], uint64_t& memberBytes)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, name, NAME_BUFFER_BYTES - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    name[info.size_filename < NAME_BUFFER_BYTES - 1 ? info.size_filename : NAME_BUFFER_BYTES - 1] = '\0';
    memberBytes = info.uncompressed_size;
    return true;
}

bool EndsWithPartOne(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 2 && name[length - 2] == '.' && name[length - 1] == '1';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Turns a part's name into the next part's: a single-digit ending up to 8 counts up (GAME.1 to
// GAME.2), else a 7- or 8-character sfDDDD?x name counts its last letter up. False when the name
// has no successor.
bool NextPartName(char* name)
{
    char* dot = std::strrchr(name, '.');
    if (dot && dot[1] >= '0' && dot[1] <= '8' && dot[2] == '\0') {
        dot[1]++;
        return true;
    }
    const size_t length = std::strlen(name);
    if ((length == 7 || length == 8) && name[0] == 's' && name[1] == 'f' && IsDigit(name[2]) &&
        IsDigit(name[3]) && IsDigit(name[4]) && IsDigit(name[5]) && IsLetter(name[length - 1])) {
        name[length - 1]++;
        return true;
    }
    return false;
}

int LoadFromArchive(const ArchiveAccess& access, uint8_t* romImage, int32_t maxBytes,
                    int32_t* copierHeaderCount, CopierHeaderChoice headers)
{
    int32_t headerCount = 0;
    if (copierHeaderCount) *copierHeaderCount = 0;
    if (!romImage || maxBytes <= 0) return 0;
    ArchiveAccess accessCopy = access;
    unzFile archive = unzOpen2_64(access.Path, &accessCopy.Functions);
    if (!archive) return 0;
    ArchiveCloser closer{archive};

    // Choose the member.
    char name[NAME_BUFFER_BYTES];
    char chosenName[NAME_BUFFER_BYTES] = "";
    uint64_t chosenBytes = 0;
    unz64_file_pos chosenPosition{};
    bool endedAtPartOne = false;
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        uint64_t memberBytes = 0;
        if (!GetMemberName(archive, name, memberBytes)) {
            status = UNZ_ERRNO;
            break;
        }
        if (memberBytes < MEMBER_SIZE_LIMIT) {
            const bool partOne = EndsWithPartOne(name);
            if (memberBytes > chosenBytes || partOne) {
                std::memcpy(chosenName, name, sizeof name);
                chosenBytes = memberBytes;
                if (unzGetFilePos64(archive, &chosenPosition) != UNZ_OK) return 0;
            }
            if (partOne) {
                endedAtPartOne = true;
                break;
            }
        }
        status = unzGoToNextFile(archive);
    }
    if ((!endedAtPartOne && status != UNZ_END_OF_LIST_OF_FILE) || chosenBytes == 0) return 0;

    // The chosen member is found again by its place in the directory rather than its name, which
    // may have been cut to fit the buffer or be shared by another member.
    if (unzGoToFilePos64(archive, &chosenPosition) != UNZ_OK) return 0;
    std::memcpy(name, chosenName, sizeof name);
    int32_t placedBytes = 0;
    for (;;) {
        uint8_t* part = romImage + placedBytes;
        int32_t partBytes = ReadCurrentMember(archive, access, part, maxBytes - placedBytes);
        if (partBytes < 1) return 0;
        if ((partBytes % HEADER_ALIGNMENT_BYTES == COPIER_HEADER_BYTES && !headers.RuledOut) ||
            (headers.Assumed && partBytes >= COPIER_HEADER_BYTES)) {
            std::memmove(part, part + COPIER_HEADER_BYTES,
                         static_cast<size_t>(partBytes - COPIER_HEADER_BYTES));
            partBytes -= COPIER_HEADER_BYTES;
            headerCount++;
        }
        placedBytes += partBytes;

        if (placedBytes >= PLACED_BYTES_LIMIT || !NextPartName(name)) break;
        // A missing next part ends the set; one that is there but unreadable fails the load.
        if (unzLocateFile(archive, name, 1) != UNZ_OK) break;
    }
    if (copierHeaderCount) *copierHeaderCount = headerCount;
    return placedBytes;
}
} // namespace

int LoadZipImage(const char* fileName, uint8_t* romImage, int32_t maxBytes, int32_t* copierHeaderCount,
                 CopierHeaderChoice headers)
{
    if (copierHeaderCount) *copierHeaderCount = 0;
    if (!fileName) return 0;
    return LoadFromArchive(FileArchiveAccess(fileName), romImage, maxBytes, copierHeaderCount, headers);
}

int LoadZipImageFromMemory(const uint8_t* archiveBytes, size_t archiveByteCount, uint8_t* romImage,
                           int32_t maxBytes, int32_t* copierHeaderCount, CopierHeaderChoice headers)
{
    if (copierHeaderCount) *copierHeaderCount = 0;
    if (!archiveBytes) return 0;
    const MemoryArchive archive{archiveBytes, archiveByteCount};
    return LoadFromArchive(MemoryArchiveAccess(archive), romImage, maxBytes, copierHeaderCount, headers);
}
