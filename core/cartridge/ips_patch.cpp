// An IPS file is "PATCH", then records (3-byte offset, 2-byte length, the bytes; or, with length 0,
// a 2-byte run length and the byte to repeat), then "EOF" and optionally a 3-byte truncated size.
// All numbers are big-endian. Records that do not fit in the 6 MB image end the patch; those before
// them stay applied.
#include "core/cartridge/ips_patch.h"

#include <algorithm>
#include <cstring>

#include "core/cartridge/cartridge.h"

namespace {
constexpr int32_t PATCH_END_OFFSET = 0x454F46; // "EOF" read as an offset always ends the patch
constexpr int32_t IMAGE_LIMIT_BYTES = 0x600000;

// The patch's bytes, read front to back.
struct PatchReader {
    const uint8_t* Bytes;
    size_t Size;
    size_t At = 0;

    // A 2- or 3-byte big-endian number; -1 as soon as a byte is missing (the rest is then taken).
    int32_t BigEndian(int byteCount)
    {
        int32_t value = 0;
        for (int i = 0; i < byteCount; i++) {
            if (At >= Size) return -1;
            value = value << 8 | Bytes[At++];
        }
        return value;
    }
    // Takes up to `bytes` bytes; returns how many there were.
    size_t Take(size_t bytes)
    {
        const size_t taken = std::min(bytes, Size - At);
        At += taken;
        return taken;
    }
};
} // namespace

void ApplyIpsPatch(MemoryMapRecord& memory, const uint8_t* patch, size_t patchBytes, int headerRemoved,
                   int32_t* imageSize)
{
    if (!patch || !imageSize || patchBytes < 5 || std::memcmp(patch, "PATCH", 5) != 0) return;
    const int32_t headerBytes = headerRemoved ? 512 : 0;
    PatchReader in{patch, patchBytes, 5};
    uint8_t* rom = memory.RomImage;
    for (;;) {
        int32_t offset = in.BigEndian(3);
        if (offset < 0) break;
        if (offset == PATCH_END_OFFSET) {
            const int32_t truncated = in.BigEndian(3) - headerBytes;
            if (truncated >= 0 && truncated < *imageSize) *imageSize = truncated;
            break;
        }
        const int32_t length = in.BigEndian(2);
        if (length < 0) break;
        offset -= headerBytes;
        // A record that starts before the image once the header is subtracted (it would patch the
        // removed header) is skipped whole; later records still apply.
        const bool beforeImage = offset < 0;
        int32_t end;
        if (length > 0) {
            if (offset + length > IMAGE_LIMIT_BYTES) break;
            const size_t from = in.At;
            const size_t got = in.Take(static_cast<size_t>(length));
            if (beforeImage) {
                if (got != static_cast<size_t>(length)) break;
                continue;
            }
            // A file that ends inside the record leaves the bytes there are applied and ends the
            // patch without growing the image.
            KorNoteRomImageWritten(static_cast<uint32_t>(offset) + static_cast<uint32_t>(got));
            std::memcpy(rom + offset, patch + from, got);
            if (got != static_cast<size_t>(length)) break;
            end = offset + length;
        } else {
            const int32_t run = in.BigEndian(2);
            const int32_t value = in.BigEndian(1);
            if (run < 0 || value < 0 || offset + run > IMAGE_LIMIT_BYTES) break;
            if (beforeImage) continue;
            KorNoteRomImageWritten(static_cast<uint32_t>(offset + run));
            std::memset(rom + offset, value, static_cast<size_t>(run));
            end = offset + run;
        }
        if (end > *imageSize) *imageSize = end;
    }
}
