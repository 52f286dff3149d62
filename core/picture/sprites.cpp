// Sprites (objects): the 128 movable pictures of OAM, square, 8 to 64 pixels, made of 4-bit tiles
// from two 256-tile tables in VRAM (the second one `ObjCharGap` further on). Earlier sprites in
// priority order (from `SpriteStart` on, wrapping at 128) win where they overlap; against the
// backgrounds the depth buffer decides, each priority 0-3 storing its own depth. Sprite palettes
// 4-7 take part in colour math, palettes 0-3 never do.
//
// Simplifications: no limit of sprites or tiles per line; the list is built once per OAM change
// (not per line); the tiles of a large sprite are numbered Tile + column + 16 * row without wrapping
// inside a row of 16; a sprite whose top is on the screen does not wrap past line 255 to the top.
#include "core/picture/sprites.h"

#include <algorithm>

#include "core/picture/frame_buffer.h"
#include "core/picture/plotters.h"
#include "core/picture/ppu.h"
#include "core/picture/renderer_context.h"
#include "core/picture/tile_cache.h"

namespace {

struct SpriteSizes {
    int32_t Small, Large;
};
// Square sizes in pixels by $2101 bits 5-7.
constexpr SpriteSizes SPRITE_SIZES[8] = {
    {8, 16}, {8, 32}, {8, 64}, {16, 32}, {16, 64}, {32, 64}, {32, 64}, {32, 64},
};

constexpr int SPRITE_COUNT = 128;
constexpr uint32_t SPRITE_PALETTE_START = 128;
constexpr uint8_t SPRITE_TEST_DEPTH = 2;   // above the backdrop only: the first sprite pixel wins
constexpr uint8_t SPRITE_BASE_DEPTH = 4;   // + 4 * priority
constexpr uint32_t FIRST_MATH_PALETTE = 4; // sprite palettes 4-7 take part in colour math

// What the list was built from: a change of SpriteStart (priority rotation, the frame wrap) or of
// the picture height does not mark the list dirty, so the drawer checks these itself.
int32_t ListStart = -1;
int32_t ListLines = -1;

void SetSpriteLayerContext()
{
    LayerContextRecord& lc = LayerContext;
    lc.TileDim = 8;
    lc.BitsPerPixel = 4;
    lc.TileBytesShift = 5;
    lc.CharBase = PPU.ObjCharBase;
    lc.CharGap = PPU.ObjCharGap;
    lc.PaletteStart = SPRITE_PALETTE_START;
    lc.PaletteShift = 4;
    lc.PaletteMask = 7;
    lc.Tiles = TileCaches.Tiles[TILES_4BPP];
    lc.TileFlags = TileCaches.Valid[TILES_4BPP];
    lc.DirectColour = 0;
}

// One row of 8x8 tiles of a sprite: `rowWord` is the tile word of its leftmost tile on the screen
// (already flipped), `step` the tile-number step to the right; rows firstRow.. of the tiles at
// screen line offset `lineOffset`.
void DrawTileRow(uint32_t rowWord, int32_t step, int32_t spriteX, int32_t tilesAcross, int32_t lineOffset,
                 uint32_t firstRow, uint32_t rowCount, int32_t left, int32_t right)
{
    // Only the tiles that meet [left, right).
    int32_t first = left > spriteX ? (left - spriteX) >> 3 : 0;
    int32_t last = std::min(tilesAcross - 1, (right - 1 - spriteX) >> 3);
    for (int32_t i = first; i <= last; i++) {
        const int32_t x0 = spriteX + 8 * i;
        const uint32_t word = static_cast<uint32_t>(static_cast<int32_t>(rowWord) + step * i);
        if (x0 >= left && x0 + 8 <= right) {
            Plotters.PlotTile(word, lineOffset + x0, firstRow, rowCount);
        } else {
            const int32_t from = std::max(x0, left), to = std::min(x0 + 8, right);
            if (to <= from) continue;
            // Offset of the tile's column 0 may lie left of the line: only columns inside are written.
            Plotters.PlotTileClipped(word, lineOffset + x0, static_cast<uint32_t>(from - x0),
                                     static_cast<uint32_t>(to - from), firstRow, rowCount);
        }
    }
}

} // namespace

