// Feeds arbitrary bytes to the IPS patcher as the ".ips" file beside a 1 MB image. The first byte
// says whether a copier header was removed, whether the whole loader runs with the patch and
// whether the "PATCH" text is put in front of the rest.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/ips_patch.h"
#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

constexpr int32_t IMAGE_BYTES = 0x100000;
std::string Folder;

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    Folder = MakeScratchFolder("ips");
    if (Folder.empty()) return false;
    KorInitSettings(0, 1, 1);
    if (!KorStartCore()) return false;
    std::vector<uint8_t> image(IMAGE_BYTES, 0);
    image[0x7FD5] = 0x20;
    image[0x7FFD] = 0x80;
    started = WriteFile(Folder + "/base.smc", image.data(), image.size());
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t options = data[0];
    // Most patches get their "PATCH" text from here, so that the records themselves are explored.
    std::vector<uint8_t> patch;
    if (!(options & 4)) patch.assign({'P', 'A', 'T', 'C', 'H'});
    patch.insert(patch.end(), data + 1, data + size);
    if (!WriteFile(Folder + "/base.ips", patch.data(), patch.size())) return 0;
    const std::string image = Folder + "/base.smc";

    int32_t imageBytes = IMAGE_BYTES;
    ApplyIpsPatch(MemoryMap, image.c_str(), options & 1, &imageBytes);
    if (imageBytes < 0 || imageBytes > 0x600000) __builtin_trap();

    if (options & 2) {
        KorInitSettings(0, 1, 1);
        if (KorLoadCartridge(image.c_str()) && (MemoryMap.RomSize < 0 || MemoryMap.RomSize > 0x600000))
            __builtin_trap();
    }
    return 0;
}
