// The SuperFX pixel plotter: PLOT and RPIX on a screen of SNES characters in cartridge RAM.
//
// Hardware facts: the screen is 256 pixels wide and 128, 160 or 192 lines high, stored column by
// column (character (cx, cy) at cx * rows + cy), or 256 x 256 in the sprite layout (four 128 x 128
// quadrants of 16 x 16 characters stored row by row). Characters are 2, 4 or 8 bit-planes as the
// PPU reads them: row y of planes 0/1 at bytes 2y, 2y + 1, planes 2/3 sixteen bytes further, and so
// on; pixel x is bit 7 - x.
// Simplifications: no pixel caches (each PLOT writes its bit straight into RAM); the screen base is
// moved down when the screen would reach past the end of the RAM.
// A plot writes the pixel's bit in two planes at once: the planes of a pair are adjacent bytes, so
// one 16-bit word per pair is masked with the bit repeated in both bytes. A LOOP of PLOTs draws its
// span a character row (8 pixels) at a time the same way. Line and column tables, rebuilt when the
// screen's registers change, give a pixel's bytes without arithmetic on the layout.
#include "core/coproc/superfx_state.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32_t CHARACTER_COLUMNS = 32;
constexpr uint32_t SCREEN_LINES = 256;

// Byte p of entry c is $FF where bit p of colour c is set: the colour's bit-plane bytes in the
// order of a character row's planes, ready to be masked by the pixel's bit.
struct PlaneBytes {
    uint8_t Plane[8];
};
constexpr std::array<PlaneBytes, 256> MakePlaneFill()
{
    std::array<PlaneBytes, 256> table{};
    for (uint32_t colour = 0; colour < 256; colour++)
        for (uint32_t plane = 0; plane < 8; plane++)
            table[colour].Plane[plane] = (colour >> plane & 1) ? 0xFF : 0x00;
    return table;
}
constexpr std::array<PlaneBytes, 256> PlaneFill = MakePlaneFill();

// Planes come in pairs, 16 bytes apart; the two planes of a pair are adjacent.
constexpr uint32_t PairByte(uint32_t pair) { return pair * 16; }
constexpr uint32_t PlaneByte(uint32_t plane) { return PairByte(plane >> 1) + (plane & 1); }

// Pixel x of line `line` takes `colour`: its bit in every plane of the mode. The column's mask has
// the pixel's bit in both bytes of a word, the same whatever the host's byte order.
template <uint32_t BitsPerPixel>
inline void WritePixel(uint8_t* line, const GsuPixelColumn& column, uint32_t colour)
{
    uint8_t* row = line + column.Offset;
    const uint8_t* fill = PlaneFill[colour].Plane;
    for (uint32_t pair = 0; pair < BitsPerPixel / 2; pair++) {
        uint16_t planes, bits;
        std::memcpy(&planes, row + PairByte(pair), 2);
        std::memcpy(&bits, fill + 2 * pair, 2);
        planes = static_cast<uint16_t>(planes ^ ((planes ^ bits) & column.Mask));
        std::memcpy(row + PairByte(pair), &planes, 2);
    }
}

// POR's dither takes the high nibble where x ^ y is odd; a colour with a low nibble of 0 is
// skipped unless POR says to plot it (the mode's rules decide SkipsZero).
template <bool Dither> inline uint32_t ColourAt(const GsuState& g, uint32_t x, uint32_t y)
{
    return (Dither && ((x ^ y) & 1)) ? g.GsuColour >> 4 : g.GsuColour;
}

template <uint32_t BitsPerPixel, bool Dither, bool SkipsZero> void Plot(GsuState& g)
{
    const uint32_t x = g.GsuReg[1] & 0xFF;
    const uint32_t y = g.GsuReg[2] & 0xFF;
    g.GsuReg[1]++;
    KorGsuFinishNoWrite(g);
    if (y >= g.GsuScreenHeight) return;
    const uint32_t colour = ColourAt<Dither>(g, x, y);
    if (SkipsZero && (colour & 0xF) == 0) return;
    WritePixel<BitsPerPixel>(g.GsuLine[y], g.GsuColumn[x], colour);
}

