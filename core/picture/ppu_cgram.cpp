// The palette port: $2121 sets the entry, $2122 writes it low byte then high byte, $213B reads it
// the same way. A palette entry is a 15-bit colour (red bits 0-4, green 5-9, blue 10-14); each entry
// is kept as brightness-scaled components and as an output pixel at all 16 brightness levels,
// recomputed when it changes, so that a brightness change costs nothing per colour.
#include "core/picture/ppu.h"
#include "core/picture/ppu_ports.h"

void KorRecomputeColour(int index)
{
    const uint16_t colour = PPU.Cgram[index];
    const int red = colour & 31, green = (colour >> 5) & 31, blue = (colour >> 10) & 31;
    // Unrolled whole: a load rebuilds all 256 colours, a game writes CGRAM every frame.
#pragma GCC unroll 16
    for (int level = 0; level < 16; level++) {
        const uint8_t* scale = BrightnessTable.Level[level];
        RenderState::LevelColours& out = Render.ByLevel[level];
        out.Red[index] = scale[red];
        out.Green[index] = scale[green];
        out.Blue[index] = scale[blue];
        out.Colour16[index] = static_cast<uint16_t>(scale[red] << 11 | scale[green] << 6 | scale[blue]);
    }
}

void KorWriteCgram(uint8_t value)
{
    const int index = PPU.CgramAddr;
    uint16_t& colour = PPU.Cgram[index];
    if (PPU.CgramHighNext) {
        if ((value & 0x7F) != (colour >> 8)) {
            KorFlushIfPending();
            colour = static_cast<uint16_t>((colour & 0xFF) | (value & 0x7F) << 8);
            Render.PaletteDirty = 1;
            KorRecomputeColour(index);
        }
        PPU.CgramAddr++;
    } else if (value != (colour & 0xFF)) {
        KorFlushIfPending();
        colour = static_cast<uint16_t>((colour & 0x7F00) | value);
        Render.PaletteDirty = 1;
        KorRecomputeColour(index);
    }
    PPU.CgramHighNext = !PPU.CgramHighNext;
}

uint8_t KorReadCgram()
{
    uint8_t value;
    if (PPU.CgramReadHigh) {
        value = static_cast<uint8_t>(PPU.Cgram[PPU.CgramAddr] >> 8);
        PPU.CgramAddr++;
    } else {
        value = static_cast<uint8_t>(PPU.Cgram[PPU.CgramAddr]);
    }
    PPU.CgramReadHigh = !PPU.CgramReadHigh;
    return value;
}
