#include "core/cartridge/image_read.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "core/settings.h"

namespace {

constexpr int32_t COPIER_HEADER_BYTES = 512;
constexpr int32_t EIGHT_KB = 0x2000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// zlib's reader passes plain files through unchanged. Only regular files are read: opening a FIFO
// or a device could block or never end.
gzFile OpenImagePart(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    gzFile file = gzdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

// Reads up to `roomBytes`; -1 when the stream is damaged.
int32_t ReadPart(gzFile file, uint8_t* out, int32_t roomBytes)
{
    int32_t done = 0;
    while (done < roomBytes) {
        const int n = gzread(file, out + done, static_cast<unsigned>(roomBytes - done));
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    // A gzip stream cut short reads as far as it goes and then reports the damage.
    int error = Z_OK;
    gzerror(file, &error);
    return error == Z_OK || error == Z_STREAM_END ? done : -1;
}

} // namespace

bool NextPartName(std::string& path)
{
    const size_t separator = path.rfind('/');
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) dot = path.size();
    if (path.size() == dot + 2 && path[dot + 1] >= '0' && path[dot + 1] <= '8') {
        path[dot + 1]++;
        return true;
    }
    const size_t baseBytes = dot - nameStart;
    const char* base = path.c_str() + nameStart;
    if ((baseBytes == 7 || baseBytes == 8) && base[0] == 's' && base[1] == 'f' && IsDigit(base[2]) &&
        IsDigit(base[3]) && IsDigit(base[4]) && IsDigit(base[5]) && IsLetter(base[baseBytes - 1])) {
        path[dot - 1]++;
        return true;
    }
    return false;
}

int32_t RemoveCopierHeader(uint8_t* part, int32_t partBytes, int32_t* copierHeaderCount)
{
    const bool looksHeadered = partBytes % EIGHT_KB == COPIER_HEADER_BYTES && !EmuSettings.AssumeNoHeader;
    if (!(looksHeadered || EmuSettings.AssumeHeader) || partBytes < COPIER_HEADER_BYTES) return partBytes;
    // Whole 8 KB units are kept; what a forced header leaves beyond them is dropped later anyway.
    int32_t keptBytes = partBytes & ~(EIGHT_KB - 1);
    if (keptBytes > partBytes - COPIER_HEADER_BYTES) keptBytes = partBytes - COPIER_HEADER_BYTES;
    std::memmove(part, part + COPIER_HEADER_BYTES, static_cast<size_t>(keptBytes));
    (*copierHeaderCount)++;
    return partBytes - COPIER_HEADER_BYTES;
}

int ReadImageFiles(const char* fileName, uint8_t* romImage, int32_t* totalBytes, int32_t* copierHeaderCount)
{
    *totalBytes = 0;
    *copierHeaderCount = 0;
    std::string path = fileName;
    int32_t total = 0;
    for (bool firstPart = true;; firstPart = false) {
        gzFile file = OpenImagePart(path);
        // The first missing part ends a split image without error.
        if (!file) {
            if (firstPart) return 0;
            break;
        }
        int32_t partBytes = ReadPart(file, romImage + total, IMAGE_READ_LIMIT_BYTES - total);
        gzclose(file);
        if (partBytes < 0) return 0;
        partBytes = RemoveCopierHeader(romImage + total, partBytes, copierHeaderCount);
        total += partBytes;
        if (total >= IMAGE_READ_LIMIT_BYTES || !NextPartName(path)) break;
    }
    *totalBytes = total;
    return 1;
}
