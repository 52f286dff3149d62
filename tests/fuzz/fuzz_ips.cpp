// Feeds arbitrary bytes to the IPS patcher as the ".ips" file beside a 1 MB image, in memory. The
// first byte says whether a copier header was removed, whether the whole loader runs with the
// patch and whether the "PATCH" text is put in front of the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/ips_patch.h"
#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

namespace {

constexpr int32_t IMAGE_BYTES = 0x100000;
std::vector<uint8_t> Image;

bool StartOnce()
{
    if (!Image.empty()) return true;
    KorInitSettings(0, 1, 1);
    if (!KorStartCore()) return false;
    Image.assign(IMAGE_BYTES, 0);
    Image[0x7FD5] = 0x20;
    Image[0x7FFD] = 0x80;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t options = data[0];
    // Most patches get their "PATCH" text from here, so that the records themselves are explored.
    static std::vector<uint8_t> patch;
    patch.clear();
    if (!(options & 4)) patch.assign({'P', 'A', 'T', 'C', 'H'});
    patch.insert(patch.end(), data + 1, data + size);

    int32_t imageBytes = IMAGE_BYTES;
    ApplyIpsPatch(MemoryMap, patch.data(), patch.size(), options & 1, &imageBytes);
    if (imageBytes < 0 || imageBytes > 0x600000) __builtin_trap();

    if (options & 2) {
        KorInitSettings(0, 1, 1);
        CartridgeFiles files;
        files.Name = "base.smc";
        files.Parts = {Image};
        files.Patch = patch;
        if (KorLoadCartridgeFromBytes(files) && (MemoryMap.RomSize < 0 || MemoryMap.RomSize > 0x600000))
            __builtin_trap();
    }
    return 0;
}
