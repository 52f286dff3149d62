// Feeds arbitrary bytes to the cartridge loader as an image file, in memory. The first four bytes
// choose the format switches, the image size (up to a little over the 6 MB limit), whether the
// image is split over two files and whether the whole load runs (the machine's reset, and the
// second guess at a SuperFX image's order) or only the stages that read the image (its placing,
// header and layout); the rest is repeated to fill the image, so the header pages see it. Run with
// -max_len of a few hundred bytes or more so that the header fields vary.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

namespace {

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    KorInitSettings(0, 1, 1);
    started = KorStartCore() == 1;
    return started;
}

// Room for the largest image the target makes, allocated once.
constexpr size_t IMAGE_ROOM_BYTES = 784 * 8192 + 512 + 0xF;
uint8_t* ImageRoom()
{
    static std::vector<uint8_t> room(IMAGE_ROOM_BYTES);
    return room.data();
}

// `bytes` bytes of the input repeated, at `image`.
FileBytes FillRepeated(uint8_t* image, const uint8_t* data, size_t size, size_t bytes)
{
    if (bytes == 0) return {};
    if (size == 0) {
        std::memset(image, 0, bytes);
        return {image, bytes};
    }
    // Doubling copies: the byte loop would dominate the run time under coverage tracing.
    size_t filled = std::min(size, bytes);
    std::memcpy(image, data, filled);
    while (filled < bytes) {
        const size_t chunk = std::min(filled, bytes - filled);
        std::memcpy(image + filled, image, chunk);
        filled += chunk;
    }
    return {image, bytes};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || !StartOnce()) return 0;
    const uint8_t switches = data[0];
    // Mostly up to 256 KB (the copying is most of a run's cost); now and then up to a little over
    // the 6 MB limit.
    const size_t units = (data[2] & 0xC0) == 0xC0 ? (data[1] | (data[2] & 0x3F) << 8) % 784 : data[1] % 32;
    const size_t bytes = units * 8192 + (data[3] & 1) * 512 + (data[3] >> 1 & 0xF);
    // The whole load costs about three times the image stages: one run in four.
    const bool wholeLoad = (data[3] & 0x60) == 0x60;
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

    CartridgeFiles files;
    files.Name = split ? "image.1" : "image.smc";
    uint8_t* room = ImageRoom();
    if (split) {
        files.Parts = {FillRepeated(room, data, size, bytes / 2),
                       FillRepeated(room + bytes / 2, data, size, bytes - bytes / 2)};
    } else {
        files.Parts = {FillRepeated(room, data, size, bytes)};
    }
    int extendedHiRomInterleaved = 0;
    const bool loaded = wholeLoad ? KorLoadCartridgeFromBytes(files)
                                  : KorPrepareCartridgeImage(MemoryMap, files, &extendedHiRomInterleaved) &&
                                        KorSetupCartridge(MemoryMap, extendedHiRomInterleaved);
    if (loaded) {
        if (MemoryMap.RomSize < 8192 || MemoryMap.RomSize > 0x600000 || MemoryMap.RomSize % 8192)
            __builtin_trap();
        if (wholeLoad && s.SuperFx) KorRetryGd24Order();
    }
    return 0;
}
