// An IPS file is "PATCH", then records (3-byte offset, 2-byte length, the bytes; or, with length 0,
// a 2-byte run length and the byte to repeat), then "EOF" and optionally a 3-byte truncated size.
// All numbers are big-endian. Records that do not fit in the 6 MB image end the patch; those before
// them stay applied.
#include "core/cartridge/ips_patch.h"

#include <cstring>

#include "core/persist/file_layer.h"
#include "core/persist/side_files.h"

namespace {
constexpr int32_t PATCH_END_OFFSET = 0x454F46; // "EOF" read as an offset always ends the patch
constexpr int32_t IMAGE_LIMIT_BYTES = 0x600000;

// Consumes `bytes` bytes of a record that is not applied; false when the file ends first.
bool SkipBytes(int slot, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; i++)
        if (ppp_fgetc(slot) < 0) return false;
    return true;
}
} // namespace

int32_t ReadBigEndian(int slot, int byteCount)
{
    int32_t value = 0;
    for (int i = 0; i < byteCount; i++) {
        const int byte = ppp_fgetc(slot);
        if (byte < 0) return -1;
        value = value << 8 | byte;
    }
    return value;
}

void ApplyIpsPatch(MemoryMapRecord& memory, const char* imageFileName, int headerRemoved, int32_t* imageSize)
{
    if (!imageFileName || !imageSize) return;
    const int32_t headerBytes = headerRemoved ? 512 : 0;
    const int slot = ppp_fopen(SiblingPathOf(imageFileName, ".ips").c_str(), "rb");
    if (!slot) return;
    char magic[5];
    if (ppp_fread(magic, 1, 5, slot) != 5 || std::memcmp(magic, "PATCH", 5) != 0) {
        ppp_fclose(slot);
        return;
    }
    uint8_t* rom = memory.RomImage;
    for (;;) {
        int32_t offset = ReadBigEndian(slot, 3);
        if (offset < 0) break;
        if (offset == PATCH_END_OFFSET) {
            const int32_t truncated = ReadBigEndian(slot, 3) - headerBytes;
            if (truncated >= 0 && truncated < *imageSize) *imageSize = truncated;
            break;
        }
        const int32_t length = ReadBigEndian(slot, 2);
        if (length < 0) break;
        offset -= headerBytes;
        // A record that starts before the image once the header is subtracted (it would patch the
        // removed header) is skipped whole; later records still apply.
        const bool beforeImage = offset < 0;
        int32_t end;
        if (length > 0) {
            if (offset + length > IMAGE_LIMIT_BYTES) break;
            if (beforeImage) {
                if (!SkipBytes(slot, length)) break;
                continue;
            }
            // A file that ends inside the record leaves the bytes read so far applied and ends the
            // patch without growing the image.
            if (ppp_fread(rom + offset, 1, length, slot) != length) break;
            end = offset + length;
        } else {
            const int32_t run = ReadBigEndian(slot, 2);
            const int value = ppp_fgetc(slot);
            if (run < 0 || value < 0 || offset + run > IMAGE_LIMIT_BYTES) break;
            if (beforeImage) continue;
            std::memset(rom + offset, value, static_cast<size_t>(run));
            end = offset + run;
        }
        if (end > *imageSize) *imageSize = end;
    }
    ppp_fclose(slot);
}
