// The outside picture tests (krom/ppu, krom/hello and the SuperFX drawings of krom/gsu-pictures;
// the sprite tests carry no reference): each cartridge runs for a while, with scripted controller
// input where the reference shows a state reached through it, and its last picture is compared
// with the reference PNG beside it.
// The references were captured with a slightly different 5-to-8-bit colour expansion, so a pixel
// matches when every channel is within 8; a test passes when 99.5 percent of its pixels match.
// Every failure is a bug, except where a test names its known difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "shell/game_files.h"
#include "tests/support/png_image.h"
#include "tests/support/test_support.h"

namespace {

// Controller 1 holds Buttons on frames [From, To).
struct HeldButtons {
    int From = 0, To = 0;
    uint32_t Buttons = 0;
};

struct PictureTest {
    const char* Rom;       // below roms/krom
    const char* Reference; // below roms/krom
    std::vector<HeldButtons> Input = {};
    // Animated tests: every frame from CompareFrom on is compared and the best one counts (the
    // reference shows one frame of the animation, which one is not known).
    int CompareFrom = 0;
    int Frames = 120;
    // Set when the picture differs for a reason the runner states: the test must keep failing (a
    // fix is noticed), with at least MinimumMatch of its pixels right.
    const char* KnownDifference = nullptr;
    double MinimumMatch = 0.0;
};

const PictureTest PICTURE_TESTS[] = {
    {"hello/HelloWorld.sfc", "hello/HelloWorld.png"},
    {"ppu/8x8BG1Map2BPP32x328PAL/8x8BG1Map2BPP32x328PAL.sfc",
     "ppu/8x8BG1Map2BPP32x328PAL/8x8BG1Map2BPP32x328PAL.png"},
    {"ppu/8x8BG2Map2BPP32x328PAL/8x8BG2Map2BPP32x328PAL.sfc",
     "ppu/8x8BG2Map2BPP32x328PAL/8x8BG2Map2BPP32x328PAL.png"},
    {"ppu/8x8BG3Map2BPP32x328PAL/8x8BG3Map2BPP32x328PAL.sfc",
     "ppu/8x8BG3Map2BPP32x328PAL/8x8BG3Map2BPP32x328PAL.png"},
    {"ppu/8x8BG4Map2BPP32x328PAL/8x8BG4Map2BPP32x328PAL.sfc",
     "ppu/8x8BG4Map2BPP32x328PAL/8x8BG4Map2BPP32x328PAL.png"},
    {"ppu/8x8BGMap4BPP32x328PAL/8x8BGMap4BPP32x328PAL.sfc",
     "ppu/8x8BGMap4BPP32x328PAL/8x8BGMap4BPP32x328PAL.png"},
    // The reference shows the largest mosaic (16): R raises the size once per 8 frames, so
    // holding it for 120 frames takes it from 1 to 16.
    {"ppu/MosaicMode3/MosaicMode3.sfc", "ppu/MosaicMode3/MosaicMode3.png", {{60, 180, PAD_R}}, 0, 240},
    // The reference shows the plane turned, zoomed and moved, one step per frame held: R 48 times
    // (angle 48 of 256), A 117 times (scale $175) and up-left 352 times, then left twice more
    // (scroll -354, -352). The start-of-line products lose their low 6 bits here as on the chip.
    {"ppu/Mode7RotZoom/RotZoom.sfc",
     "ppu/Mode7RotZoom/RotZoom.png",
     {{10, 58, PAD_R}, {60, 177, PAD_A}, {180, 532, PAD_UP | PAD_LEFT}, {532, 534, PAD_LEFT}},
     0,
     560},
    {"ppu/RedSpaceHDMA/RedSpaceHDMA.sfc", "ppu/RedSpaceHDMA/RedspaceHDMA.png"},
    {"ppu/Rings/Rings.sfc", "ppu/Rings/Rings.png"},
    {"ppu/TileFlip/8x8BGMapTileFlip.sfc", "ppu/TileFlip/8x8BGMapTileFlip.png"},
    // The wave's scroll table moves every frame and repeats after 672 frames.
    {"ppu/WaveHDMA/WaveHDMA.sfc", "ppu/WaveHDMA/WaveHDMA.png", {}, 60, 60 + 672},
    {"ppu/WindowHDMA/WindowHDMA.sfc", "ppu/WindowHDMA/WindowHDMA.png"},
    // SuperFX: the GSU clears its screen and plots one pixel; the CPU copies that screen from
    // bank $70 to VRAM by DMA at every vertical blank.
    {"gsu-pictures/2BPP-PlotPixel-256x128/GSU2BPP256x128PlotPixel.sfc",
     "gsu-pictures/2BPP-PlotPixel-256x128/GSU2BPP256x128PlotPixel.png"},
    {"gsu-pictures/4BPP-PlotPixel-256x160/GSU4BPP256x160PlotPixel.sfc",
     "gsu-pictures/4BPP-PlotPixel-256x160/GSU4BPP256x160PlotPixel.png"},
    {"gsu-pictures/4BPP-PlotPixel-256x192/GSU4BPP256x192PlotPixel.sfc",
     "gsu-pictures/4BPP-PlotPixel-256x192/GSU4BPP256x192PlotPixel.png",
     {},
     0,
     120,
     // Only channel 1 writes $2100 after start-up. Its HDMA turns the screen on at line 20 (19
     // lines of $80 from line 0, then $0F). The two extra lines in the reference must come from
     // channel 1's general transfer (the $420B = 3 start), which would start when channel 0's 12 KB
     // from line 205 end at line 17 and write the table's own bytes, every second one $0F. The
     // console leaves a channel used for both undefined. A transfer that wrote those bytes would
     // also move channel 1's address, where the next frame's HDMA starts, and the table would slip
     // by that much every frame (the screen on from line 1, then broken), which the reference does
     // not show. Only a transfer cut at channel 1's next HDMA point that leaves its address where
     // it was could account for all four references, but general DMA moves its address as it
     // goes. So we drop the waiting transfer, as the three other drawings need.
     "the reference turns the screen on at line 18, two lines before the HDMA table does; only channel "
     "1's general transfer, started by $420B = 3 on the HDMA channel, could write $2100 there, and "
     "nothing consistent with that transfer moving its address gives a steady picture",
     0.991},
    {"gsu-pictures/8BPP-PlotPixel-256x128/GSU8BPP256x128PlotPixel.sfc",
     "gsu-pictures/8BPP-PlotPixel-256x128/GSU8BPP256x128PlotPixel.png"},
};

constexpr int CHANNEL_TOLERANCE = 8;
constexpr double REQUIRED_MATCH = 0.995;

struct Comparison {
    bool Loaded = false;
    std::string Problem;
    int Matching = 0, Total = 0;
};

int FrameRunning;
const PictureTest* TestRunning;

uint32_t ScriptedPad(int pad)
{
    if (pad != 0) return 0;
    uint32_t buttons = PAD_CONNECTED;
    for (const HeldButtons& held : TestRunning->Input) {
        if (FrameRunning >= held.From && FrameRunning < held.To) buttons |= held.Buttons;
    }
    return buttons;
}

Comparison RunAndCompare(const PictureTest& test)
{
    Comparison result;
    const std::string dir = TestDataDir() + "/roms/krom/";
    const RgbImage reference = LoadPng(dir + test.Reference);
    if (reference.Empty()) {
        result.Problem = "cannot read the reference picture";
        return result;
    }
    StartCoreForTest();
    KorResetPlatformHooks();
    TestRunning = &test;
    Platform.ReadPad = ScriptedPad;
    if (!KorLoadCartridge((dir + test.Rom).c_str())) {
        result.Problem = "cannot load the cartridge";
        KorResetPlatformHooks();
        return result;
    }
    result.Loaded = true;
    result.Total = reference.Width * reference.Height;
    for (FrameRunning = 0; FrameRunning < test.Frames; FrameRunning++) {
        Render.DrawThisFrame = 1;
        KorEmulateFrame();
        if (test.CompareFrom && FrameRunning >= test.CompareFrom) {
            result.Matching = std::max(result.Matching, PixelsWithin(reference, CHANNEL_TOLERANCE));
        }
    }
    if (!test.CompareFrom) result.Matching = PixelsWithin(reference, CHANNEL_TOLERANCE);
    KorResetPlatformHooks();
    return result;
}

TEST(KromPictures, MatchTheReferencePictures)
{
    REQUIRE_TESTDATA();
    int passed = 0, failed = 0, known = 0;
    for (const PictureTest& test : PICTURE_TESTS) {
        const Comparison result = RunAndCompare(test);
        const double share = result.Total ? static_cast<double>(result.Matching) / result.Total : 0.0;
        const bool pass = result.Loaded && result.Problem.empty() && share >= REQUIRED_MATCH;
        std::printf("%-66s %s %6.2f%% %s\n", test.Rom,
                    pass                   ? "pass"
                    : test.KnownDifference ? "known"
                                           : "FAIL",
                    100.0 * share, result.Problem.c_str());
        if (test.KnownDifference) {
            EXPECT_FALSE(pass) << test.Rom << " matches now: remove its known difference";
            EXPECT_TRUE(result.Loaded && share >= test.MinimumMatch)
                << test.Rom << ": " << 100.0 * share << "% of pixels match; known: " << test.KnownDifference;
            known++;
            continue;
        }
        pass ? passed++ : failed++;
        EXPECT_TRUE(pass) << test.Rom << ": " << 100.0 * share << "% of pixels match " << result.Problem;
    }
    std::printf("krom pictures: %d passed, %d with a known difference, %d failed\n", passed, known, failed);
}

} // namespace
