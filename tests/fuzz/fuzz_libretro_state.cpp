// Feeds arbitrary bytes to the libretro core's state reader (retro_unserialize's image: header,
// sound run-time image, freeze-file bytes) with a small LoROM cartridge running. The first byte
// chooses how the rest is used:
//   bit 0 clear: the rest is the image itself;
//   bit 0 set:   the rest edits a complete image of the running cartridge: 4-byte records of a
//                24-bit offset and a value to store there, and bit 1 cuts the image at the offset
//                of the first record.
// After a successful read the image is written again; with bits 2 and 3 both set the machine first
// runs a frame (a frame costs several reads, so one run in four has one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/emulation.h"
#include "shell/libretro/libretro_core.h"
#include "tests/fuzz/fuzz_small_cartridge.h"

namespace {

std::vector<uint8_t> ValidImage;

bool StartOnce()
{
    if (!ValidImage.empty()) return true;
    if (!StartSmallCartridge(3)) return false;
    FixStateImageSize();
    std::vector<uint8_t> image(StateImageBytes());
    if (!WriteStateImage(image.data(), image.size())) return false;
    ValidImage = image;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t mode = data[0];
    data++, size--;

    static std::vector<uint8_t> image;
    if (mode & 1) {
        image = ValidImage;
        ApplyEdits(image, data, size, mode & 2);
    } else {
        image.assign(data, data + size);
    }
    if (!ReadStateImage(image.data(), image.size())) return 0;
    if ((mode & 0xC) == 0xC) KorEmulateFrame();
    static std::vector<uint8_t> again;
    again.resize(StateImageBytes());
    if (!WriteStateImage(again.data(), again.size())) __builtin_trap(); // a loaded state fits its size
    return 0;
}
