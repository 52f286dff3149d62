// Feeds arbitrary bytes to the ZIP image loader (as an archive in memory) and straight to the three
// old-method decoders. The first byte chooses the target and its options; for the decoders the
// next two bytes give the output size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/old_methods.h"
#include "archive/zip_image.h"
#include "core/memory/memory_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> image(ROM_IMAGE_BYTES);
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    data++, size--;

    if ((choice & 3) == 0) {
        const CopierHeaderChoice headers{((choice >> 2) & 1) != 0, ((choice >> 3) & 1) != 0};
        // A small buffer now and then, so that the room check is reached with small inputs.
        const int32_t room = (choice & 0x10) ? static_cast<int32_t>(ROM_IMAGE_BYTES) : 4096;
        int32_t headerCount = 0;
        LoadZipImageFromMemory(data, size, image.data(), room, &headerCount, headers);
        return 0;
    }

    if (size < 2) return 0;
    const int32_t outputBytes = data[0] | data[1] << 8;
    data += 2, size -= 2;
    MemorySource source(data, size);
    int method = ZIP_METHOD_SHRUNK;
    uint16_t flags = 0;
    uint64_t claimedBytes = size;
    if ((choice & 3) == 2) {
        method = ZIP_METHOD_REDUCED_1 + ((choice >> 2) & 3);
    } else if ((choice & 3) == 3) {
        method = ZIP_METHOD_IMPLODED;
        flags = (choice >> 2) & 6;
        if (choice & 0x80) claimedBytes = 300000; // the larger distance lookup
    }
    std::vector<uint8_t> output(static_cast<size_t>(outputBytes));
    DecodeOldMethod(method, flags, source, claimedBytes, output.data(), outputBytes);
    return 0;
}
