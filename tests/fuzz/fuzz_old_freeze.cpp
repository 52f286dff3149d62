// Feeds arbitrary bytes to the position loader's old-layout import ("#!korold") with a small LoROM
// cartridge running. The first byte chooses how the rest is used:
//   bit 0 clear: the rest is the file itself (plain; zlib's reader also takes a gzip stream);
//   bit 0 set:   the rest edits a complete old file (record blocks at full size, memories short):
//                4-byte records of a 24-bit offset and a value to store there, and bit 1 cuts the
//                file at the offset of the first record.
// Bits 2-4 pick the version written in the header (0-7). Bit 5 drops the sound blocks. After a
// successful load the machine runs a frame, so loaded values that index memory get used.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/persist/freeze.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_small_cartridge.h"

namespace {

void AddBlock(std::vector<uint8_t>& file, const char* tag, size_t length)
{
    char header[16];
    std::snprintf(header, sizeof header, "%.3s:%06zu:", tag, length);
    file.insert(file.end(), header, header + 11);
    file.resize(file.size() + length, 0);
}

// An old file of zero records: full-size record blocks but for the sound block (voice 0 only), and
// 16-byte memories (a block shorter than its record or memory only fills its start).
std::vector<uint8_t> OldFile(int version, bool sound)
{
    char header[16];
    std::snprintf(header, sizeof header, "#!korold:%04d\n", version);
    std::vector<uint8_t> file(header, header + 14);
    AddBlock(file, "NAM", 1);
    AddBlock(file, "HiR", 1);
    AddBlock(file, "CPU", 92);
    AddBlock(file, "REG", 16);
    AddBlock(file, "PPU", 3260);
    AddBlock(file, "DMA", 320);
    for (const char* tag : {"VRA", "RAM", "SRA", "FIL"})
        AddBlock(file, tag, 16);
    if (sound) {
        AddBlock(file, "APU", 244);
        AddBlock(file, "ARE", 8);
        AddBlock(file, "ARA", 16);
        AddBlock(file, "SOU", 48 + 8356); // the echo fields and voice 0
    }
    return file;
}

bool StartOnce()
{
    static const bool started = StartSmallCartridge(3);
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t mode = data[0];
    data++, size--;

    static std::vector<uint8_t> file;
    if (mode & 1) {
        file = OldFile((mode >> 2) & 7, !(mode & 0x20));
        ApplyEdits(file, data, size, mode & 2);
    } else {
        file.assign(data, data + size);
    }
    EmuSettings.SoundEmulation = 1;
    if (KorLoadPositionFromFileBytes(file.data(), file.size())) KorEmulateFrame();
    return 0;
}
