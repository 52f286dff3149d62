// The lazily flushed scan-line renderer. The main loop captures each visible line's scroll values;
// nothing is drawn until a register the renderer reads is about to change (or the frame ends), and
// then every waiting line is drawn in one band, one pass per layer.
//
// Priorities come from per-pixel depth buffers instead of sorted layers: a layer pixel lands where
// the depth already there is below the layer's value. With colour math the sub screen is drawn
// first (depth base 0; depth 1 marks "use the fixed colour"), then the main screen 32 higher so the
// plotters can tell main-screen pixels from the backdrop; the backdrop gets its colour math last.
//
// Simplifications: windows are the same on every line of a band; the main screen outside its
// colour-window spans shows the sub screen (black where nothing was drawn) rather than "black
// combined with the sub screen"; interlace and true hi-res are not drawn.
#include "core/picture/renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/cartridge/game_fixes.h"
#include "core/memory/memory_map.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/frame_counter.h"
#include "core/picture/layers.h"
#include "core/picture/mode7.h"
#include "core/picture/plotters.h"
#include "core/picture/ppu.h"
#include "core/picture/renderer_context.h"
#include "core/picture/sprites.h"
#include "core/picture/tile_cache.h"
#include "core/picture/windows.h"
#include "core/platform.h"
#include "core/settings.h"

DrawContextRecord DrawContext;
CapturedLine LineState[CAPTURED_LINES];
CapturedMatrix LineMatrix[CAPTURED_LINES];

