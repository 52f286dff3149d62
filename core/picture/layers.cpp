// Background layers of modes 0-6. A layer's map is up to four 32x32 screens of tile words (2048
// bytes each) arranged 2x2 by the map shape; its pixel space is 512 pixels square with 8x8 tiles and
// 1024 with 16x16 tiles, and wraps. A 16x16 tile is four 8x8 tiles: t, t + 1 on top, t + 16, t + 17
// below (swapped by the flips). Modes 2 and 4 take per-column scroll values from BG3's map
// (offset-per-tile); mosaic repeats the pixel at the top-left of each block.
#include "core/picture/layers.h"

#include "core/memory/memory_map.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/plotters.h"
#include "core/picture/renderer_context.h"
#include "core/picture/tile_cache.h"
#include "core/settings.h"

namespace {
struct LayerFormat {
    uint8_t BitsPerPixel, TileBytesShift, PaletteShift, PaletteMask, Cache;
};
constexpr LayerFormat F2 = {2, 4, 2, 7, TILES_2BPP};
constexpr LayerFormat F4 = {4, 5, 4, 7, TILES_4BPP};
constexpr LayerFormat F8 = {8, 6, 0, 0, TILES_8BPP};
constexpr LayerFormat NONE = {2, 4, 2, 7, TILES_2BPP}; // a layer the mode does not have; never drawn

// [mode][layer]. Mode 6's BG1 is a 4-bit layer and lives in the 4-bit cache with the other 4-bit
// tiles, where VRAM writes invalidate it.
constexpr LayerFormat LAYER_FORMATS[7][4] = {
    /* 0 */ {F2, F2, F2, F2},
    /* 1 */ {F4, F4, F2, NONE},
    /* 2 */ {F4, F4, NONE, NONE},
    /* 3 */ {F8, F4, NONE, NONE},
    /* 4 */ {F8, F2, NONE, NONE},
    /* 5 */ {F4, F2, NONE, NONE},
    /* 6 */ {F4, NONE, NONE, NONE},
};

// Where a layer's tile map lies and how its pixel space wraps.
struct MapGeometry {
    uint32_t Screen[4]; // VRAM byte addresses: 0/1 the upper row of the map, 2/3 the lower
    uint32_t Mask;      // 0x1FF with 8x8 tiles, 0x3FF with 16x16
    uint32_t RowShift;  // 3 or 4
    bool BigTiles;
};

MapGeometry GeometryOf(const LayerRegs& regs, bool bigTiles)
{
    MapGeometry g;
    const uint32_t base = regs.MapAddr * 2u;
    g.Screen[0] = base;
    g.Screen[1] = (regs.MapShape & 1) ? base + 2048 : base;
    g.Screen[2] = (regs.MapShape & 2) ? g.Screen[1] + 2048 : base;
    g.Screen[3] = (regs.MapShape & 1) ? g.Screen[2] + 2048 : g.Screen[2];
    g.BigTiles = bigTiles;
    g.Mask = bigTiles ? 0x3FF : 0x1FF;
    g.RowShift = bigTiles ? 4 : 3;
    return g;
}

inline uint32_t MapWord(uint32_t address)
{
    const uint8_t* vram = MemoryMap.VideoRam;
    address &= 0xFFFE;
    return vram[address] | (vram[address + 1] << 8);
}

// One line of the map: the row's addresses in its left and right screens.
struct MapRow {
    uint32_t Base[2];
    uint32_t LowerHalf; // 16x16 tiles: this line lies in the lower 8x8 half
    bool BigTiles;

    MapRow(const MapGeometry& g, uint32_t layerY)
    {
        const uint32_t row = (layerY & g.Mask) >> g.RowShift;
        const int pair = (row & 32) ? 2 : 0;
        Base[0] = g.Screen[pair] + (row & 31) * 64;
        Base[1] = g.Screen[pair + 1] + (row & 31) * 64;
        LowerHalf = (layerY >> 3) & 1;
        BigTiles = g.BigTiles;
    }

