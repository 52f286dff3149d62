// Feeds arbitrary bytes to the freeze-file loader as a file's bytes, in memory (plain, or a gzip
// stream it unpacks), with a small LoROM cartridge running. The first byte chooses how the rest is used:
//   bit 0 clear: the rest is the file itself;
//   bit 0 set:   the rest edits a complete position of the running cartridge (saved once, kept
//                uncompressed): 4-byte records of a 24-bit offset and a value to store there, and
//                bit 1 cuts the file at the offset of the first record.
// Bit 2 switches sound emulation on before the load. With bit 3, after a successful load the
// machine runs a frame, so loaded values that index memory get used (a frame costs several loads).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/persist/freeze.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_small_cartridge.h"

namespace {

std::vector<uint8_t> ValidPosition;

bool StartOnce()
{
    if (!ValidPosition.empty()) return true;
    if (!StartSmallCartridge(3)) return false;
    ValidPosition.resize(KorSavePositionToMemory(nullptr, 0));
    ValidPosition.resize(KorSavePositionToMemory(ValidPosition.data(), ValidPosition.size()));
    return !ValidPosition.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t mode = data[0];
    data++, size--;

    static std::vector<uint8_t> file;
    if (mode & 1) {
        file = ValidPosition;
        ApplyEdits(file, data, size, mode & 2);
    } else {
        file.assign(data, data + size);
    }
    EmuSettings.SoundEmulation = (mode >> 2) & 1;
    if (KorLoadPositionFromFileBytes(file.data(), file.size()) && (mode & 8)) KorEmulateFrame();
    return 0;
}