// The same pixels as `count` PLOTs: x steps on from R1 (wrapping at 256), y and the colour stay.
// They are written a character row at a time: the row's pixels of the run, less those a
// transparent colour skips, take their bits of the run's colours in every plane at once.
template <uint32_t BitsPerPixel, bool Dither, bool SkipsZero> void PlotRun(GsuState& g, uint32_t count)
{
    const uint32_t firstX = g.GsuReg[1];
    const uint32_t y = g.GsuReg[2] & 0xFF;
    g.GsuReg[1] = static_cast<uint16_t>(firstX + count);
    if (y >= g.GsuScreenHeight) return;
    // Within a row, even x are bits $AA: with dither, those take COLR's low nibble on even lines
    // and its high nibble on odd ones, the other bits the other nibble.
    const uint32_t colours[2] = {ColourAt<Dither>(g, 0, y), ColourAt<Dither>(g, 1, y)};
    const uint32_t colourBits[2] = {Dither ? 0xAAu : 0xFFu, Dither ? 0x55u : 0x00u};
    uint32_t drawn = 0;
    uint16_t value[BitsPerPixel / 2] = {};
    for (uint32_t c = 0; c < 2; c++) {
        if (SkipsZero && (colours[c] & 0xF) == 0) continue;
        drawn |= colourBits[c];
        const uint8_t* fill = PlaneFill[colours[c]].Plane;
        for (uint32_t pair = 0; pair < BitsPerPixel / 2; pair++) {
            uint16_t bits;
            std::memcpy(&bits, fill + 2 * pair, 2);
            value[pair] = static_cast<uint16_t>(value[pair] | (bits & 0x0101u * colourBits[c]));
        }
    }
    if (drawn == 0) return;
    uint8_t* line = g.GsuLine[y];
    uint32_t x = firstX & 0xFF;
    // Past 256 pixels the run only plots the same pixels again with the same colours.
    uint32_t left = count < 256 ? count : 256;
    while (left) {
        const uint32_t inRow = x & 7;
        const uint32_t pixels = left < 8 - inRow ? left : 8 - inRow;
        const uint32_t rowBits = (0xFFu >> inRow) & ~(0xFFu >> (inRow + pixels));
        const uint32_t mask = 0x0101u * (rowBits & drawn);
        uint8_t* row = line + g.GsuColumn[x].Offset;
        for (uint32_t pair = 0; pair < BitsPerPixel / 2; pair++) {
            uint16_t planes;
            std::memcpy(&planes, row + PairByte(pair), 2);
            planes = static_cast<uint16_t>(planes ^ ((planes ^ value[pair]) & mask));
            std::memcpy(row + PairByte(pair), &planes, 2);
        }
        x = (x + pixels) & 0xFF;
        left -= pixels;
    }
}

template <uint32_t BitsPerPixel> uint8_t ReadPixel(const GsuState& g, uint32_t x, uint32_t y)
{
    const uint8_t* row = g.GsuLine[y] + g.GsuColumn[x].Offset;
    const uint32_t shift = 7 - (x & 7);
    uint32_t colour = 0;
    for (uint32_t plane = 0; plane < BitsPerPixel; plane++)
        colour |= ((row[PlaneByte(plane)] >> shift) & 1u) << plane;
    return static_cast<uint8_t>(colour);
}

struct PlotRoutines {
    GsuPlotRoutine Plot;
    GsuPlotRunRoutine Run;
};

// The plot routines of one colour mode, by [dither][skips zero].
template <uint32_t BitsPerPixel, bool Dither, bool SkipsZero>
constexpr PlotRoutines PlotsWith = {Plot<BitsPerPixel, Dither, SkipsZero>,
                                    PlotRun<BitsPerPixel, Dither, SkipsZero>};
template <uint32_t BitsPerPixel>
constexpr PlotRoutines PlotsFor[2][2] = {
    {PlotsWith<BitsPerPixel, false, false>, PlotsWith<BitsPerPixel, false, true>},
    {PlotsWith<BitsPerPixel, true, false>, PlotsWith<BitsPerPixel, true, true>},
};

struct ColourModeRoutines {
    uint32_t BitsPerPixel;
    const PlotRoutines (&Plots)[2][2];
    GsuReadPixelRoutine ReadPixel;
};

