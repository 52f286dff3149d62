// The SuperFX pixel plotter: PLOT and RPIX on a screen of SNES characters in cartridge RAM.
//
// Hardware facts: the screen is 256 pixels wide and 128, 160 or 192 lines high, stored column by
// column (character (cx, cy) at cx * rows + cy), or 256 x 256 in the sprite layout (four 128 x 128
// quadrants of 16 x 16 characters stored row by row). Characters are 2, 4 or 8 bit-planes as the
// PPU reads them: row y of planes 0/1 at bytes 2y, 2y + 1, planes 2/3 sixteen bytes further, and so
// on; pixel x is bit 7 - x.
// Simplifications: no pixel caches (each PLOT writes its bit straight into RAM); the screen base is
// moved down when the screen would reach past the end of the RAM.
#include "core/coproc/superfx_state.h"

namespace {

constexpr uint32_t CHARACTER_COLUMNS = 32;

inline uint8_t* CharacterRow(const GsuState& g, uint32_t x, uint32_t y)
{
    return g.GsuRam + g.GsuScreenBase + g.GsuRowOffset[y >> 3] + g.GsuColumnOffset[x >> 3] + 2 * (y & 7);
}

// Byte of bit-plane p within a character row: planes come in pairs, 16 bytes apart.
constexpr uint32_t PlaneByte(uint32_t plane) { return (plane >> 1) * 16 + (plane & 1); }

template <uint32_t BitsPerPixel> void Plot(GsuState& g)
{
    const uint32_t x = g.GsuReg[1] & 0xFF;
    const uint32_t y = g.GsuReg[2] & 0xFF;
    g.GsuReg[1]++;
    if (y >= g.GsuScreenHeight) return;
    uint8_t colour = g.GsuColour;
    const uint8_t options = g.GsuPlotOption;
    if constexpr (BitsPerPixel != 8) {
        if ((options & POR_DITHER) && ((x ^ y) & 1)) colour >>= 4;
        if (!(options & POR_PLOT_COLOUR_ZERO) && (colour & 0xF) == 0) return;
    } else {
        if ((options & POR_SPRITE_LAYOUT) && !(options & POR_PLOT_COLOUR_ZERO) && (colour & 0xF) == 0) return;
    }
    uint8_t* row = CharacterRow(g, x, y);
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (uint32_t plane = 0; plane < BitsPerPixel; plane++) {
        uint8_t& planeByte = row[PlaneByte(plane)];
        if ((colour >> plane) & 1)
            planeByte |= bit;
        else
            planeByte &= static_cast<uint8_t>(~bit);
    }
}

template <uint32_t BitsPerPixel> uint8_t ReadPixel(const GsuState& g, uint32_t x, uint32_t y)
{
    const uint8_t* row = CharacterRow(g, x, y);
    const uint32_t shift = 7 - (x & 7);
    uint32_t colour = 0;
    for (uint32_t plane = 0; plane < BitsPerPixel; plane++)
        colour |= ((row[PlaneByte(plane)] >> shift) & 1u) << plane;
    return static_cast<uint8_t>(colour);
}

struct ColourModeRoutines {
    uint32_t BitsPerPixel;
    GsuPlotRoutine Plot;
    GsuReadPixelRoutine ReadPixel;
};

// By SCMR bits 0-1: mode 2 is wired as 4 bits per pixel.
constexpr ColourModeRoutines ColourModes[4] = {
    {2, Plot<2>, ReadPixel<2>},
    {4, Plot<4>, ReadPixel<4>},
    {4, Plot<4>, ReadPixel<4>},
    {8, Plot<8>, ReadPixel<8>},
};

} // namespace

void KorGsuBuildScreen(GsuState& g)
{
    const uint8_t mode = g.GsuScreenMode;
    const uint32_t heightCode = ((mode & SCMR_HEIGHT_LOW) ? 1u : 0u) + ((mode & SCMR_HEIGHT_HIGH) ? 2u : 0u);
    const bool spriteLayout = heightCode == 3 || (g.GsuPlotOption & POR_SPRITE_LAYOUT);
    g.GsuScreenHeight = spriteLayout ? 256 : 128 + 32 * heightCode;
    g.GsuColourMode = mode & SCMR_COLOUR_MODE;
    const ColourModeRoutines& routines = ColourModes[g.GsuColourMode];
    g.GsuPlot = routines.Plot;
    g.GsuReadPixel = routines.ReadPixel;

    const uint32_t charBytes = routines.BitsPerPixel * 8;
    const uint32_t rows = g.GsuScreenHeight / 8;
    for (uint32_t i = 0; i < CHARACTER_COLUMNS; i++) {
        if (spriteLayout) {
            g.GsuRowOffset[i] = (i & 16) * 32 * charBytes + (i & 15) * 16 * charBytes;
            g.GsuColumnOffset[i] = (i & 16) * 16 * charBytes + (i & 15) * charBytes;
        } else {
            g.GsuRowOffset[i] = i * charBytes;
            g.GsuColumnOffset[i] = i * rows * charBytes;
        }
    }
    // Bytes from the first character to the end of the last one (at most 64 KB).
    const uint32_t screenBytes = CHARACTER_COLUMNS * rows * charBytes;
    const uint32_t ramBytes = (g.GsuRamBankCount ? g.GsuRamBankCount : 1) * GSU_BANK_BYTES;
    uint32_t base = 1024u * g.GsuScreenBaseKb;
    if (base + screenBytes > ramBytes) base = ramBytes - screenBytes;
    g.GsuScreenBase = base;
}
