// Our sprite and Mode 7 scene cartridges (tests/roms/sprites_*.s, mode7_*.s) through the whole
// machine: each sets up its picture with the CPU, DMA and HDMA as a game does; after 10 frames the
// frame buffer must equal the golden picture in tests/golden exactly (both expanded from 5 to 8
// bits per channel the same way).
#include <gtest/gtest.h>

#include <string>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "core/emulation.h"
#include "core/memory/cartridge.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

namespace {

// Every scene runs this many frames with drawing forced on before its frame buffer is compared.
constexpr int SCENE_FRAMES = 10;

class SpriteMode7SceneTest : public ::testing::TestWithParam<const char*> {};

// Widens a 5-bit channel to 8 bits by repeating its top bits below it: 31 gives 248 | 7 = 255, 16
// gives 128 | 4 = 132, and 0 stays 0.
uint8_t Expand5(int component) { return static_cast<uint8_t>(component << 3 | component >> 2); }

TEST_P(SpriteMode7SceneTest, MatchesTheGoldenPicture)
{
    const std::string name = GetParam();
    const std::string rom = TestRomPath(name);
    if (!FileExists(rom)) GTEST_SKIP() << rom << " has not been assembled";
    const std::string golden = SourceDir() + "/tests/golden/" + name + ".png";
    int width = 0, height = 0, channels = 0;
    // The last argument asks stb_image for 3 channels, so expected holds packed RGB bytes whatever
    // the PNG stores; channels still reports the file's own count.
    unsigned char* expected = stbi_load(golden.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(width, FRAME_WIDTH);

    StartCoreForTest();
    KorResetPlatformHooks();
    EmuSettings.Transparency = 1;
    ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
    for (int frame = 0; frame < SCENE_FRAMES; frame++) {
        Render.DrawThisFrame = 1;
        KorEmulateFrame();
    }
    // Unlike the width, a wrong height only records a failure, and the comparison below runs over
    // the golden picture's rows.
    EXPECT_EQ(static_cast<uint32_t>(height), Render.OutputHeight);

    int differing = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint16_t pixel = FrameBuffer[y * FRAME_WIDTH + x];
            // Red is bits 11-15. Green is the 6-bit field at bits 5-10, shifted down one to 5
            // bits. Blue is bits 0-4. For example, 0xF800 gives 255, 0, 0.
            const uint8_t ours[3] = {Expand5(pixel >> 11), Expand5(((pixel >> 5) & 63) >> 1), Expand5(pixel & 31)};
            // Each row of the packed buffer is width * 3 bytes, and each pixel is 3 bytes within
            // it.
            const unsigned char* theirs = expected + (y * width + x) * 3;
            if (ours[0] != theirs[0] || ours[1] != theirs[1] || ours[2] != theirs[2]) {
                // Only the first five differing pixels are reported; every difference is still
                // counted and checked after the loops.
                if (differing++ < 5) {
                    ADD_FAILURE() << name << " differs at (" << x << ", " << y << "): " << int(ours[0]) << ","
                                  << int(ours[1]) << "," << int(ours[2]) << " instead of " << int(theirs[0]) << ","
                                  << int(theirs[1]) << "," << int(theirs[2]);
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << name;
    // The buffer from stbi_load is released with stbi_image_free once the comparison is done.
    stbi_image_free(expected);
}

// The lambda names each instance after its scene, so a failure names the scene and not an index.
INSTANTIATE_TEST_SUITE_P(Scenes, SpriteMode7SceneTest,
                         ::testing::Values("sprites_sizes", "sprites_priority", "sprites_rotation",
                                           "sprites_subscreen", "sprites_many", "mode7_rotate", "mode7_hdma"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
