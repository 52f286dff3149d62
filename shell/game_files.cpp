#include "shell/game_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cartridge/cartridge.h"
#include "core/persist/battery_ram.h"
#include "core/persist/cheats.h"
#include "core/persist/file_layer.h"
#include "core/persist/freeze.h"
#include "core/persist/side_files.h"

namespace {

constexpr size_t COPIER_HEADER_BYTES = 512;

// Appends up to `limitBytes` more of the file; false on a read failure.
bool AppendFrom(int fd, size_t limitBytes, std::vector<uint8_t>& bytes)
{
    const size_t end = bytes.size() + limitBytes;
    while (bytes.size() < end) {
        const size_t at = bytes.size();
        const size_t want = std::min<size_t>(end - at, 1u << 20);
        bytes.resize(at + want);
        const ssize_t got = read(fd, bytes.data() + at, want);
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        bytes.resize(at + (got > 0 ? static_cast<size_t>(got) : 0));
        if (got < 0) return false;
        if (got == 0) break;
    }
    return true;
}

bool IsZipName(const std::string& name)
{
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".zip") == 0;
}

// One part of an image: a plain part as far as an image can use it, a gzip stream or an archive
// whole (up to a bound).
bool ReadImagePart(const std::string& path, bool archive, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool ok = AppendFrom(fd, IMAGE_READ_LIMIT_BYTES, bytes);
    const bool compressed = archive || (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B);
    if (ok && compressed && bytes.size() == IMAGE_READ_LIMIT_BYTES)
        ok = AppendFrom(fd, COMPRESSED_PART_LIMIT_BYTES - IMAGE_READ_LIMIT_BYTES, bytes);
    close(fd);
    return ok;
}

} // namespace

bool ReadFileBytes(const std::string& path, size_t limitBytes, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = AppendFrom(fd, limitBytes, bytes);
    close(fd);
    return ok;
}

bool ReadCartridgeFiles(const char* fileName, CartridgeFileSet& set)
{
    set = {};
    if (!fileName || !*fileName) return false;
    // The parts of a split image follow one another by name until one is missing; a ZIP archive
    // holds its own parts.
    std::string path = fileName;
    const bool archive = IsZipName(path);
    size_t readBytes = 0;
    for (;;) {
        std::vector<uint8_t> part;
        if (!ReadImagePart(path, archive, part)) {
            if (set.Parts.empty()) return false;
            break;
        }
        readBytes += part.size();
        set.Parts.push_back(std::move(part));
        // Each part loses at most a header: past this the image is full whatever follows.
        if (archive || readBytes >= IMAGE_READ_LIMIT_BYTES + set.Parts.size() * COPIER_HEADER_BYTES ||
            !NextPartName(path))
            break;
    }
    ReadFileBytes(SiblingPathOf(fileName, ".ips"), PATCH_FILE_LIMIT_BYTES, set.Patch);
    ReadFileBytes(SiblingPathOf(fileName, ".cht"), CHEAT_CAPACITY * CHEAT_RECORD_BYTES, set.Cheats);
    set.Files.Name = fileName;
    for (const std::vector<uint8_t>& part : set.Parts)
        set.Files.Parts.emplace_back(part);
    set.Files.Patch = set.Patch;
    set.Files.Cheats = set.Cheats;
    return true;
}

int KorLoadCartridge(const char* fileName)
{
    CartridgeFileSet set;
    return ReadCartridgeFiles(fileName, set) ? KorLoadCartridgeFromBytes(set.Files) : 0;
}

int KorLoadPosition(const char* path)
{
    std::vector<uint8_t> file;
    if (!path || !ReadFileBytes(path, COMPRESSED_PART_LIMIT_BYTES, file)) return 0;
    return KorLoadPositionFromFileBytes(file.data(), file.size());
}

int LoadBatteryRam(MemoryMapRecord& memory, const char* path)
{
    std::vector<uint8_t> file;
    const bool found = path && ReadFileBytes(path, BATTERY_RAM_BYTES, file);
    return LoadBatteryRamFromBytes(memory, file.data(), file.size(), found);
}

int ReadCheatFile(const char* path)
{
    std::vector<uint8_t> file;
    const bool found = path && ReadFileBytes(path, CHEAT_CAPACITY * CHEAT_RECORD_BYTES, file);
    ReadCheatBytes(file.data(), file.size());
    return found ? 1 : 0;
}