namespace {
struct BgDepth {
    uint8_t Low, High;
};
// Depths of background tiles without and with their priority bit, above the screen's base, by
// [mode][layer]; {0, 0}: the mode has no such layer. BG3's high tiles go to 17 with $2105 bit 3.
constexpr BgDepth BG_DEPTHS[7][4] = {
    /* 0 */ {{10, 14}, {9, 13}, {3, 6}, {2, 5}},
    /* 1 */ {{10, 14}, {9, 13}, {3, 6}, {0, 0}},
    /* 2 */ {{5, 13}, {2, 9}, {0, 0}, {0, 0}},
    /* 3 */ {{5, 13}, {2, 9}, {0, 0}, {0, 0}},
    /* 4 */ {{5, 13}, {2, 9}, {0, 0}, {0, 0}},
    /* 5 */ {{5, 13}, {2, 9}, {0, 0}, {0, 0}},
    /* 6 */ {{5, 13}, {0, 0}, {0, 0}, {0, 0}},
};
constexpr uint8_t BG3_ON_TOP_DEPTH = 17;
constexpr uint8_t MODE7_LOW_DEPTH = 5, MODE7_HIGH_DEPTH = 9;

constexpr uint8_t SPRITES_BIT = 0x10;

inline uint8_t ShadowByte(uint32_t address) { return MemoryMap.RegisterShadow[address]; }

inline uint16_t* PixelLine(uint16_t* buffer, uint32_t line) { return buffer + line * FRAME_WIDTH; }
inline uint8_t* DepthLine(uint8_t* buffer, uint32_t line) { return buffer + line * FRAME_WIDTH; }

void FillPixels(uint16_t* buffer, uint32_t first, uint32_t last, uint16_t value)
{
    std::fill(PixelLine(buffer, first), PixelLine(buffer, last + 1), value);
}
void FillDepths(uint8_t* buffer, uint32_t first, uint32_t last, uint8_t value)
{
    std::memset(DepthLine(buffer, first), value, (last + 1 - first) * FRAME_WIDTH);
}

bool HasColourWindowSpans(int screen) { return Render.Spans[screen].SpanCount[AREA_COLOUR] != 0; }

// Mode 7's one background (two with $2133 bit 6, the second being BG2 from the pixels' top bit).
void DrawMode7Pass(bool bg1Drawn, bool bg2Drawn, uint8_t depthBase, bool withMath)
{
    const bool extBg = ShadowByte(0x2133) & 0x40;
    if (!bg1Drawn && !(extBg && bg2Drawn)) return;
    DrawContextRecord& dc = DrawContext;
    dc.Mode7ColourMask = extBg ? 0x7F : 0xFF;
    dc.Mode7PriorityBit = extBg ? 0x80 : 0;
    dc.Mode7Depth[0] = static_cast<uint8_t>(depthBase + MODE7_LOW_DEPTH);
    dc.Mode7Depth[1] = static_cast<uint8_t>(depthBase + (extBg ? MODE7_HIGH_DEPTH : MODE7_LOW_DEPTH));
    const int area = extBg ? AREA_BG2 : AREA_BG1;
    if (!withMath) {
        KorDrawMode7(dc.Target, area);
    } else if (dc.MathSelect & 0x80) {
        (dc.MathSelect & 0x40) ? KorDrawMode7SubHalf(dc.Target, area) : KorDrawMode7Sub(dc.Target, area);
    } else {
        (dc.MathSelect & 0x40) ? KorDrawMode7AddHalf(dc.Target, area) : KorDrawMode7Add(dc.Target, area);
    }
}

uint8_t BgHighDepth(int mode, int layer)
{
    if (layer == 2 && mode <= 1 && PPU.Bg3OnTop) return BG3_ON_TOP_DEPTH;
    return BG_DEPTHS[mode][layer].High;
}

// One screen: sprites, then the backgrounds of the mode, each with the plotters its colour-math bit
// asks for (the sub screen and noMath passes always plain).
void KorDrawScreen(int isSub, int noMath, uint8_t depthBase)
{
    DrawContextRecord& dc = DrawContext;
    dc.Target = isSub ? dc.SubPixels : dc.MainPixels;
    dc.TargetDepth = isSub ? dc.SubDepth : dc.MainDepth;
    dc.ActiveSpans = &Render.Spans[isSub];
    uint8_t drawn = dc.MainLayers;
    if (isSub) drawn = ((dc.MathControl & 0x30) != 0x30 && (dc.MathControl & 2)) ? dc.SubLayers : 0;
    auto selectFor = [&](int bit) { KorSelectPlotters(isSub || noMath || !((dc.MathSelect >> bit) & 1)); };

    if (drawn & SPRITES_BIT) {
        selectFor(4);
        KorDrawSprites(!isSub && !noMath, depthBase);
    }
    const int mode = PPU.ScreenMode & 7;
    if (mode == 7) {
        DrawMode7Pass(drawn & 1, drawn & 2, depthBase, !isSub && !noMath && (dc.MathSelect & 1));
        return;
    }
    for (int layer = 0; layer < 4; layer++) {
        const BgDepth& depth = BG_DEPTHS[mode][layer];
        if (!depth.Low || !((drawn >> layer) & 1)) continue;
        selectFor(layer);
        KorDrawLayer(mode, layer, static_cast<uint8_t>(depthBase + depth.Low),
                     static_cast<uint8_t>(depthBase + BgHighDepth(mode, layer)));
    }
}

// Without colour math: a layer meant for either screen is drawn on the main screen, clipped by
// the windows of the screen it was meant for.
void DrawMainAlone()
{
    DrawContextRecord& dc = DrawContext;
    dc.Target = dc.MainPixels;
    dc.TargetDepth = dc.MainDepth;
    const uint8_t mainLayers = ShadowByte(0x212C), subLayers = ShadowByte(0x212D);
    const bool subWanted = dc.MathSelect & 0x3F;
    auto shown = [&](int bit) {
        return ((mainLayers >> bit) & 1) || (subWanted && ((subLayers >> bit) & 1));
    };
    auto useSpansOf = [&](int bit) { dc.ActiveSpans = &Render.Spans[((mainLayers >> bit) & 1) ? 0 : 1]; };

    if (shown(4)) {
        useSpansOf(4);
        KorDrawSprites(0, 0);
    }
    const int mode = PPU.ScreenMode & 7;
    if (mode == 7) {
        useSpansOf((ShadowByte(0x2133) & 0x40) ? 1 : 0);
        DrawMode7Pass(shown(0), shown(1), 0, false);
        return;
    }
    for (int layer = 0; layer < 4; layer++) {
        const BgDepth& depth = BG_DEPTHS[mode][layer];
        if (!depth.Low || !shown(layer)) continue;
        useSpansOf(layer);
        KorDrawLayer(mode, layer, depth.Low, BgHighDepth(mode, layer));
    }
}

// Calls pixel(x) for each x of [left, right) where the main screen shows the backdrop, testing
// eight depths at a time so that groups where every layer drew cost one test; a group that is all
// backdrop goes to wholeGroup(x) when one is given.
template <typename Pixel, typename Group = std::nullptr_t>
inline void ForEachBackdropPixel(const uint8_t* depths, uint32_t left, uint32_t right, Pixel pixel,
                                 Group wholeGroup = nullptr)
{
    static_assert(DEPTH_BACKDROP == 0, "the group test looks for zero bytes");
    uint32_t x = left;
    for (; x + 8 <= right; x += 8) {
        uint64_t group;
        std::memcpy(&group, depths + x, 8);
        if (!((group - 0x0101010101010101ull) & ~group & 0x8080808080808080ull)) continue;
        if constexpr (!std::is_same_v<Group, std::nullptr_t>) {
            if (group == 0) {
                wholeGroup(x);
                continue;
            }
        }
        for (uint32_t i = x; i < x + 8; i++)
            if (depths[i] == DEPTH_BACKDROP) pixel(i);
    }
    for (; x < right; x++)
        if (depths[x] == DEPTH_BACKDROP) pixel(x);
}

// Colour math on the backdrop of the main screen, where no layer drew, inside the main screen's
// colour-window spans. op(s, S) gives the pixel from the sub depth s and sub pixel S.
template <typename Op> void BackdropPass(uint32_t first, uint32_t last, Op op)
{
    const DrawContextRecord& dc = DrawContext;
    for (uint32_t line = first; line <= last; line++) {
        uint16_t* pixels = PixelLine(dc.MainPixels, line);
        const uint8_t* depths = DepthLine(dc.MainDepth, line);
        const uint16_t* subPixels = PixelLine(dc.SubPixels, line);
        const uint8_t* subDepths = DepthLine(dc.SubDepth, line);
        ForEachSpan(Render.Spans[0], AREA_COLOUR, [&](uint32_t left, uint32_t right) {
            ForEachBackdropPixel(depths, left, right,
                                 [&](uint32_t x) { pixels[x] = op(subDepths[x], subPixels[x]); });
        });
    }
}

// The same when every backdrop pixel gets one colour (the sub screen is the fixed colour throughout).
void BackdropFill(uint32_t first, uint32_t last, uint16_t colour)
{
    const DrawContextRecord& dc = DrawContext;
    for (uint32_t line = first; line <= last; line++) {
        uint16_t* pixels = PixelLine(dc.MainPixels, line);
        const uint8_t* depths = DepthLine(dc.MainDepth, line);
        ForEachSpan(Render.Spans[0], AREA_COLOUR, [&](uint32_t left, uint32_t right) {
            ForEachBackdropPixel(
                depths, left, right, [&](uint32_t x) { pixels[x] = colour; },
                [&](uint32_t x) { std::fill(pixels + x, pixels + x + 8, colour); });
        });
    }
}

void BackdropWithMath(uint32_t first, uint32_t last, bool subIsFixedColour)
{
    const DrawContextRecord& dc = DrawContext;
    const uint16_t backdrop = Render.Colour16[0];
    const uint16_t fixed = static_cast<uint16_t>(dc.FixedPixel);
    const uint8_t select = dc.MathSelect;
    if (!(select & 0x20)) {
        BackdropFill(first, last, backdrop);
        return;
    }
    if (subIsFixedColour) {
        // Every sub depth is DEPTH_FIXED_COLOUR: one result for the whole pass.
        if (select & 0x80) {
            BackdropFill(first, last, ColourSub(backdrop, fixed));
        } else if (backdrop != 0 || (select & 0x40)) {
            BackdropFill(first, last, ColourAdd(backdrop, fixed));
        } else if (!HasColourWindowSpans(0)) {
            BackdropFill(first, last, fixed); // adding to black
        }
        return;
    }
    // The half forms apply against the sub screen only; against the fixed colour the full one.
    auto pick = [=](uint8_t s, uint16_t withFixed, auto withSub) -> uint16_t {
        if (s == DEPTH_BACKDROP) return backdrop;
        return s == DEPTH_FIXED_COLOUR ? withFixed : withSub();
    };
    if (select & 0x80) {
        const uint16_t minusFixed = ColourSub(backdrop, fixed);
        if (select & 0x40) {
            BackdropPass(first, last, [=](uint8_t s, uint16_t sub) {
                return pick(s, minusFixed, [&] { return ColourHalfSub(backdrop, sub); });
            });
        } else {
            BackdropPass(first, last, [=](uint8_t s, uint16_t sub) {
                return pick(s, minusFixed, [&] { return ColourSub(backdrop, sub); });
            });
        }
        return;
    }
    const uint16_t plusFixed = ColourAdd(backdrop, fixed);
    if (select & 0x40) {
        BackdropPass(first, last, [=](uint8_t s, uint16_t sub) {
            return pick(s, plusFixed, [&] { return ColourHalfAdd(backdrop, sub); });
        });
    } else if (backdrop != 0) {
        BackdropPass(first, last, [=](uint8_t s, uint16_t sub) {
            return pick(s, plusFixed, [&] { return ColourAdd(backdrop, sub); });
        });
    } else if (!HasColourWindowSpans(0)) {
        // Adding to black: the fixed colour or the sub screen as they are.
        BackdropPass(first, last, [=](uint8_t s, uint16_t sub) -> uint16_t {
            return s == DEPTH_BACKDROP ? 0 : (s == DEPTH_FIXED_COLOUR ? fixed : sub);
        });
    }
    // Adding to black with main colour-window spans: the copied sub screen is already the result.
}

bool ColourMathActive()
{
    const DrawContextRecord& dc = DrawContext;
    const uint32_t colourWindow = (dc.MathControl >> 4) & 3;
    return !PPU.ForceBlank && (dc.MathSelect & 0x3F) && colourWindow != 3 &&
           !(colourWindow == 1 && !HasColourWindowSpans(1));
}

void DrawWithMath(uint32_t first, uint32_t last)
{
    DrawContextRecord& dc = DrawContext;
    dc.FixedPixel = static_cast<uint32_t>(Render.LevelRow[PPU.FixedRed & 31] << 11 |
                                          Render.LevelRow[PPU.FixedGreen & 31] << 6 |
                                          Render.LevelRow[PPU.FixedBlue & 31]);
    const uint16_t fixed = static_cast<uint16_t>(dc.FixedPixel);
    const bool mainSpans = HasColourWindowSpans(0), subSpans = HasColourWindowSpans(1);

    // Where colour math applies the sub depth starts at 1 (fixed colour), elsewhere at 0.
    FillDepths(dc.MainDepth, first, last, DEPTH_BACKDROP);
    if (subSpans) {
        FillDepths(dc.SubDepth, first, last, DEPTH_BACKDROP);
        if (mainSpans) FillPixels(dc.SubPixels, first, last, 0);
        for (uint32_t line = first; line <= last; line++) {
            ForEachSpan(Render.Spans[1], AREA_COLOUR, [&](uint32_t left, uint32_t right) {
                std::memset(DepthLine(dc.SubDepth, line) + left, DEPTH_FIXED_COLOUR, right - left);
                if (mainSpans)
                    std::fill(PixelLine(dc.SubPixels, line) + left, PixelLine(dc.SubPixels, line) + right,
                              fixed);
            });
        }
    } else {
        FillDepths(dc.SubDepth, first, last, DEPTH_FIXED_COLOUR);
        if (mainSpans) FillPixels(dc.SubPixels, first, last, fixed);
    }

    const bool subDrawn = (dc.MathControl & 2) && (dc.MathControl & 0x30) != 0x30 && (dc.SubLayers & 0x1F);
    if (subDrawn) KorDrawScreen(1, 1, 0);

    if (mainSpans) {
        // The main screen shows the sub screen where it does not keep its own colours. Whole
        // lines are copied: outside the sub screen's colour-window spans the sub screen is black.
        if (GameFixes.BlackUnderMainScreen) {
            FillPixels(dc.MainPixels, first, last, 0);
        } else {
            std::memcpy(PixelLine(dc.MainPixels, first), PixelLine(dc.SubPixels, first),
                        (last + 1 - first) * FRAME_WIDTH * sizeof(uint16_t));
        }
    }

    KorDrawScreen(0, 0, DEPTH_MAIN_WITH_MATH);
    BackdropWithMath(first, last, !subDrawn && !subSpans);
}

void DrawWithoutMath(uint32_t first, uint32_t last)
{
    DrawContextRecord& dc = DrawContext;
    const uint16_t backdrop = PPU.ForceBlank ? 0 : Render.Colour16[0];
    if (HasColourWindowSpans(0)) {
        FillPixels(dc.MainPixels, first, last, 0);
        for (uint32_t line = first; line <= last; line++) {
            ForEachSpan(Render.Spans[0], AREA_COLOUR, [&](uint32_t left, uint32_t right) {
                std::fill(PixelLine(dc.MainPixels, line) + left, PixelLine(dc.MainPixels, line) + right,
                          backdrop);
            });
        }
    } else {
        FillPixels(dc.MainPixels, first, last, backdrop);
    }
    if (PPU.ForceBlank) return;
    FillDepths(dc.MainDepth, first, last, DEPTH_BACKDROP);
    KorDrawScreen(0, 1, 0);
}

void DrawTransparencyOff(uint32_t first, uint32_t last)
{
    DrawContextRecord& dc = DrawContext;
    if (PPU.ForceBlank) {
        FillPixels(dc.MainPixels, first, last, 0);
        return;
    }
    KorSelectPlotters(1);
    FillPixels(dc.MainPixels, first, last, Render.Colour16[0]);
    FillDepths(dc.MainDepth, first, last, DEPTH_BACKDROP);
    DrawMainAlone();
}
} // namespace

