/*
 * Connects the core's CartMedia hooks to POSIX files. ReadFirmware loads a whole coprocessor
 * program, looking first in the cartridge's folder and then in the firmware folder. OpenSideFile
 * opens the file that BuildSiblingPath names for a suffix and hands the core a reader over it.
 * Both go through OpenRegular, which accepts only regular files, and through PosixSideFile, which
 * owns the descriptor and reads by offset. The hooks take effect once InstallCartMediaFiles has
 * run.
 */
#include "shell/cart_media_files.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/coproc/cart_media.h"
#include "core/memory/memory_map.h"
#include "core/persist/side_files.h"

namespace {

// Larger than any coprocessor program: such a file is not one.
constexpr off_t FIRMWARE_BYTES_MAX = 1 << 20;

// Owns the descriptor from construction and closes it in the destructor; copying is deleted so no
// two objects close the same descriptor.
class PosixSideFile : public SideFileReader {
  public:
    PosixSideFile(int fd, uint64_t bytes) : Fd(fd), Bytes(bytes) {}
    ~PosixSideFile() override { close(Fd); }
    PosixSideFile(const PosixSideFile&) = delete;
    PosixSideFile& operator=(const PosixSideFile&) = delete;
    uint64_t SizeBytes() const override { return Bytes; }
    // pread takes its own offset and leaves the file position alone. The loop goes on after short
    // reads and stops at end of file or an error, returning the bytes read so far; callers compare
    // that count to the request.
    size_t ReadAt(uint64_t offset, uint8_t* into, size_t bytes) override
    {
        size_t done = 0;
        while (done < bytes) {
            const ssize_t got = pread(Fd, into + done, bytes - done, static_cast<off_t>(offset + done));
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    }

  private:
    int Fd;
    uint64_t Bytes;
};

// A regular file opened for reading, or -1.
int OpenRegular(const std::string& path, struct stat& info)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The check is on the opened descriptor, so it applies to the file that will be read;
    // directories and devices are refused.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    struct stat info;
    const int fd = OpenRegular(path, info);
    if (fd < 0) return false;
    // Files over 1 << 20 = 1048576 bytes are refused before any buffer is sized.
    if (info.st_size > FIRMWARE_BYTES_MAX) {
        close(fd);
        return false;
    }
    PosixSideFile file(fd, static_cast<uint64_t>(info.st_size));
    bytes.resize(static_cast<size_t>(info.st_size));
    // The reader closes the descriptor when it leaves scope, whether the read succeeds or not; a
    // short read answers false.
    return file.ReadAt(0, bytes.data(), bytes.size()) == bytes.size();
}

bool ReadFirmware(const char* fileName, std::vector<uint8_t>& bytes, std::string& where)
{
    const std::string directory = SplitPath(MemoryMap.RomFileName).Directory;
    // A cartridge name without a folder is looked up in the working directory.
    const std::string cartridgeFolder = directory.empty() ? std::string(".") : directory;
    for (const std::string& folder : {cartridgeFolder, FirmwareFolder()}) {
        // A slash is added only when missing: folder "/roms" and file "x.bin" give "/roms/x.bin".
        const std::string path = (folder.ends_with('/') ? folder : folder + "/") + fileName;
        if (ReadWhole(path, bytes)) {
            where = path;
            return true;
        }
    }
    return false;
}

std::unique_ptr<SideFileReader> OpenSideFile(const char* suffix)
{
    // Without a loaded cartridge there is no name to build a sibling path from.
    if (MemoryMap.RomFileName.empty()) return nullptr;
    struct stat info;
    const int fd = OpenRegular(BuildSiblingPath(suffix), info);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixSideFile>(fd, static_cast<uint64_t>(info.st_size));
}

} // namespace

std::string FirmwareFolder()
{
    // An empty variable counts as unset: XDG_DATA_HOME="" falls through to HOME, and with neither
    // set the path is relative to the working directory.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/wrenplayer/firmware";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/wrenplayer/firmware";
}

void InstallCartMediaFiles()
{
    CartMedia.ReadFirmware = ReadFirmware;
    CartMedia.OpenSideFile = OpenSideFile;
}
