// Feeds ZSNES v0.6 states to the loader with a small LoROM cartridge running. A state of the full
// length is built from a template (magic, a runnable CPU, zeros elsewhere); the first input byte
// chooses how the rest changes it:
//   bit 0 set: every byte after the magic comes from the input, repeated to the file's length;
//   bit 0 clear: the rest is 4-byte records of a 24-bit file offset and a value to store there;
//   bit 1: the file is cut at the offset of the first record (or at the input's length with bit 0);
//   bit 2: the state holds sound (header byte 36), so its length includes the sound parts;
//   bits 3 and 4: the import runs as for an SA-1 or a SuperFX cartridge (tails included);
//   bits 5, 6 and 7 all set: after a successful import the machine runs a frame (as the plain
//   cartridge it is), so loaded values that index memory get used. A frame of a random state
//   costs a dozen imports, so one run in eight has one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/persist/freeze.h"
#include "core/persist/zsnes_import.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_small_cartridge.h"

namespace {

bool StartOnce()
{
    static const bool started = StartSmallCartridge(1);
    return started;
}

// The template: the CPU in the cartridge's loop ($00:800D, native mode), the screen lit.
std::vector<uint8_t> TemplateState(bool sound, bool superFx, bool sa1)
{
    std::vector<uint8_t> state(KorZsnesStateBytes(sound, superFx, sa1), 0);
    std::memcpy(state.data(), ZSNES_STATE_MAGIC, sizeof ZSNES_STATE_MAGIC - 1);
    state[36] = sound ? 1 : 0;
    state[45] = 0xF0, state[46] = 0x1F; // S
    state[53] = 0x04;                   // P: I
    state[55] = 0x0D, state[56] = 0x80; // PC
    state[78] = 0x0F;                   // master level
    state[183] = 224;                   // visible lines
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !StartOnce()) return 0;
    const uint8_t mode = data[0];
    data++, size--;

    const bool sa1 = mode & 8, superFx = mode & 16;
    // The eight templates are made once; each run copies one.
    static std::vector<uint8_t> templates[8];
    std::vector<uint8_t>& made = templates[mode >> 2 & 7];
    if (made.empty()) made = TemplateState(mode & 4, superFx, sa1);
    static std::vector<uint8_t> file;
    file = made;
    constexpr size_t MAGIC_BYTES = sizeof ZSNES_STATE_MAGIC - 1;
    if (mode & 1) {
        // The input repeated after the magic, in doubling copies (a byte loop would dominate).
        uint8_t* rest = file.data() + MAGIC_BYTES;
        const size_t restBytes = file.size() - MAGIC_BYTES;
        if (size > 0) {
            size_t filled = std::min(size, restBytes);
            std::memcpy(rest, data, filled);
            for (; filled < restBytes; filled *= 2)
                std::memcpy(rest + filled, rest, std::min(filled, restBytes - filled));
        }
        if (mode & 2) file.resize(MAGIC_BYTES + size);
    } else {
        ApplyEdits(file, data, size, mode & 2);
    }
    EmuSettings.Sa1 = sa1;
    EmuSettings.SuperFx = superFx;
    const int loaded = KorLoadPositionFromFileBytes(file.data(), file.size());
    EmuSettings.Sa1 = 0;
    EmuSettings.SuperFx = 0;
    if (loaded && (mode & 0xE0) == 0xE0) KorEmulateFrame();
    return 0;
}
