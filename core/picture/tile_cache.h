// Converted tiles at 2, 4 and 8 bits per pixel, one byte per pixel, with a valid flag per tile.
// Allocated with the memory buffers; video RAM writes clear the flags of the tiles they touch.
#pragma once
#include <cstdint>

#include "core/picture/render_state.h"

constexpr int TILE_DEPTHS = 3; // 2, 4 and 8 bits per pixel
constexpr uint32_t TILE_CACHE_BYTES[TILE_DEPTHS] = {0x80000, 0x40000, 0x20000};
constexpr uint32_t TILE_FLAG_BYTES[TILE_DEPTHS] = {0x1000, 0x800, 0x400};

// The buffers by depth (allocated with the memory buffers).
struct TileCacheRecord {
    uint8_t* Tiles[TILE_DEPTHS]; // converted tiles
    uint8_t* Valid[TILE_DEPTHS]; // a TILE_* value per tile
};
extern TileCacheRecord TileCaches;
// At start-up and shut-down, beside the memory buffers (KorStartCore). Alloc returns 0, with
// nothing held, when memory is short.
int KorAllocTileCaches();
void KorFreeTileCaches();

// Cache index by depth.
enum TileDepth { TILES_2BPP = 0, TILES_4BPP = 1, TILES_8BPP = 2 };

// Values of TileCacheRecord::Valid.
enum : uint8_t { TILE_STALE = 0, TILE_CONVERTED = 1, TILE_BLANK = 2 };

// A converted tile: 64 bytes, row-major, each byte a colour index within the tile's palette.
constexpr uint32_t CONVERTED_TILE_BYTES = 64;

// What the plotters need to find and colour the tiles of the current layer pass.
struct LayerContextRecord {
    uint32_t TileDim;        // 8 or 16
    uint32_t BitsPerPixel;   // 2, 4 or 8
    uint32_t TileBytesShift; // log2 of the VRAM bytes per tile
    uint32_t CharBase;       // VRAM byte address of tile 0
    uint32_t CharGap;        // added for tiles 256-511 (sprites only)
    uint32_t PaletteStart;   // added to every palette index
    uint32_t PaletteShift;   // palette number to first palette index
    uint32_t PaletteMask;    // palette-number mask
    uint8_t* Tiles;
    uint8_t* TileFlags;
    uint32_t DirectColour; // colours come from the direct-colour table
};

extern LayerContextRecord LayerContext;

// Direct colour: [palette bits][colour index] as output pixels, without master brightness.
extern uint16_t DirectColourTable[8][256];

// Builds the bit-plane conversion tables; called by KorInitGraphics.
void KorBuildTileTables();
// Converts the tile at VRAM byte address `vramAddress` with LayerContext.BitsPerPixel into 64 bytes
// at `destination`; returns TILE_CONVERTED or TILE_BLANK.
uint8_t KorUnpackTile(uint8_t* destination, uint32_t vramAddress);
void KorMakeDirectColourTable();

// The converted pixels of a tile word of the current layer pass (converting it on first use), or
// nullptr when the tile is blank.
inline const uint8_t* KorCachedTile(uint32_t tileWord)
{
    const LayerContextRecord& lc = LayerContext;
    uint32_t address = lc.CharBase + ((tileWord & 0x3FF) << lc.TileBytesShift);
    if ((tileWord & 0x1FF) >= 256) address += lc.CharGap;
    address &= 0xFFFF;
    const uint32_t index = address >> lc.TileBytesShift;
    uint8_t* pixels = lc.Tiles + index * CONVERTED_TILE_BYTES;
    uint8_t state = lc.TileFlags[index];
    if (state == TILE_STALE) state = lc.TileFlags[index] = KorUnpackTile(pixels, address);
    return state == TILE_BLANK ? nullptr : pixels;
}

// The colours of a tile word: colour index c of the tile is palette[c].
inline const uint16_t* KorTilePalette(uint32_t tileWord)
{
    const LayerContextRecord& lc = LayerContext;
    if (lc.DirectColour) {
        if (Render.DirectColourDirty) KorMakeDirectColourTable();
        // The palette bits give the low bit of each component.
        return DirectColourTable[(tileWord >> 10) & 7];
    }
    return Render.Colour16 + (((tileWord >> 10) & lc.PaletteMask) << lc.PaletteShift) + lc.PaletteStart;
}
