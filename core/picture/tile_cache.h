// Converted tiles at 2, 4 and 8 bits per pixel, one byte per pixel, with a valid flag per tile.
// Allocated with the memory buffers; video RAM writes clear the flags of the tiles they touch.
#pragma once
#include <cstdint>

constexpr int TILE_DEPTHS = 3; // 2, 4 and 8 bits per pixel
constexpr uint32_t TILE_CACHE_BYTES[TILE_DEPTHS] = {0x80000, 0x40000, 0x20000};
constexpr uint32_t TILE_FLAG_BYTES[TILE_DEPTHS] = {0x1000, 0x800, 0x400};

extern uint8_t* TileCache[TILE_DEPTHS];
extern uint8_t* TileValid[TILE_DEPTHS];
