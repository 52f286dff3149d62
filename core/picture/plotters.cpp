// Tile plotters. A converted tile row is eight colour-index bytes, loaded as one 64-bit word (pixel 0
// in the lowest byte); a horizontal flip is a byte swap of that word and a vertical flip walks the
// rows backwards. Eight depth bytes are tested against the pass's test value at once: a lane is
// drawn where its colour index is non-zero and its depth is below the test value. Depths never
// reach 128, which keeps the per-byte compare free of borrows.
//
// Colour math (main screen only) looks at the sub-screen depth s under each drawn pixel: 0 leaves
// the colour alone, 1 combines it with the fixed colour, anything higher with the sub-screen pixel.
#include "core/picture/plotters.h"

#include <bit>
#include <cstring>

#include "core/picture/frame_buffer.h"
#include "core/picture/renderer_context.h"
#include "core/picture/tile_cache.h"

static_assert(std::endian::native == std::endian::little, "tile rows are read as little-endian words");

PlotterSet Plotters;

namespace {
constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;

// The pass's values, copied once per tile so that the byte stores below cannot force reloads.
struct PassValues {
    uint16_t* Pixels;
    uint8_t* Depth;
    const uint16_t* SubPixels;
    const uint8_t* SubDepth;
    uint64_t BelowTest; // per byte 0x80 + DepthTest - 1
    uint64_t StoreBytes;
    uint32_t Fixed;

    PassValues()
        : Pixels(DrawContext.Target), Depth(DrawContext.TargetDepth), SubPixels(DrawContext.SubPixels),
          SubDepth(DrawContext.SubDepth), BelowTest((0x7Full + DrawContext.DepthTest) * EVERY_BYTE),
          StoreBytes(DrawContext.DepthStore * EVERY_BYTE), Fixed(DrawContext.FixedPixel)
    {
    }
};

// The pixel written for colour P at pixel index i.
template <PlotterKind K> inline uint16_t Blend(const PassValues& pass, uint16_t colour, int32_t i)
{
    if constexpr (K == PLOT_PLAIN) {
        return colour;
    } else {
        const uint8_t s = pass.SubDepth[i];
        if (s == DEPTH_BACKDROP) return colour;
        if (s == DEPTH_FIXED_COLOUR) {
            if constexpr (K == PLOT_ADD || K == PLOT_ADD_HALF) return ColourAdd(colour, pass.Fixed);
            if constexpr (K == PLOT_ADD_HALF_FIXED) return ColourHalfAdd(colour, pass.Fixed);
            if constexpr (K == PLOT_SUB || K == PLOT_SUB_HALF) return ColourSub(colour, pass.Fixed);
            if constexpr (K == PLOT_SUB_HALF_FIXED) return ColourHalfSub(colour, pass.Fixed);
        }
        if constexpr (K == PLOT_ADD) return ColourAdd(colour, pass.SubPixels[i]);
        if constexpr (K == PLOT_ADD_HALF) return ColourHalfAdd(colour, pass.SubPixels[i]);
        if constexpr (K == PLOT_SUB) return ColourSub(colour, pass.SubPixels[i]);
        if constexpr (K == PLOT_SUB_HALF) return ColourHalfSub(colour, pass.SubPixels[i]);
        return colour; // the fixed-only half sets leave pixels over the sub screen alone
    }
}

// Draws the lanes of one row (lane j at pixel index i + j) selected by laneMask (0x80 per lane).
template <PlotterKind K>
inline void PlotRow(const PassValues& pass, const uint16_t* palette, uint64_t row, int32_t i,
                    uint64_t laneMask)
{
    const uint64_t nonZero = (((row & ~HIGH_BITS) + ~HIGH_BITS) | row) & HIGH_BITS;
    uint64_t depths;
    std::memcpy(&depths, pass.Depth + i, 8);
    uint64_t lanes = nonZero & (pass.BelowTest - depths) & laneMask;
    if (!lanes) return;
    const uint64_t laneBytes = (lanes >> 7) * 0xFF;
    depths = (depths & ~laneBytes) | (pass.StoreBytes & laneBytes);
    std::memcpy(pass.Depth + i, &depths, 8);
    if (lanes == HIGH_BITS) {
        for (int j = 0; j < 8; j++) {
            pass.Pixels[i + j] = Blend<K>(pass, palette[(row >> (8 * j)) & 0xFF], i + j);
        }
        return;
    }
    do {
        const int j = std::countr_zero(lanes) >> 3;
        pass.Pixels[i + j] = Blend<K>(pass, palette[(row >> (8 * j)) & 0xFF], i + j);
        lanes &= lanes - 1;
    } while (lanes);
}

// Rows of a tile from firstRow on, in drawing order (vertical flip walks upwards).
struct TileRows {
    const uint8_t* Row;
    int32_t Step;
    bool FlipH;