void KorBuildSpriteList()
{
    DrawContextRecord& dc = DrawContext;
    const SpriteSizes sizes = SPRITE_SIZES[PPU.ObjSizeSel & 7];
    const int32_t lines = PPU.VisibleLines;
    const int start = PPU.SpriteStart & 0x7F;
    int listed = 0;
    for (int n = 0; n < SPRITE_COUNT; n++) {
        const int s = (start + n) & 0x7F;
        const SpriteEntry& sprite = PPU.Sprites[s];
        const int32_t size = sprite.Large ? sizes.Large : sizes.Small;
        // A sprite below the picture comes in again from above.
        const int32_t top = sprite.Y >= lines ? static_cast<int32_t>(sprite.Y) - 256 : sprite.Y;
        if (sprite.X < 256 && sprite.X > -size && top < lines && top > -size) {
            dc.SpriteOrder[listed++] = s;
            dc.SpriteHeight[s] = static_cast<uint32_t>(size);
            dc.SpriteTop[s] = top;
        }
    }
    dc.SpriteOrder[listed] = -1;
    ListStart = start;
    ListLines = lines;
    Render.SpriteListDirty = 0;
}

void KorDrawSprites(int onMain, uint8_t depthBase)
{
    DrawContextRecord& dc = DrawContext;
    if (ListStart != (PPU.SpriteStart & 0x7F) || ListLines != PPU.VisibleLines) KorBuildSpriteList();
    SetSpriteLayerContext();
    dc.DepthTest = static_cast<uint8_t>(depthBase + SPRITE_TEST_DEPTH);
    const int32_t firstLine = static_cast<int32_t>(dc.FirstLine),
                  lastLine = static_cast<int32_t>(dc.LastLine);
    const int32_t linePixels = static_cast<int32_t>(dc.LinePixels);
    const ClipSpans& spans = *dc.ActiveSpans;

    // On the main screen with colour math on sprites, palettes 0-3 are drawn without it.
    const bool choosePerSprite = onMain && (dc.MathSelect & 0x10);
    const PlotterSet passPlotters = Plotters;
    const PlotterSet& mathPlotters = PlotterSets[KorMathPlotterKind()];
    const PlotterSet& plainPlotters = PlotterSets[PLOT_PLAIN];

    for (const int32_t* entry = dc.SpriteOrder; *entry >= 0; entry++) {
        const int s = *entry;
        const SpriteEntry& sprite = PPU.Sprites[s];
        const int32_t top = dc.SpriteTop[s];
        const int32_t size = static_cast<int32_t>(dc.SpriteHeight[s]);
        if (top + size <= firstLine || top > lastLine) continue;

        if (choosePerSprite) {
            Plotters =
                (dc.PseudoHires || sprite.Palette >= FIRST_MATH_PALETTE) ? mathPlotters : plainPlotters;
        }
        const int32_t tilesAcross = size >> 3;
        uint32_t base = (sprite.Tile & 0x1FF) | static_cast<uint32_t>(sprite.Palette & 7) << 10;
        int32_t step = 1;
        if (sprite.FlipH) {
            base = (base + static_cast<uint32_t>(tilesAcross - 1)) | 0x4000;
            step = -1;
        }
        if (sprite.FlipV) base |= 0x8000;
        dc.DepthStore = static_cast<uint8_t>(depthBase + SPRITE_BASE_DEPTH + 4 * (sprite.Pri & 3));

        const int32_t spriteX = sprite.X;
        ForEachSpan(spans, AREA_SPRITES, [&](uint32_t spanLeft, uint32_t spanRight) {
            const int32_t left = static_cast<int32_t>(spanLeft), right = static_cast<int32_t>(spanRight);
            if (left >= spriteX + size || spriteX >= right) return;
            for (int32_t rowIndex = 0; rowIndex < tilesAcross; rowIndex++) {
                const int32_t line = top + 8 * rowIndex;
                if (line + 7 < firstLine || line > lastLine) continue;
                const int32_t firstRow = std::max(firstLine - line, 0);
                const int32_t endRow = std::min(lastLine - line, 7) + 1;
                const int32_t tileRow = sprite.FlipV ? tilesAcross - 1 - rowIndex : rowIndex;
                DrawTileRow(base + 16u * static_cast<uint32_t>(tileRow), step, spriteX, tilesAcross,
                            (line + firstRow) * linePixels, static_cast<uint32_t>(firstRow),
                            static_cast<uint32_t>(endRow - firstRow), left, right);
            }
        });
    }
    if (choosePerSprite) Plotters = passPlotters;
}