int KorInitGraphics()
{
    DrawContextRecord& dc = DrawContext;
    KorBuildTileTables();
    dc.MainPixels = FrameBuffer;
    dc.SubPixels = SubScreenBuffer;
    dc.MainDepth = MainDepthBuffer;
    dc.SubDepth = SubDepthBuffer;
    dc.LinePixels = FRAME_WIDTH;
    dc.ActiveSpans = &Render.Spans[0];
    dc.Target = dc.MainPixels;
    dc.TargetDepth = dc.MainDepth;
    dc.SpriteOrder[0] = -1;
    PPU.LayerHide = 0;
    Render.SpriteListDirty = 1;
    Render.DirectColourDirty = 1;
    KorSelectPlotters(1);
    KorRebuildColours();
    return KorAllocColourMath();
}

void KorStartFrame()
{
    if (Render.DrawThisFrame) {
        Render.FramesDrawn++;
        Render.LinesDone = Render.LineReached = 0;
        Render.InterlaceLatched = ShadowByte(0x2133) & 1;
        Render.OutputWidth = FRAME_WIDTH;
        Render.OutputHeight = PPU.VisibleLines;
        PPU.WindowsDirty = 1;
    }
    Render.FramesEmulated++;
    const uint32_t framesPerSecond = MemoryMap.FramesPerSecond > 0 ? MemoryMap.FramesPerSecond : 60;
    if (Render.FramesEmulated >= framesPerSecond) {
        Render.FramesDrawnShown = Render.FramesDrawn;
        Render.FramesDrawn = 0;
        Render.FramesEmulated = 0;
    }
}

