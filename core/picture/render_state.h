// The renderer's private state. Never saved. The picture registers, the controller ports and the
// tile cache reach the fields below; the renderer owns the rest of the record.
#pragma once
#include <cstdint>

#include "core/picture/ppu_state.h"

// Visible horizontal spans per window area (BG1-BG4, sprites, colour window), the same on every line.
// SpanCount 0 means the whole line [0, 256); a span with SpanRight <= SpanLeft is empty.
constexpr int MAX_SPANS = 6;
struct ClipSpans {
    uint32_t SpanCount[AREA_COUNT];
    uint32_t SpanLeft[MAX_SPANS][AREA_COUNT];
    uint32_t SpanRight[MAX_SPANS][AREA_COUNT];
};

struct RenderState {
    // Set by the picture registers, cleared by the renderer once it has acted on them.
    uint32_t PaletteDirty;
    uint32_t SpriteListDirty;
    uint32_t DrawThisFrame; // set by the shell's frame-skip decision before each frame
    uint32_t DirectColourDirty;
    // Frame-rate sample: frames emulated and drawn since the last one, drawn frames of the last second.
    uint32_t FramesEmulated;
    uint32_t FramesDrawn;
    uint32_t FramesDrawnShown;
    uint32_t FramesSkipped; // kept by the shell
    // The tile caches themselves are the TileCaches buffers of tile_cache.h.
    uint32_t VramPrefetchWord; // the VRAM word (remapped) of the read-ahead register
    uint32_t InterlaceLatched;
    uint32_t OutputHeight, OutputWidth;
    // Brightness-scaled 5-bit components of each palette entry, and the entry as an output pixel:
    // the row of ByLevel for MasterLevel, so that a brightness change only moves these pointers.
    const uint8_t* LevelRow;
    const uint8_t* RedOf;
    const uint8_t* GreenOf;
    const uint8_t* BlueOf;
    uint16_t* Colour16;
    // Scan lines drawn and scan lines the CPU has passed; a flush is needed exactly when they differ.
    uint32_t LinesDone;
    uint32_t LineReached;
    ClipSpans Spans[2]; // main screen, sub screen
    // Set when HDMA starts at the frame wrap, cleared at the frame end.
    uint32_t HdmaStarted;
    // Controllers: which device answers on the ports, and the five button words.
    uint32_t ControllerMode;
    uint32_t PadWords[5];
    // Every palette entry at each of the 16 brightness levels, kept current by the palette writes.
    struct LevelColours {
        uint8_t Red[256], Green[256], Blue[256];
        uint16_t Colour16[256];
    } ByLevel[16];
};

extern RenderState Render;
