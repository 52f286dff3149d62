// Mode 7: one 1024x1024 plane of 128x128 tiles, 8 bits per pixel, rotated and scaled per scan line
// by the matrix (A B / C D) about the centre (X, Y). VRAM holds the tile map in the even bytes of
// the first 16K words and the pixels in the odd bytes (64 bytes a tile). The plane is drawn pixel by
// pixel straight from VRAM: the tile cache does not apply. Outside the plane the picture repeats
// (mode 0), stays transparent (1, 2) or shows tile 0 at the same place within a tile as the plane
// coordinates (3), so the filler turns and zooms with the plane. With $2133 bit 6 the pixels' top bit
// is a priority and the layer is BG2. Each line starts from the sum of matrix products whose low 6
// bits the chip drops, as it does; only the per-pixel steps keep full precision.
//
// Simplifications: scroll and centre differences are reduced with % 1023 where the plane repeats;
// a vertically flipped picture reads line 261 - L; a pixel of value $80 with $2133 bit 6 is drawn
// (colour 0) rather than transparent.
#include "core/picture/mode7.h"

#include "core/memory/memory_map.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/ppu.h"
#include "core/picture/renderer_context.h"
#include "core/picture/tile_cache.h"
#include "core/settings.h"

namespace {

constexpr int32_t PLANE_MASK = 1023;
constexpr int32_t FLIPPED_LINE_BASE = 261;

// Scroll and centre registers are 13-bit signed numbers.
inline int32_t Signed13(int32_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << 19) >> 19;
}

// A matrix entry times a whole-pixel distance, low 6 bits cleared (floor to a multiple of 64).
inline int32_t TruncatedProduct(int32_t entry, int32_t distance) { return (entry * distance) & ~63; }

// How a coordinate outside the plane is treated.
enum OutsideKind { OUTSIDE_REPEAT, OUTSIDE_CLEAR, OUTSIDE_CLEAR_WRAP_2048, OUTSIDE_TILE0 };

// Colour-math operators of the five members: the pixel for colour P at sub-screen depth s.
enum Mode7Op { OP_PLAIN, OP_ADD, OP_ADD_HALF, OP_SUB, OP_SUB_HALF };

template <Mode7Op Op>
inline uint16_t Combine(uint16_t colour, uint8_t subDepth, uint16_t subPixel, uint32_t fixed)
{
    if constexpr (Op == OP_PLAIN) {
        return colour;
    } else {
        if (subDepth == DEPTH_BACKDROP) return colour;
        if constexpr (Op == OP_ADD || Op == OP_ADD_HALF) {
            if (subDepth == DEPTH_FIXED_COLOUR) return ColourAdd(colour, fixed);
            return Op == OP_ADD ? ColourAdd(colour, subPixel) : ColourHalfAdd(colour, subPixel);
        } else {
            if (subDepth == DEPTH_FIXED_COLOUR) return ColourSub(colour, fixed);
            return Op == OP_SUB ? ColourSub(colour, subPixel) : ColourHalfSub(colour, subPixel);
        }
    }
}

// The colour index at plane coordinates (x, y), 0 where nothing is drawn.
template <OutsideKind Outside> inline uint8_t PlanePixel(const uint8_t* vram, int32_t x, int32_t y)
{
    if constexpr (Outside == OUTSIDE_REPEAT) {
        x &= PLANE_MASK;
        y &= PLANE_MASK;
    } else {
        if constexpr (Outside == OUTSIDE_CLEAR_WRAP_2048) {
            x &= 2047;
            y &= 2047;
        }
        if ((x | y) & ~PLANE_MASK) {
            // Tile 0's pixel at the same place within an 8x8 tile.
            if constexpr (Outside == OUTSIDE_TILE0) return vram[(y & 7) * 16 + (x & 7) * 2 + 1];
            return 0;
        }
    }
    const uint32_t tile = vram[(y & ~7) * 32 + ((x >> 2) & ~1)];
    return vram[tile * 128 + (y & 7) * 16 + (x & 7) * 2 + 1];
}