    // The 8x8 tile word at layer x (already masked).
    uint32_t TileAt(uint32_t layerX) const
    {
        if (!BigTiles) {
            const uint32_t column = layerX >> 3;
            return MapWord(Base[(column >> 5) & 1] + (column & 31) * 2);
        }
        const uint32_t column = layerX >> 4;
        const uint32_t tile = MapWord(Base[(column >> 5) & 1] + (column & 31) * 2);
        const uint32_t down = (tile & 0x8000) ? 1 - LowerHalf : LowerHalf;
        const uint32_t right = (tile & 0x4000) ? 1 - ((layerX >> 3) & 1) : (layerX >> 3) & 1;
        // The sub-tile number stays within the 10 tile-number bits.
        return (tile & 0xFC00) | (((tile & 0x3FF) + 16 * down + right) & 0x3FF);
    }
};

struct DepthPair {
    uint8_t Low, High;
    void Select(uint32_t tile) const
    {
        DrawContext.DepthTest = DrawContext.DepthStore = (tile & 0x2000) ? High : Low;
    }
};

inline bool SameScroll(const LayerScroll& a, const LayerScroll& b)
{
    return a.ScrollYPlusOne == b.ScrollYPlusOne && a.ScrollX == b.ScrollX;
}

MapGeometry LayerGeometry(int layer) { return GeometryOf(PPU.Layers[layer], PPU.Layers[layer].BigTiles); }
} // namespace

void KorDrawLayer(int mode, int layer, uint8_t depthLow, uint8_t depthHigh)
{
    const LayerFormat& format = LAYER_FORMATS[mode < 7 ? mode : 0][layer & 3];
    LayerContextRecord& lc = LayerContext;
    lc.TileDim = PPU.Layers[layer].BigTiles ? 16 : 8;
    lc.BitsPerPixel = format.BitsPerPixel;
    lc.TileBytesShift = format.TileBytesShift;
    lc.PaletteShift = format.PaletteShift;
    lc.PaletteMask = format.PaletteMask;
    lc.CharBase = PPU.Layers[layer].CharAddr * 2u;
    lc.CharGap = 0;
    lc.Tiles = TileCaches.Tiles[format.Cache];
    lc.TileFlags = TileCaches.Valid[format.Cache];
    lc.DirectColour = (mode == 3 || mode == 4) && layer == 0 && (DrawContext.MathControl & 1);
    lc.PaletteStart = mode == 0 ? 32u * layer : 0;

    if (PPU.MosaicOn[layer] && PPU.MosaicSize >= 2) {
        KorDrawLayerMosaic(layer, depthLow, depthHigh);
    } else if (mode == 4 || (mode == 2 && !EmuSettings.Mode2WithoutOffsets)) {
        KorDrawLayerOffset(mode, layer, depthLow, depthHigh);
    } else {
        KorDrawLayerPlain(layer, depthLow, depthHigh);
    }
}

void KorDrawLayerPlain(int layer, uint8_t depthLow, uint8_t depthHigh)
{
    const MapGeometry geometry = LayerGeometry(layer);
    const DepthPair depth = {depthLow, depthHigh};
    const uint32_t last = DrawContext.LastLine;
    const ClipSpans& spans = *DrawContext.ActiveSpans;
    const PlotterSet plot = Plotters;

    for (uint32_t y = DrawContext.FirstLine; y <= last;) {
        const LayerScroll scroll = LineState[y].Layer[layer];
        const uint32_t layerY = y + scroll.ScrollYPlusOne;
        const uint32_t firstRow = layerY & 7;
        // Lines sharing a tile row and the same scroll are drawn together.
        uint32_t lines = 1;
        while (lines < 8 - firstRow && y + lines <= last &&
               SameScroll(LineState[y + lines].Layer[layer], scroll)) {
            lines++;
        }
        const MapRow row(geometry, layerY);
        ForEachSpan(spans, layer, [&](uint32_t left, uint32_t right) {
            int32_t offset = static_cast<int32_t>(y * FRAME_WIDTH + left);
            uint32_t x = left;
            uint32_t layerX = (scroll.ScrollX + left) & geometry.Mask;
            const uint32_t column = layerX & 7;
            if (column) {
                const uint32_t width = right - x < 8 - column ? right - x : 8 - column;
                const uint32_t tile = row.TileAt(layerX);
                depth.Select(tile);
                plot.PlotTileClipped(tile, offset - static_cast<int32_t>(column), column, width, firstRow,
                                     lines);
                x += width;
                offset += width;
                layerX = (layerX + width) & geometry.Mask;
            }
            for (; right - x >= 8; x += 8, offset += 8, layerX = (layerX + 8) & geometry.Mask) {
                const uint32_t tile = row.TileAt(layerX);
                depth.Select(tile);
                plot.PlotTile(tile, offset, firstRow, lines);
            }
            if (x < right) {
                const uint32_t tile = row.TileAt(layerX);
                depth.Select(tile);
                plot.PlotTileClipped(tile, offset, 0, right - x, firstRow, lines);
            }
        });
        y += lines;
    }
}

