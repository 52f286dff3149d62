// Feeds arbitrary bytes to the freeze-file loader with a small LoROM cartridge running. The first
// byte chooses how the rest is used:
//   bit 0 clear: the rest is the file itself (plain; zlib's reader also takes a gzip stream);
//   bit 0 set:   the rest edits a complete position of the running cartridge (saved once, kept
//                uncompressed): 4-byte records of a 24-bit offset and a value to store there, and
//                bit 1 cuts the file at the offset of the first record.
// Bit 2 switches sound emulation on before the load. After a successful load the machine runs a
// frame, so loaded values that index memory get used.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "core/core.h"
#include "core/emulation.h"
#include "core/memory/cartridge.h"
#include "core/persist/freeze.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_small_cartridge.h"

namespace {

std::string Folder;
std::vector<uint8_t> ValidPosition;

std::vector<uint8_t> ReadStream(const std::string& path)
{
    std::vector<uint8_t> out;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return out;
    uint8_t chunk[65536];
    int got;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    gzclose(in);
    return out;
}

bool StartOnce()
{
    static bool started = false;
    if (started) return true;
    Folder = MakeScratchFolder("freeze");
    if (Folder.empty()) return false;
    if (!StartSmallCartridge(Folder, 3)) return false;
    const std::string position = Folder + "/game.000";
    if (!KorSavePosition(position.c_str())) return false;
    ValidPosition = ReadStream(position);
    started = !ValidPosition.empty();
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t mode = data[0];
    data++, size--;

    std::vector<uint8_t> file;
    if (mode & 1) {
        file = ValidPosition;
        for (size_t at = 0; at + 4 <= size; at += 4) {
            const size_t offset = (data[at] << 16 | data[at + 1] << 8 | data[at + 2]) % file.size();
            if (at == 0 && (mode & 2)) {
                file.resize(offset);
                break;
            }
            file[offset] = data[at + 3];
        }
    } else {
        file.assign(data, data + size);
    }
    const std::string path = Folder + "/input.001";
    if (!WriteFile(path, file.data(), file.size())) return 0;
    EmuSettings.SoundEmulation = (mode >> 2) & 1;
    if (KorLoadPosition(path.c_str())) KorEmulateFrame();
    return 0;
}
