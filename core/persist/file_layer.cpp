/*
 * Gives the core a small stdio-like file API over POSIX descriptors, plus whole-file replacement.
 * ppp_fopen claims a free entry in Slots and returns its index, the other ppp_ calls look it up
 * through SlotInUse, and ppp_fclose frees it. ReplaceFileWhole, or OpenReplacement then
 * FinishReplacement, writes a temporary beside the target, syncs it and renames it over the
 * target, first removing stale temporaries left by interrupted saves.
 */
#include "core/persist/file_layer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform.h"

namespace {

// Indexed by the numbers ppp_fopen hands out; entry 0 is never used, so 0 can mean "no file".
FileSlot Slots[FILE_SLOT_COUNT];

FileSlot* SlotInUse(int slot)
{
    if (slot <= 0 || slot >= FILE_SLOT_COUNT || !Slots[slot].InUse) return nullptr;
    return &Slots[slot];
}

// Transfers all `bytes` unless the file ends or the platform fails; -1 on failure.
template <typename Transfer> long long TransferAll(Transfer transfer, size_t bytes)
{
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = transfer(done, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // A zero return ends the loop (end of file for reads, nothing stored for writes), and the
        // partial count is returned rather than an error; interrupted calls are retried above.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool ItemBytes(int size, int count, size_t* bytes)
{
    // A zero or negative size is refused because ppp_fread and ppp_fwrite divide by it; a count of
    // 0 gives 0 bytes and 0 items.
    if (size <= 0 || count < 0) return false;
    *bytes = static_cast<size_t>(size) * static_cast<size_t>(count);
    return true;
}

} // namespace

int OpenRegularFile(const char* path, int flags)
{
    // O_NONBLOCK keeps open from waiting on a FIFO; it is cleared below once the file is known to
    // be regular, so reads and writes then block normally.
    const int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int ppp_fopen(const char* path, const char* mode)
{
    KorTrace("ppp_fopen start\n");
    if (!path || !mode) return 0;
    int flags;
    switch (mode[0]) {
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'r': flags = std::strchr(mode + 1, '+') ? O_RDWR : O_RDONLY; break;
    case 'a': flags = O_WRONLY | O_CREAT; break;
    default: return 0;
    }
    // The free slot is found before opening, so a full table fails without opening or truncating
    // the file.
    int slot = 1;
    while (slot < FILE_SLOT_COUNT && Slots[slot].InUse)
        slot++;
    if (slot == FILE_SLOT_COUNT) return 0;
    const int fd = OpenRegularFile(path, flags);
    if (fd < 0) return 0;
    if (mode[0] == 'a' && lseek(fd, 0, SEEK_END) < 0) {
        close(fd);
        return 0;
    }
    Slots[slot] = {1, fd, 0, 0};
    return slot;
}

int ppp_fclose(int slot)
{
    // Clearing the entry frees the slot for the next ppp_fopen; an unknown slot is ignored and 0
    // is returned either way.
    if (FileSlot* file = SlotInUse(slot)) {
        close(file->Handle);
        *file = {};
    }
    return 0;
}

int ppp_fread(void* buffer, int size, int count, int slot)
{
    FileSlot* file = SlotInUse(slot);
    size_t bytes;
    if (!file || !buffer || !ItemBytes(size, count, &bytes)) return 0;
    const int fd = file->Handle;
    auto* out = static_cast<uint8_t*>(buffer);
    const long long done =
        TransferAll([&](size_t at, size_t left) { return read(fd, out + at, left); }, bytes);
    // Whole items only: with size 4, count 3 and a file ending after 10 bytes, 2 is returned. A
    // platform failure returns 0 even when some bytes were already read.
    return done < 0 ? 0 : static_cast<int>(done / size);
}

int ppp_fwrite(const void* buffer, int size, int count, int slot)
{
    FileSlot* file = SlotInUse(slot);
    size_t bytes;
    if (!file || !buffer || !ItemBytes(size, count, &bytes)) return 0;
    const int fd = file->Handle;
    const auto* in = static_cast<const uint8_t*>(buffer);
    const long long done =
        TransferAll([&](size_t at, size_t left) { return write(fd, in + at, left); }, bytes);
    return done < 0 ? 0 : static_cast<int>(done / size);
}

int ppp_fseek(int slot, int32_t offset, int origin)
{
    FileSlot* file = SlotInUse(slot);
    if (!file) return 1;
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    if (lseek(file->Handle, offset, whence) < 0) return 1;
    file->AtEnd = 0;
    file->Failed = 0;
    return 0;
}

int ppp_fgetc(int slot)
{
    FileSlot* file = SlotInUse(slot);
    if (!file) return -1;
    uint8_t byte;
    for (;;) {
        const ssize_t n = read(file->Handle, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        // A read error sets both Failed and AtEnd; a plain end of file sets only AtEnd.
        if (n < 0) file->Failed = 1;
        file->AtEnd = 1;
        return -1;
    }
}

namespace {

// A temporary file of ours: the target's name, a dot and mkstemp's six letters or digits.
bool IsOurTemporary(const std::string& name, const std::string& target)
{
    // For target "game.srm" (8 characters), the 15-character "game.srm.a1B2c3" matches: the extra
    // 7 are the dot and six alphanumerics.
    if (name.size() != target.size() + 7 || name.compare(0, target.size(), target) != 0) return false;
    if (name[target.size()] != '.') return false;
    for (size_t i = target.size() + 1; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

} // namespace

void RemoveStaleTemporaries(const char* path)
{
    if (!path || !*path) return;
    // errno is restored at the end, so failures of this cleanup never reach the caller's error
    // report.
    const int savedError = errno;
    const std::string whole = path;
    const size_t slash = whole.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    const std::string target = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (DIR* dir = opendir(folder.c_str())) {
        const time_t now = time(nullptr);
        while (const dirent* entry = readdir(dir)) {
            if (!IsOurTemporary(entry->d_name, target)) continue;
            struct stat st;
            if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                continue;
            // Only regular files owned by the effective user and at least STALE_TEMPORARY_SECONDS
            // old are removed; a failed unlink is ignored.
            if (st.st_uid != geteuid() || now - st.st_mtime < STALE_TEMPORARY_SECONDS) continue;
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
        closedir(dir);
    }
    errno = savedError;
}

int OpenReplacement(const char* path, std::string& temporary, mode_t mode)
{
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    RemoveStaleTemporaries(path);
    temporary = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return -1;
    // mkstemp creates the file private to the user; give it the permissions a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, mode & ~mask);
    return fd;
}

int FinishReplacement(int fd, const std::string& temporary, const char* path, bool written)
{
    // The first failure wins: an incomplete write keeps its errno, or EIO when errno is 0, and
    // then only the close still runs before the temporary is unlinked.
    int error = written ? 0 : (errno ? errno : EIO);
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temporary.c_str(), path) != 0) error = errno;
    if (!error) return 1;
    unlink(temporary.c_str());
    errno = error;
    return 0;
}

int ReplaceFileWhole(const char* path, const void* data, size_t bytes)
{
    if (!path || !*path || (!data && bytes)) {
        errno = EINVAL;
        return 0;
    }
    std::string temporary;
    const int fd = OpenReplacement(path, temporary, 0666);
    if (fd < 0) return 0;
    const auto* in = static_cast<const uint8_t*>(data);
    // Cleared so that FinishReplacement's errno fallback sees only errors from this write.
    errno = 0;
    const long long written =
        TransferAll([&](size_t at, size_t left) { return write(fd, in + at, left); }, bytes);
    // A write that stores nothing without an error has met a full disk.
    if (written >= 0 && written != static_cast<long long>(bytes)) errno = ENOSPC;
    return FinishReplacement(fd, temporary, path, written == static_cast<long long>(bytes));
}

const char* WriteFailureReason(int error)
{
    switch (error) {
    case EROFS: return "the folder is read-only";
    case EACCES:
    case EPERM: return "no permission";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case ENOENT: return "the folder does not exist";
    case ENOTDIR: return "a part of the path is not a folder";
    case EISDIR: return "a folder has that name";
    default: return std::strerror(error);
    }
}