    TileRows(const uint8_t* pixels, uint32_t tile, uint32_t firstRow)
        : Row(pixels + 8 * ((tile & 0x8000) ? 7 - firstRow : firstRow)), Step((tile & 0x8000) ? -8 : 8),
          FlipH(tile & 0x4000)
    {
    }
    uint64_t Next()
    {
        uint64_t row;
        std::memcpy(&row, Row, 8);
        Row += Step;
        return FlipH ? __builtin_bswap64(row) : row;
    }
};

template <PlotterKind K> void PlotTile(uint32_t tile, int32_t offset, uint32_t firstRow, uint32_t rowCount)
{
    const uint8_t* pixels = KorCachedTile(tile);
    if (!pixels) return;
    const uint16_t* palette = KorTilePalette(tile);
    const PassValues pass;
    TileRows rows(pixels, tile, firstRow);
    for (uint32_t r = 0; r < rowCount; r++, offset += FRAME_WIDTH) {
        const uint64_t row = rows.Next();
        if (row) PlotRow<K>(pass, palette, row, offset, HIGH_BITS);
    }
}

template <PlotterKind K>
void PlotTileClipped(uint32_t tile, int32_t offset, uint32_t firstColumn, uint32_t columnCount,
                     uint32_t firstRow, uint32_t rowCount)
{
    if (firstColumn >= 8 || columnCount == 0) return;
    const uint8_t* pixels = KorCachedTile(tile);
    if (!pixels) return;
    const uint16_t* palette = KorTilePalette(tile);
    const PassValues pass;
    const uint32_t endColumn = firstColumn + columnCount < 8 ? firstColumn + columnCount : 8;
    // Screen columns [firstColumn, endColumn) as lane bits.
    const uint64_t laneMask = (HIGH_BITS << (8 * firstColumn)) & (HIGH_BITS >> (8 * (8 - endColumn)));
    TileRows rows(pixels, tile, firstRow);
    for (uint32_t r = 0; r < rowCount; r++, offset += FRAME_WIDTH) {
        const uint64_t row = rows.Next();
        if (row) PlotRow<K>(pass, palette, row, offset, laneMask);
    }
}

template <PlotterKind K>
void PlotBlock(uint32_t tile, int32_t offset, uint32_t sourceColumn, uint32_t width, uint32_t sourceRow,
               uint32_t rowCount)
{
    const uint8_t* pixels = KorCachedTile(tile);
    if (!pixels) return;
    const uint32_t column = (tile & 0x4000) ? 7 - (sourceColumn & 7) : (sourceColumn & 7);
    const uint32_t row = (tile & 0x8000) ? 7 - (sourceRow & 7) : (sourceRow & 7);
    const uint8_t index = pixels[row * 8 + column];
    if (index == 0) return;
    const uint16_t colour = KorTilePalette(tile)[index];
    const PassValues pass;
    const uint8_t test = DrawContext.DepthTest, store = DrawContext.DepthStore;
    for (uint32_t r = 0; r < rowCount; r++, offset += FRAME_WIDTH) {
        for (uint32_t x = 0; x < width; x++) {
            const int32_t i = offset + static_cast<int32_t>(x);
            if (pass.Depth[i] < test) {
                pass.Pixels[i] = Blend<K>(pass, colour, i);
                pass.Depth[i] = store;
            }
        }
    }
}

template <PlotterKind K, PlotterKind BlockKind> constexpr PlotterSet MakeSet()
{
    return PlotterSet{PlotTile<K>, PlotTileClipped<K>, PlotBlock<BlockKind>};
}
} // namespace

// Mosaic blocks of the two fixed-only half sets add or subtract the fixed colour in full, as the
// sub-screen half sets do.
const PlotterSet PlotterSets[PLOT_KIND_COUNT] = {
    MakeSet<PLOT_PLAIN, PLOT_PLAIN>(),
    MakeSet<PLOT_ADD, PLOT_ADD>(),
    MakeSet<PLOT_ADD_HALF, PLOT_ADD_HALF>(),
    MakeSet<PLOT_ADD_HALF_FIXED, PLOT_ADD_HALF>(),
    MakeSet<PLOT_SUB, PLOT_SUB>(),
    MakeSet<PLOT_SUB_HALF, PLOT_SUB_HALF>(),
    MakeSet<PLOT_SUB_HALF_FIXED, PLOT_SUB_HALF>(),
};

PlotterKind KorMathPlotterKind()
{
    const bool subtract = DrawContext.MathSelect & 0x80;
    const bool half = DrawContext.MathSelect & 0x40;
    const bool againstSubScreen = DrawContext.MathControl & 0x02;
    if (subtract && half) return againstSubScreen ? PLOT_SUB_HALF : PLOT_SUB_HALF_FIXED;
    if (subtract) return PLOT_SUB;
    if (half) return againstSubScreen ? PLOT_ADD_HALF : PLOT_ADD_HALF_FIXED;
    return PLOT_ADD;
}

void KorSelectPlotters(int plain) { Plotters = PlotterSets[plain ? PLOT_PLAIN : KorMathPlotterKind()]; }