void KorCaptureLine(int line)
{
    if (!Render.DrawThisFrame || line < 0 || line >= CAPTURED_LINES) return;
    CapturedLine& captured = LineState[line];
    const bool mode7 = (PPU.ScreenMode & 7) == 7;
    const int layers = mode7 ? 2 : 4;
    for (int layer = 0; layer < layers; layer++) {
        captured.Layer[layer].ScrollYPlusOne = static_cast<uint16_t>(PPU.Layers[layer].ScrollY + 1);
        captured.Layer[layer].ScrollX = PPU.Layers[layer].ScrollX;
    }
    if (mode7) {
        LineMatrix[line] = {PPU.Mode7A, PPU.Mode7B, PPU.Mode7C, PPU.Mode7D, PPU.Mode7X, PPU.Mode7Y};
    }
    Render.LineReached = static_cast<uint32_t>(line + 1);
}

void KorFlushScanlines()
{
    DrawContextRecord& dc = DrawContext;
    dc.MathSelect = ShadowByte(0x2131);
    dc.MainLayers = ShadowByte(0x212C);
    dc.SubLayers = ShadowByte(0x212D);
    dc.MathControl = ShadowByte(0x2130);
    dc.PseudoHires =
        (ShadowByte(0x2133) & 0x08) && ((dc.MainLayers ^ dc.SubLayers) & 0x0F) && !(dc.MathSelect & 0x3F);

    if (Render.SpriteListDirty) KorBuildSpriteList();
    if (PPU.WindowsDirty) {
        KorComputeSpans();
        PPU.WindowsDirty = 0;
    }

    const uint32_t visible = std::min<uint32_t>(PPU.VisibleLines, FRAME_MAX_LINES);
    const uint32_t first = Render.LinesDone;
    const uint32_t reached = std::min<uint32_t>(Render.LineReached, visible);
    Render.LinesDone = Render.LineReached;
    if (reached == 0 || first >= reached) return;
    const uint32_t last = reached - 1;
    dc.FirstLine = first;
    dc.LastLine = last;

    if (!EmuSettings.Transparency) {
        DrawTransparencyOff(first, last);
        return;
    }
    if (dc.PseudoHires) {
        // The two screens alternate column by column; at 256 pixels that is their average. Each
        // screen keeps its own layers, so a layer on one screen only shows half-blended.
        dc.MathSelect = 0x7F;
        dc.MathControl |= 2;
    }
    if (ColourMathActive()) {
        DrawWithMath(first, last);
    } else {
        DrawWithoutMath(first, last);
    }
}

void KorEndFrame()
{
    Render.HdmaStarted = 0;
    if (Render.DrawThisFrame) {
        if (Render.LinesDone != Render.LineReached) KorFlushScanlines();
        Render.PaletteDirty = 0;
        if (EmuSettings.DisplayFrameRate) KorDrawFrameCounter();
        Platform.PresentFrame();
    }
}
