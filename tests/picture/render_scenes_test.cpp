// Our scene cartridges (tests/roms/scene_*.s, sprites_*.s, mode7_*.s) through the whole machine:
// each sets up one picture with the CPU, DMA and HDMA as a game does; after 10 frames the frame buffer must
// equal the golden picture in tests/golden exactly (both expanded from 5 to 8 bits per channel the same way).
#include <gtest/gtest.h>

#include <string>

#include "core/cartridge/cartridge.h"
#include "core/emulation.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/support/png_image.h"
#include "tests/support/test_support.h"

namespace {

// Every scene runs this many frames with drawing forced on before its picture is compared.
constexpr int SCENE_FRAMES = 10;

class SceneTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneTest, MatchesTheGoldenPicture)
{
    const std::string name = GetParam();
    const std::string rom = TestRomPath(name);
    // A missing ROM skips the test instead of failing it, so the suite still runs where the scene
    // cartridges were not assembled.
    if (!FileExists(rom)) GTEST_SKIP() << rom << " has not been assembled";
    const std::string golden = SourceDir() + "/tests/golden/" + name + ".png";
    const RgbImage expected = LoadPng(golden);
    // An empty image means the golden PNG could not be loaded, and the assertion stops the test
    // before the core starts.
    ASSERT_FALSE(expected.Empty()) << golden;
    ASSERT_EQ(expected.Width, FRAME_WIDTH);

    StartCoreForTest();
    KorResetPlatformHooks();
    EmuSettings.Transparency = 1;
    ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
    for (int frame = 0; frame < SCENE_FRAMES; frame++) {
        // DrawThisFrame is set before every frame, so none of the ten is skipped and the buffer
        // holds the last frame's picture.
        Render.DrawThisFrame = 1;
        KorEmulateFrame();
    }
    // The golden picture's height must equal the line count the scene's frames produced, such as
    // 224 or 239.
    ASSERT_EQ(static_cast<uint32_t>(expected.Height), Render.OutputHeight);

    int differing = 0;
    for (int y = 0; y < expected.Height; y++) {
        for (int x = 0; x < expected.Width; x++) {
            uint8_t ours[3];
            FramePixelRgb(x, y, ours);
            const uint8_t* theirs = expected.At(x, y);
            if (ours[0] != theirs[0] || ours[1] != theirs[1] || ours[2] != theirs[2]) {
                // Only the first five differing pixels are reported, to keep the log short; every
                // difference is still counted and checked at the end.
                if (differing++ < 5) {
                    ADD_FAILURE() << name << " differs at (" << x << ", " << y << "): " << int(ours[0]) << ","
                                  << int(ours[1]) << "," << int(ours[2]) << " instead of " << int(theirs[0])
                                  << "," << int(theirs[1]) << "," << int(theirs[2]);
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << name;
}

// The lambda names each instance after its scene, so a failure reads as
// MatchesTheGoldenPicture/scene_math and not by index.
INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneTest,
    ::testing::Values("scene_mode0", "scene_mode1", "scene_mode2", "scene_mode3", "scene_mode4",
                      "scene_mode5_6", "scene_maps", "scene_flips", "scene_mosaic", "scene_windows",
                      "scene_colour_window", "scene_math", "scene_math_fixed", "scene_brightness",
                      "scene_pseudo_hires", "scene_heavy", "sprites_sizes", "sprites_priority",
                      "sprites_rotation", "sprites_subscreen", "sprites_many", "mode7_rotate", "mode7_hdma"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
