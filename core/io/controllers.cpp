// Controllers. The console reads a pad serially: a strobe ($4016 bit 0 going 0 -> 1) reloads the
// shift registers, then each read of $4016/$4017 returns the next button, B first. After the 16
// buttons comes bit 31 of the pad word (1 while connected). Once per frame the automatic read copies
// the pad words into $4218-$421F. Mouse and Super Scope positions come from the platform's pointer
// reader, which reports no position on this system, so only their button and speed bits are kept.
#include "core/io/controllers.h"

#include "core/cartridge/game_fixes.h"
#include "core/io/cpu_registers.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu_state.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"

namespace {

uint8_t* const& Shadow = MemoryMap.RegisterShadow;

bool StrobeHigh() { return Shadow[0x4016] & 1; }

// Bit `position` of the serial stream of a pad word: bit 15 first, taken modulo 32.
inline uint32_t SerialBit(uint32_t padWord, uint8_t position)
{
    return (padWord >> ((15 - position) & 31)) & 1;
}

void StepMouseSpeed(int port)
{
    uint8_t& speed = PPU.MouseSensitivity[port];
    speed = static_cast<uint8_t>((speed + 1) % 3);
}

void StorePadWord(uint16_t address, uint32_t padWord)
{
    Shadow[address] = static_cast<uint8_t>(padWord);
    Shadow[address + 1] = static_cast<uint8_t>(padWord >> 8);
}

} // namespace

uint8_t KorReadPort1()
{
    if (StrobeHigh()) {
        if (Render.ControllerMode == CONTROLLERS_MOUSE_PORT1) StepMouseSpeed(0);
        return 0;
    }
    return static_cast<uint8_t>(SerialBit(Render.PadWords[0], PPU.Pad1Bit++));
}

uint8_t KorReadPort2()
{
    const bool multiTap = Render.ControllerMode == CONTROLLERS_MULTITAP;
    if (StrobeHigh()) {
        if (Render.ControllerMode == CONTROLLERS_MOUSE_PORT2) StepMouseSpeed(1);
        return multiTap ? 2 : 0;
    }
    if (!multiTap) return static_cast<uint8_t>(SerialBit(Render.PadWords[1], PPU.Pad2Bit++));
    // The multi-tap answers on two data lines; $4201 bit 7 selects which pair of pads.
    if (Shadow[0x4201] & 0x80) {
        const uint8_t position = PPU.Pad2Bit++;
        return static_cast<uint8_t>(SerialBit(Render.PadWords[1], position) |
                                    SerialBit(Render.PadWords[2], position) << 1);
    }
    const uint8_t position = PPU.Pad3Bit++;
    return static_cast<uint8_t>(SerialBit(Render.PadWords[3], position) |
                                SerialBit(Render.PadWords[4], position) << 1);
}

void KorWriteStrobe(uint8_t value)
{
    if ((value & 1) && !StrobeHigh()) PPU.Pad1Bit = PPU.Pad2Bit = PPU.Pad3Bit = 0;
}

void KorLatchPads()
{
    uint32_t pad = Platform.ReadPad(0);
    // The pad's rocker cannot press opposite directions at once.
    if (pad & PAD_LEFT) pad &= ~PAD_RIGHT;
    if (pad & PAD_UP) pad &= ~PAD_DOWN;
    Render.PadWords[0] = pad;

    if (GameFixes.PadHighBits &&
        (Render.ControllerMode == CONTROLLERS_MULTITAP || Render.ControllerMode == CONTROLLERS_JOYPADS)) {
        for (uint32_t& word : Render.PadWords)
            if (word) word |= 0xFFFF0000;
    }

    // A Super Scope hit latches the counters where it points; the platform never reports one here.
    int x = 0, y = 0;
    if (EmuSettings.SuperScopeActive && Platform.ReadPointer(1, &x, &y)) {
        PPU.HCounterLatch = static_cast<uint16_t>(x & 0x1FF);
        PPU.VCounterLatch = static_cast<uint16_t>(y & 0x1FF);
        PPU.CountersLatched = 1;
        Shadow[0x213F] |= 0x40;
    }

    if (!(Shadow[0x4200] & 1)) return;
    const bool ioBitHigh = Shadow[0x4201] & 0x80;
    PPU.Pad1Bit = 16;
    PPU.Pad2Bit = ioBitHigh ? 16 : 0;
    PPU.Pad3Bit = ioBitHigh ? 0 : 16;
    StorePadWord(0x4218, Render.PadWords[0]);
    StorePadWord(0x421A, Render.PadWords[1]);
    StorePadWord(0x421C, ioBitHigh ? Render.PadWords[0] : Render.PadWords[3]);
    StorePadWord(0x421E, ioBitHigh ? Render.PadWords[2] : Render.PadWords[4]);
}

void KorAdvanceControllerMode()
{
    // Each device in the chain is taken only when the cartridge allows it; otherwise the next rule
    // is tried, and the chain ends in two plain joypads.
    uint32_t& mode = Render.ControllerMode;
    switch (mode) {
    case CONTROLLERS_MULTITAP: mode = CONTROLLERS_JOYPADS; return;
    case CONTROLLERS_JOYPADS:
        if (EmuSettings.MouseActive) {
            mode = CONTROLLERS_MOUSE_PORT1;
            return;
        }
        [[fallthrough]];
    case CONTROLLERS_MOUSE_PORT1:
        if (EmuSettings.MouseActive) {
            mode = CONTROLLERS_MOUSE_PORT2;
            return;
        }
        [[fallthrough]];
    case CONTROLLERS_MOUSE_PORT2:
        if (EmuSettings.SuperScopeActive) {
            mode = CONTROLLERS_SUPER_SCOPE;
            return;
        }
        [[fallthrough]];
    case CONTROLLERS_SUPER_SCOPE:
        if (EmuSettings.MultiTapActive) {
            mode = CONTROLLERS_MULTITAP;
            return;
        }
        [[fallthrough]];
    default: mode = CONTROLLERS_JOYPADS; return;
    }
}
