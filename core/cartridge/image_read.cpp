/*
 * Gathers the parts of an image into one buffer, each at the current end, dropping copier headers
 * and stopping at IMAGE_READ_LIMIT_BYTES. Gzip parts are inflated in place and then shifted by
 * RemoveCopierHeader; plain parts are copied already shifted by PlacePlainPart, and both leave the
 * same bytes. HasCopierHeader and KeptBytes decide for both whether a header exists and how much
 * moves.
 */
#include "core/cartridge/image_read.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "core/settings.h"

namespace {

constexpr int32_t COPIER_HEADER_BYTES = 512;
constexpr int32_t EIGHT_KB = 0x2000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

bool NextPartName(std::string& path)
{
    const size_t separator = path.rfind('/');
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) dot = path.size();
    // Only a one-character extension 0-8 counts up, so "game.9" or "game.10" fall through to the
    // base-name test.
    if (path.size() == dot + 2 && path[dot + 1] >= '0' && path[dot + 1] <= '8') {
        path[dot + 1]++;
        return true;
    }
    const size_t baseBytes = dot - nameStart;
    const char* base = path.c_str() + nameStart;
    // Without a dot in the name the whole name is the base: "sf1234a" becomes "sf1234b".
    if ((baseBytes == 7 || baseBytes == 8) && base[0] == 's' && base[1] == 'f' && IsDigit(base[2]) &&
        IsDigit(base[3]) && IsDigit(base[4]) && IsDigit(base[5]) && IsLetter(base[baseBytes - 1])) {
        path[dot - 1]++;
        return true;
    }
    return false;
}

namespace {

bool HasCopierHeader(int32_t partBytes)
{
    // A 512-byte remainder modulo 8 KB suggests a header (0x100200 bytes does); AssumeNoHeader
    // blocks only this guess, so AssumeHeader still forces one.
    const bool looksHeadered = partBytes % EIGHT_KB == COPIER_HEADER_BYTES && !EmuSettings.AssumeNoHeader;
    return (looksHeadered || EmuSettings.AssumeHeader) && partBytes >= COPIER_HEADER_BYTES;
}

// Whole 8 KB units are kept; what a forced header leaves beyond them is dropped later anyway.
int32_t KeptBytes(int32_t partBytes)
{
    // 0x100200 keeps 0x100000; a forced header on 0x100300 also keeps 0x100000, leaving 0x100
    // bytes unmoved.
    return std::min(partBytes & ~(EIGHT_KB - 1), partBytes - COPIER_HEADER_BYTES);
}

// Copies a plain part of `partBytes` bytes to `out` as reading it and removing its header would
// leave it: the bytes after the header moved to the front, those past the kept units where they
// were.
int32_t PlacePlainPart(const uint8_t* part, int32_t partBytes, uint8_t* out, int32_t* copierHeaderCount)
{
    if (!HasCopierHeader(partBytes)) {
        if (partBytes > 0) std::memcpy(out, part, static_cast<size_t>(partBytes));
        return partBytes;
    }
    const int32_t kept = KeptBytes(partBytes);
    const int32_t placed = partBytes - COPIER_HEADER_BYTES;
    std::memcpy(out, part + COPIER_HEADER_BYTES, static_cast<size_t>(kept));
    // Those bytes come from their unshifted positions, as memmove in RemoveCopierHeader leaves
    // them.
    if (placed > kept) std::memcpy(out + kept, part + kept, static_cast<size_t>(placed - kept));
    (*copierHeaderCount)++;
    return placed;
}

} // namespace

int32_t RemoveCopierHeader(uint8_t* part, int32_t partBytes, int32_t* copierHeaderCount)
{
    if (!HasCopierHeader(partBytes)) return partBytes;
    std::memmove(part, part + COPIER_HEADER_BYTES, static_cast<size_t>(KeptBytes(partBytes)));
    (*copierHeaderCount)++;
    return partBytes - COPIER_HEADER_BYTES;
}

bool IsGzipStream(FileBytes file) { return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B; }

int32_t GunzipInto(FileBytes file, uint8_t* out, int32_t roomBytes)
{
    z_stream stream{};
    // 15 + 16 selects a 32 KB window and gzip-only decoding.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return -1;
    stream.next_in = const_cast<Bytef*>(file.data());
    stream.avail_in = static_cast<uInt>(std::min<size_t>(file.size(), UINT32_MAX));
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(roomBytes);
    int32_t result = -1;
    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Checked before the status, so a full buffer succeeds even if damaged data follows;
        // roomBytes 0 returns 0.
        if (stream.avail_out == 0) { // full: what follows is not needed
            result = roomBytes;
            break;
        }
        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after a member is ignored.
            const FileBytes rest = file.subspan(file.size() - stream.avail_in);
            // next_in and next_out already point at the next member and the free space, so a reset
            // resumes there.
            if (!IsGzipStream(rest) || inflateReset(&stream) != Z_OK) {
                result = roomBytes - static_cast<int32_t>(stream.avail_out);
                break;
            }
            continue;
        }
        if (status != Z_OK) break; // damaged, or the input ended inside a member
    }
    inflateEnd(&stream);
    return result;
}

int ReadImageParts(const std::vector<FileBytes>& parts, uint8_t* romImage, int32_t* totalBytes,
                   int32_t* copierHeaderCount)
{
    *totalBytes = 0;
    *copierHeaderCount = 0;
    if (parts.empty()) return 0;
    int32_t total = 0;
    for (const FileBytes& part : parts) {
        // A part larger than the room left is cut at the limit; the loop ends once the total
        // reaches it.
        const int32_t room = IMAGE_READ_LIMIT_BYTES - total;
        int32_t partBytes;
        if (IsGzipStream(part)) {
            partBytes = GunzipInto(part, romImage + total, room);
            // Headers counted for earlier parts stay in *copierHeaderCount while *totalBytes stays
            // 0.
            if (partBytes < 0) return 0;
            partBytes = RemoveCopierHeader(romImage + total, partBytes, copierHeaderCount);
        } else {
            // Clipping comes before the header test, so the clipped size decides.
            partBytes = static_cast<int32_t>(std::min<size_t>(part.size(), static_cast<size_t>(room)));
            partBytes = PlacePlainPart(part.data(), partBytes, romImage + total, copierHeaderCount);
        }
        total += partBytes;
        if (total >= IMAGE_READ_LIMIT_BYTES) break;
    }
    *totalBytes = total;
    return 1;
}