// By SCMR bits 0-1: mode 2 is wired as 4 bits per pixel.
constexpr ColourModeRoutines ColourModes[4] = {
    {2, PlotsFor<2>, ReadPixel<2>},
    {4, PlotsFor<4>, ReadPixel<4>},
    {4, PlotsFor<4>, ReadPixel<4>},
    {8, PlotsFor<8>, ReadPixel<8>},
};

} // namespace

void KorGsuBuildScreen(GsuState& g)
{
    const uint8_t mode = g.GsuScreenMode;
    const uint32_t heightCode = ((mode & SCMR_HEIGHT_LOW) ? 1u : 0u) + ((mode & SCMR_HEIGHT_HIGH) ? 2u : 0u);
    const bool spriteLayout = heightCode == 3 || (g.GsuPlotOption & POR_SPRITE_LAYOUT);
    const ColourModeRoutines& routines = ColourModes[mode & SCMR_COLOUR_MODE];
    // POR's colour options: 8 bits per pixel never dither, and skip a low nibble of 0 only in the
    // sprite layout.
    const uint8_t options = g.GsuPlotOption;
    const bool eightBits = routines.BitsPerPixel == 8;
    const bool dither = !eightBits && (options & POR_DITHER);
    const bool skipsZero = !(options & POR_PLOT_COLOUR_ZERO) && (!eightBits || (options & POR_SPRITE_LAYOUT));
    g.GsuPlot = routines.Plots[dither][skipsZero].Plot;
    g.GsuPlotRun = routines.Plots[dither][skipsZero].Run;

    const uint32_t ramBanks = g.GsuRamBankCount ? g.GsuRamBankCount : 1;
    const uint32_t key = (mode & (SCMR_COLOUR_MODE | SCMR_HEIGHT_LOW | SCMR_HEIGHT_HIGH)) |
                         static_cast<uint32_t>(g.GsuScreenBaseKb) << 8 | (spriteLayout ? 1u : 0u) << 16 |
                         ramBanks << 17;
    if (key == g.GsuGeometryKey || !g.GsuRam) return;
    g.GsuGeometryKey = key;
    g.GsuScreenHeight = spriteLayout ? 256 : 128 + 32 * heightCode;
    g.GsuColourMode = mode & SCMR_COLOUR_MODE;
    g.GsuReadPixel = routines.ReadPixel;

    const uint32_t charBytes = routines.BitsPerPixel * 8;
    const uint32_t rows = g.GsuScreenHeight / 8;
    uint32_t rowOffset[CHARACTER_COLUMNS];
    uint32_t columnOffset[CHARACTER_COLUMNS];
    for (uint32_t i = 0; i < CHARACTER_COLUMNS; i++) {
        if (spriteLayout) {
            rowOffset[i] = (i & 16) * 32 * charBytes + (i & 15) * 16 * charBytes;
            columnOffset[i] = (i & 16) * 16 * charBytes + (i & 15) * charBytes;
        } else {
            rowOffset[i] = i * charBytes;
            columnOffset[i] = i * rows * charBytes;
        }
    }
    // Pixel x is bit 7 - (x & 7) of its character row's bytes.
    for (uint32_t x = 0; x < SCREEN_LINES; x++)
        g.GsuColumn[x] = {columnOffset[x >> 3], 0x0101u * (0x80u >> (x & 7))};
    // Bytes from the first character to the end of the last one (at most 64 KB).
    const uint32_t screenBytes = CHARACTER_COLUMNS * rows * charBytes;
    const uint32_t ramBytes = ramBanks * GSU_BANK_BYTES;
    uint32_t base = 1024u * g.GsuScreenBaseKb;
    if (base + screenBytes > ramBytes) base = ramBytes - screenBytes;
    g.GsuScreenBase = base;
    // Row y of a character holds its planes 0/1 at bytes 2y, 2y + 1. Lines below the screen are
    // never plotted; they get line 0's bytes.
    uint8_t* screen = g.GsuRam + base;
    for (uint32_t y = 0; y < SCREEN_LINES; y++)
        g.GsuLine[y] = screen + (y < g.GsuScreenHeight ? rowOffset[y >> 3] + 2 * (y & 7) : 0);
}
