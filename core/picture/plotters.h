// The tile plotters: copy converted tile rows onto the pass's target buffers with the depth test and,
// on the main screen, colour math. Seven sets fill the same three roles; the renderer installs one
// per layer pass, so the layer drawers never know which arithmetic is in force.
#pragma once
#include <cstdint>

// Offsets are pixel offsets from DrawContext.Target (line * 256 + column, possibly negative when a
// tile starts left of the screen); rows count from the tile's top, 0-7.
//
// Rows firstRow .. firstRow + rowCount - 1, all 8 columns.
using PlotTileFn = void (*)(uint32_t tile, int32_t offset, uint32_t firstRow, uint32_t rowCount);
// The same, writing only columns firstColumn .. firstColumn + columnCount - 1 of the 8.
using PlotTileClippedFn = void (*)(uint32_t tile, int32_t offset, uint32_t firstColumn, uint32_t columnCount,
                                   uint32_t firstRow, uint32_t rowCount);
// One pixel (sourceColumn, sourceRow) of the flipped tile filling width x rowCount pixels (mosaic).
using PlotBlockFn = void (*)(uint32_t tile, int32_t offset, uint32_t sourceColumn, uint32_t width,
                             uint32_t sourceRow, uint32_t rowCount);

struct PlotterSet {
    PlotTileFn PlotTile;
    PlotTileClippedFn PlotTileClipped;
    PlotBlockFn PlotBlock;
};

enum PlotterKind {
    PLOT_PLAIN,
    PLOT_ADD,
    PLOT_ADD_HALF,       // halves against the sub screen, adds the fixed colour in full
    PLOT_ADD_HALF_FIXED, // no sub screen: halves against the fixed colour
    PLOT_SUB,
    PLOT_SUB_HALF,
    PLOT_SUB_HALF_FIXED,
    PLOT_KIND_COUNT,
};

extern const PlotterSet PlotterSets[PLOT_KIND_COUNT];
// The installed set.
extern PlotterSet Plotters;

// The set colour math asks for, from $2131 bits 6-7 and $2130 bit 1 of the flush.
PlotterKind KorMathPlotterKind();
// Installs the plain set, or the colour-math set of the flush.
void KorSelectPlotters(int plain);
