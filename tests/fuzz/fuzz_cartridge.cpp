// Feeds arbitrary bytes to the cartridge loader as an image file. The first four bytes choose the
// format switches, the image size (up to a little over the 6 MB limit) and whether the image is
// split over two files; the rest is repeated to fill the image, so the header pages see it.
// Run with -max_len of a few hundred bytes or more so that the header fields vary.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

std::string Folder;

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    Folder = MakeScratchFolder("cartridge");
    if (Folder.empty()) return false;
    KorInitSettings(0, 1, 1);
    started = KorStartCore() == 1;
    return started;
}

void WriteRepeated(const std::string& path, const uint8_t* data, size_t size, size_t bytes)
{
    static std::vector<uint8_t> image;
    image.assign(bytes, 0);
    if (size > 0 && bytes > 0) {
        // Doubling copies: the byte loop would dominate the run time under coverage tracing.
        size_t filled = std::min(size, bytes);
        std::memcpy(image.data(), data, filled);
        while (filled < bytes) {
            const size_t chunk = std::min(filled, bytes - filled);
            std::memcpy(image.data() + filled, image.data(), chunk);
            filled += chunk;
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || !StartOnce()) return 0;
    const uint8_t switches = data[0];
    // Mostly up to 512 KB; now and then up to a little over the 6 MB limit.
    const size_t units = (data[2] & 0xC0) == 0xC0 ? (data[1] | (data[2] & 0x3F) << 8) % 784 : data[1] % 64;
    const size_t bytes = units * 8192 + (data[3] & 1) * 512 + (data[3] >> 1 & 0x3F);
    const bool split = data[3] & 0x80;
    data += 4, size -= 4;

    KorInitSettings(0, 1, 1);
    EmuSettingsRecord& s = EmuSettings;
    s.AssumeHeader = switches & 1;
    s.AssumeNoHeader = switches >> 1 & 1;
    s.AssumeInterleaved = switches >> 2 & 1;
    s.AssumeInterleaveGd24 = switches >> 3 & 1;
    s.AssumeHiRom = switches >> 4 & 1;
    s.AssumeLoRom = switches >> 5 & 1;
    s.AssumeSuperFx = switches >> 6 & 1;
    s.AssumeSa1 = switches >> 7 & 1;

    std::string path = Folder + "/image.smc";
    if (split) {
        path = Folder + "/image.1";
        WriteRepeated(path, data, size, bytes / 2);
        WriteRepeated(Folder + "/image.2", data, size, bytes - bytes / 2);
    } else {
        WriteRepeated(path, data, size, bytes);
    }
    if (KorLoadCartridge(path.c_str())) {
        if (MemoryMap.RomSize < 8192 || MemoryMap.RomSize > 0x600000 || MemoryMap.RomSize % 8192)
            __builtin_trap();
        if (s.SuperFx) KorRetryGd24Order();
    }
    if (split) unlink((Folder + "/image.2").c_str());
    return 0;
}
