// The per-flush drawing context shared by the renderer, the plotters and the layer drawers, the scroll
// and Mode 7 values captured per scan line, and the colour-math operators on output pixels.
#pragma once
#include <cstdint>

#include "core/picture/render_state.h"

// Per-line depth values: 0 is the backdrop; in the sub screen 1 marks "colour math uses the fixed
// colour here". The main screen draws 32 higher while colour math is active.
constexpr uint8_t DEPTH_BACKDROP = 0;
constexpr uint8_t DEPTH_FIXED_COLOUR = 1;
constexpr uint8_t DEPTH_MAIN_WITH_MATH = 32;

struct DrawContextRecord {
    uint16_t* MainPixels;
    uint16_t* SubPixels;
    uint8_t* MainDepth;
    uint8_t* SubDepth;
    uint16_t* AddTable;
    uint16_t* SubTable;
    uint16_t* HalfSubTable;
    uint32_t LinePixels;
    // Buffers of the pass being drawn.
    uint16_t* Target;
    uint8_t* TargetDepth;
    // A layer pixel lands where the depth buffer holds less than DepthTest and then stores DepthStore.
    uint8_t DepthTest, DepthStore;
    uint32_t FixedPixel;
    uint32_t FirstLine, LastLine;
    const ClipSpans* ActiveSpans;
    uint8_t Mode7ColourMask, Mode7PriorityBit, Mode7Depth[2];
    int32_t SpriteOrder[129]; // listed sprites in priority order, ended by -1
    uint32_t SpriteHeight[128];
    int32_t SpriteTop[128];
    // $212C, $212D, $2130, $2131 as taken at the start of the flush (pseudo hi-res may change them).
    uint8_t MainLayers, SubLayers, MathControl, MathSelect;
    uint32_t PseudoHires;
};

extern DrawContextRecord DrawContext;

// Scroll values captured at the end of each visible line; the vertical one already holds + 1.
struct LayerScroll {
    uint16_t ScrollYPlusOne;
    uint16_t ScrollX;
};
struct CapturedLine {
    LayerScroll Layer[4];
};
struct CapturedMatrix {
    int16_t A, B, C, D, X, Y;
};
constexpr int CAPTURED_LINES = 240;
extern CapturedLine LineState[CAPTURED_LINES];
extern CapturedMatrix LineMatrix[CAPTURED_LINES];

// Colour math on output pixels. L holds the low bit of each field, M every other bit; halving the
// masked operands first keeps each field's sum inside its own bits.
constexpr uint32_t FIELD_LOW_BITS = 0x0821;
constexpr uint32_t FIELD_HIGH_BITS = 0xF7DE;
// A guard bit above each field so that a per-field difference never borrows from its neighbour.
constexpr uint32_t FIELD_GUARD_BITS = 0x10820;

// Per-field sum, saturated.
inline uint16_t ColourAdd(uint32_t a, uint32_t b)
{
    const uint32_t half =
        ((a & FIELD_HIGH_BITS) >> 1) + ((b & FIELD_HIGH_BITS) >> 1) + (a & b & FIELD_LOW_BITS);
    return static_cast<uint16_t>(DrawContext.AddTable[half] | ((a ^ b) & FIELD_LOW_BITS));
}
// Per-field average.
inline uint16_t ColourHalfAdd(uint32_t a, uint32_t b)
{
    return static_cast<uint16_t>(((a & FIELD_HIGH_BITS) >> 1) + ((b & FIELD_HIGH_BITS) >> 1) +
                                 (a & b & FIELD_LOW_BITS));
}
// Per-field difference, floored; a field that comes out 0 reads 1 (the tables' rule).
inline uint16_t ColourSub(uint32_t a, uint32_t b)
{
    const uint32_t index = ((a | FIELD_GUARD_BITS) - (b & FIELD_HIGH_BITS)) >> 1;
    return static_cast<uint16_t>(DrawContext.SubTable[index] + (a & FIELD_LOW_BITS) - (b & FIELD_LOW_BITS));
}
// Per-field halved difference, floored at 0.
inline uint16_t ColourHalfSub(uint32_t a, uint32_t b)
{
    return DrawContext.HalfSubTable[((a | FIELD_GUARD_BITS) - (b & FIELD_HIGH_BITS)) >> 1];
}

// Calls draw(left, right) for each non-empty span of an area, or once for [0, 256) when the area
// is not restricted.
template <typename Draw> inline void ForEachSpan(const ClipSpans& spans, int area, Draw&& draw)
{
    const uint32_t count = spans.SpanCount[area];
    if (count == 0) {
        draw(0u, 256u);
        return;
    }
    for (uint32_t i = 0; i < count && i < MAX_SPANS; i++) {
        const uint32_t left = spans.SpanLeft[i][area], right = spans.SpanRight[i][area];
        if (right > left) draw(left, right);
    }
}

// The three colour-math tables (65536 entries each); KorAllocColourMath returns 0 when one cannot
// be allocated, leaving all three empty.
int KorAllocColourMath();
void KorFreeColourMath();