void KorDrawLayerOffset(int mode, int layer, uint8_t depthLow, uint8_t depthHigh)
{
    const MapGeometry geometry = LayerGeometry(layer);
    // The offset table is BG3's map read as 8x8 entries.
    const MapGeometry offsets = GeometryOf(PPU.Layers[2], false);
    const DepthPair depth = {depthLow, depthHigh};
    const uint32_t enableBit = 1u << (13 + layer);
    const uint32_t bias = static_cast<uint32_t>(EmuSettings.OffsetPerTileBias);
    const ClipSpans& spans = *DrawContext.ActiveSpans;
    const PlotterSet plot = Plotters;

    for (uint32_t y = DrawContext.FirstLine; y <= DrawContext.LastLine; y++) {
        const LayerScroll own = LineState[y].Layer[layer];
        const LayerScroll bg3 = LineState[y].Layer[2];
        const MapRow offsetRow(offsets, bg3.ScrollYPlusOne & ~7u);
        ForEachSpan(spans, layer, [&](uint32_t left, uint32_t right) {
            int32_t offset = static_cast<int32_t>(y * FRAME_WIDTH + left);
            uint32_t x = left;
            bool firstPiece = true;
            while (x < right) {
                // A piece is one 8-pixel screen column, all of it scrolled by the same entry.
                const uint32_t pieceEnd = ((x & ~7u) + 8) < right ? (x & ~7u) + 8 : right;
                uint32_t scrollY = own.ScrollYPlusOne, scrollX = own.ScrollX;
                if (!(x == 0 && firstPiece)) {
                    const uint32_t entryX = (bg3.ScrollX + x - 1) & offsets.Mask;
                    const uint32_t column = entryX >> 3;
                    const uint32_t entry = offsetRow.Base[(column >> 5) & 1] + (column & 31) * 2;
                    const uint32_t h = MapWord(entry);
                    if (mode == 4) {
                        if (h & enableBit) {
                            if (h & 0x8000) {
                                scrollY = h + 1;
                            } else {
                                scrollX = h;
                            }
                        }
                    } else {
                        const uint32_t w = MapWord(entry + 64);
                        if (w & enableBit) scrollY = w + 1;
                        scrollX = (h & enableBit) ? h : own.ScrollX - bias;
                    }
                }
                firstPiece = false;
                const uint32_t layerY = y + scrollY;
                const MapRow row(geometry, layerY);
                while (x < pieceEnd) {
                    const uint32_t layerX = (scrollX + x) & geometry.Mask;
                    const uint32_t column = layerX & 7;
                    const uint32_t width = pieceEnd - x < 8 - column ? pieceEnd - x : 8 - column;
                    const uint32_t tile = row.TileAt(layerX);
                    depth.Select(tile);
                    plot.PlotTileClipped(tile, offset - static_cast<int32_t>(column), column, width,
                                         layerY & 7, 1);
                    x += width;
                    offset += width;
                }
            }
        });
    }
}

void KorDrawLayerMosaic(int layer, uint8_t depthLow, uint8_t depthHigh)
{
    const MapGeometry geometry = LayerGeometry(layer);
    const DepthPair depth = {depthLow, depthHigh};
    const uint32_t size = PPU.MosaicSize;
    const uint32_t last = DrawContext.LastLine;
    const ClipSpans& spans = *DrawContext.ActiveSpans;
    const PlotterSet plot = Plotters;

    for (uint32_t y = DrawContext.FirstLine; y <= last;) {
        const uint32_t intoBlock = y % size;
        const LayerScroll scroll = LineState[y].Layer[layer];
        uint32_t lines = 1;
        while (lines < size - intoBlock && y + lines <= last &&
               SameScroll(LineState[y + lines].Layer[layer], scroll)) {
            lines++;
        }
        // Every line of a block shows the block's top line.
        const uint32_t layerY = y + scroll.ScrollYPlusOne - intoBlock;
        const MapRow row(geometry, layerY);
        ForEachSpan(spans, layer, [&](uint32_t left, uint32_t right) {
            int32_t offset = static_cast<int32_t>(y * FRAME_WIDTH + left);
            uint32_t layerX = scroll.ScrollX + left;
            uint32_t width = size - left % size;
            for (uint32_t x = left; x < right; x += width, layerX += width, offset += width, width = size) {
                if (width > right - x) width = right - x;
                const uint32_t tile = row.TileAt(layerX & geometry.Mask);
                depth.Select(tile);
                plot.PlotBlock(tile, offset, layerX & 7, width, layerY & 7, lines);
            }
        });
        y += lines;
    }
}
