// The outside picture tests of krom/ppu that use Mode 7 (the sprite ones have no reference picture):
// each cartridge runs for a while without input and its last picture is compared with the reference
// PNG beside it. The references were captured with a slightly different 5-to-8-bit colour
// expansion, so a pixel matches when every channel is within 8; a test passes when 99.5 percent of
// its pixels match. No departure of ours explains a failure here: every failure is a bug, except
// where a case is marked as showing a state the cartridge reaches only through input we do not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>


#include "core/emulation.h"
#include "core/memory/cartridge.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "tests/support/png_image.h"
#include "tests/support/test_support.h"

namespace {

struct Mode7PictureTest {
    const char* Rom;       // below roms/krom/ppu
    const char* Reference; // below roms/krom/ppu
    int Frames;
    // Why the figure is printed but not asserted; nullptr for a case that must match.
    const char* UnknownInput = nullptr;
};

const Mode7PictureTest MODE7_PICTURE_TESTS[] = {
    // Without input the cartridge shows its plane unrotated at the power-on scale. The reference
    // shows it after the controller turned it by about 22 degrees, zoomed out and moved it (L/R, A/B
    // and the direction keys step angle, scale and position once per frame); the input that leads
    // exactly there is not known.
    {"Mode7RotZoom/RotZoom.sfc", "Mode7RotZoom/RotZoom.png", 120,
     "the reference shows a state reached through unknown controller input"},
};

constexpr int CHANNEL_TOLERANCE = 8;
constexpr double REQUIRED_MATCH = 0.995;

// Share of the reference's pixels that the frame buffer matches within the tolerance, or -1 when
// the reference or the cartridge cannot be read.
double RunAndCompare(const Mode7PictureTest& test, std::string& problem)
{
    const std::string dir = TestDataDir() + "/roms/krom/ppu/";
    const RgbImage reference = LoadPng(dir + test.Reference);
    if (reference.Empty()) {
        problem = "cannot read the reference picture";
        return -1;
    }
    StartCoreForTest();
    KorResetPlatformHooks();
    if (!KorLoadCartridge((dir + test.Rom).c_str())) {
        problem = "cannot load the cartridge";
        return -1;
    }
    for (int frame = 0; frame < test.Frames; frame++) {
        Render.DrawThisFrame = 1;
        KorEmulateFrame();
    }
    return static_cast<double>(PixelsWithin(reference, CHANNEL_TOLERANCE)) / (reference.Width * reference.Height);
}

TEST(KromPicturesMode7, MatchTheReferencePictures)
{
    REQUIRE_TESTDATA();
    int passed = 0, failed = 0, unasserted = 0;
    for (const Mode7PictureTest& test : MODE7_PICTURE_TESTS) {
        std::string problem;
        const double share = RunAndCompare(test, problem);
        const bool pass = share >= REQUIRED_MATCH;
        std::printf("%-60s %s %6.2f%% %s\n", test.Rom, pass ? "pass" : test.UnknownInput ? "----" : "FAIL",
                    100.0 * std::max(share, 0.0), test.UnknownInput ? test.UnknownInput : problem.c_str());
        if (test.UnknownInput && problem.empty()) {
            unasserted++;
            continue;
        }
        pass ? passed++ : failed++;
        EXPECT_TRUE(pass) << test.Rom << ": " << 100.0 * share << "% of pixels match " << problem;
    }
    std::printf("krom Mode 7 pictures: %d passed, %d failed, %d not asserted\n", passed, failed, unasserted);
}

} // namespace
