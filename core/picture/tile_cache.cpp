// Tile conversion: VRAM stores each 8x8 tile as interleaved bit planes (planes 0/1 in 16 bytes, 2/3
// in the next 16, 4/5 and 6/7 after that for 8 bits per pixel). Each tile is converted once to one
// byte per pixel and kept until a VRAM write marks it stale.
#include "core/picture/tile_cache.h"

#include <cstdlib>
#include <cstring>

#include "core/memory/memory_map.h"

LayerContextRecord LayerContext;
TileCacheRecord TileCaches;
uint16_t DirectColourTable[8][256];

namespace {
// [plane][4-bit plane nibble]: four pixel bytes, leftmost pixel in the lowest byte, each holding
// 1 << plane where the nibble's bit is set.
uint32_t PlaneNibblePixels[8][16];
} // namespace

int KorAllocTileCaches()
{
    // A few spare bytes after each buffer, as the memory buffers have.
    constexpr size_t SLACK_BYTES = 16;
    bool ok = true;
    for (int depth = 0; depth < TILE_DEPTHS; depth++) {
        TileCaches.Tiles[depth] =
            static_cast<uint8_t*>(std::calloc(TILE_CACHE_BYTES[depth] + SLACK_BYTES, 1));
        TileCaches.Valid[depth] = static_cast<uint8_t*>(std::calloc(TILE_FLAG_BYTES[depth] + SLACK_BYTES, 1));
        ok = ok && TileCaches.Tiles[depth] && TileCaches.Valid[depth];
    }
    if (!ok) KorFreeTileCaches();
    return ok ? 1 : 0;
}

void KorFreeTileCaches()
{
    for (int depth = 0; depth < TILE_DEPTHS; depth++) {
        std::free(TileCaches.Tiles[depth]);
        std::free(TileCaches.Valid[depth]);
        TileCaches.Tiles[depth] = TileCaches.Valid[depth] = nullptr;
    }
}

void KorBuildTileTables()
{
    for (int plane = 0; plane < 8; plane++) {
        for (uint32_t nibble = 0; nibble < 16; nibble++) {
            uint32_t pixels = 0;
            for (int pixel = 0; pixel < 4; pixel++) {
                if (nibble & (8 >> pixel)) pixels |= (1u << plane) << (8 * pixel);
            }
            PlaneNibblePixels[plane][nibble] = pixels;
        }
    }
}

uint8_t KorUnpackTile(uint8_t* destination, uint32_t vramAddress)
{
    const uint8_t* vram = MemoryMap.VideoRam;
    const int planes = static_cast<int>(LayerContext.BitsPerPixel);
    uint32_t anyPixel = 0;
    for (int row = 0; row < 8; row++) {
        uint32_t left = 0, right = 0;
        for (int plane = 0; plane < planes; plane++) {
            // Planes come in pairs: 2n and 2n + 1 share 16 bytes, one byte of each per row.
            const uint32_t address = (vramAddress + (plane >> 1) * 16 + row * 2 + (plane & 1)) & 0xFFFF;
            const uint8_t bits = vram[address];
            left |= PlaneNibblePixels[plane][bits >> 4];
            right |= PlaneNibblePixels[plane][bits & 15];
        }
        std::memcpy(destination + row * 8, &left, 4);
        std::memcpy(destination + row * 8 + 4, &right, 4);
        anyPixel |= left | right;
    }
    return anyPixel ? TILE_CONVERTED : TILE_BLANK;
}

void KorMakeDirectColourTable()
{
    for (uint32_t palette = 0; palette < 8; palette++) {
        for (uint32_t colour = 0; colour < 256; colour++) {
            const uint32_t red = ((colour & 7) << 2) | ((palette & 1) << 1);
            const uint32_t green = (((colour >> 3) & 7) << 2) | (palette & 2);
            const uint32_t blue = ((colour >> 6) << 3) | (palette & 4);
            DirectColourTable[palette][colour] = static_cast<uint16_t>(red << 11 | green << 6 | blue);
        }
    }
    Render.DirectColourDirty = 0;
}