template <Mode7Op Op, OutsideKind Outside> void DrawPlane(uint16_t* target, int area)
{
    const DrawContextRecord& dc = DrawContext;
    const uint8_t* vram = MemoryMap.VideoRam;
    const uint16_t* colours = Render.Colour16;
    if (dc.MathControl & 1) {
        if (Render.DirectColourDirty) KorMakeDirectColourTable();
        colours = DirectColourTable[0];
    }
    const uint8_t colourMask = dc.Mode7ColourMask;
    const uint8_t priorityBit = dc.Mode7PriorityBit;
    const uint8_t depths[2] = {dc.Mode7Depth[0], dc.Mode7Depth[1]};
    const uint32_t fixed = dc.FixedPixel;
    const bool flipX = PPU.Mode7FlipX, flipY = PPU.Mode7FlipY;
    const bool repeat = Outside == OUTSIDE_REPEAT;

    for (uint32_t line = dc.FirstLine; line <= dc.LastLine; line++) {
        const CapturedMatrix& m = LineMatrix[line];
        const int32_t v = Signed13(LineState[line].Layer[0].ScrollYPlusOne - 1);
        const int32_t h = Signed13(LineState[line].Layer[0].ScrollX);
        const int32_t cx = Signed13(m.X), cy = Signed13(m.Y);

        // The chip counts visible lines from 1.
        const int32_t screenY =
            (flipY ? FLIPPED_LINE_BASE - static_cast<int32_t>(line) : static_cast<int32_t>(line)) + 1;
        const int32_t scrollY = repeat ? (v - cy) % PLANE_MASK : v - cy;
        const int32_t scrollX = repeat ? (h - cx) % PLANE_MASK : h - cx;
        const int32_t bb = TruncatedProduct(m.B, screenY) + TruncatedProduct(m.B, scrollY) + (cx << 8);
        const int32_t dd = TruncatedProduct(m.D, screenY) + TruncatedProduct(m.D, scrollY) + (cy << 8);
        const int32_t aScroll = TruncatedProduct(m.A, scrollX), cScroll = TruncatedProduct(m.C, scrollX);

        uint16_t* pixels = target + line * FRAME_WIDTH;
        uint8_t* depthLine = dc.TargetDepth + line * FRAME_WIDTH;
        const uint16_t* subPixels = dc.SubPixels + line * FRAME_WIDTH;
        const uint8_t* subDepths = dc.SubDepth + line * FRAME_WIDTH;

        ForEachSpan(*dc.ActiveSpans, area, [&](uint32_t left, uint32_t right) {
            // A flipped span reads its source columns from the right end backwards.
            const int32_t firstSource = flipX ? static_cast<int32_t>(right) - 1 : static_cast<int32_t>(left);
            const int32_t aa = flipX ? -m.A : m.A, cc = flipX ? -m.C : m.C;
            // Plane coordinates in 1/256 pixels.
            int32_t planeX = m.A * firstSource + aScroll + bb, planeY = m.C * firstSource + cScroll + dd;
            for (uint32_t x = left; x < right; x++, planeX += aa, planeY += cc) {
                const uint8_t index = PlanePixel<Outside>(vram, planeX >> 8, planeY >> 8);
                if (!index) continue;
                const uint8_t depth = depths[(index & priorityBit) >> 7];
                if (depthLine[x] >= depth) continue;
                pixels[x] = Combine<Op>(colours[index & colourMask], subDepths[x], subPixels[x], fixed);
                depthLine[x] = depth;
            }
        });
    }
}

template <Mode7Op Op> void DrawMode7With(uint16_t* target, int area)
{
    switch (PPU.Mode7Outside & 3) {
    case 0: DrawPlane<Op, OUTSIDE_REPEAT>(target, area); break;
    case 3: DrawPlane<Op, OUTSIDE_TILE0>(target, area); break;
    case 2:
        if (EmuSettings.Mode7WrapFix) {
            DrawPlane<Op, OUTSIDE_CLEAR_WRAP_2048>(target, area);
            break;
        }
        [[fallthrough]];
    default: DrawPlane<Op, OUTSIDE_CLEAR>(target, area); break;
    }
}

} // namespace

void KorDrawMode7(uint16_t* target, int area) { DrawMode7With<OP_PLAIN>(target, area); }
void KorDrawMode7Add(uint16_t* target, int area) { DrawMode7With<OP_ADD>(target, area); }
void KorDrawMode7AddHalf(uint16_t* target, int area) { DrawMode7With<OP_ADD_HALF>(target, area); }
void KorDrawMode7Sub(uint16_t* target, int area) { DrawMode7With<OP_SUB>(target, area); }
void KorDrawMode7SubHalf(uint16_t* target, int area) { DrawMode7With<OP_SUB_HALF>(target, area); }
