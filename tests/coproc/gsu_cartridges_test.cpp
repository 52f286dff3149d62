// Our SuperFX drawing cartridges (tests/roms/superfx_*.s): the GSU clears its screen, plots three
// pixels, a line and a filled square (superfx_draw.inc), and the bytes of its RAM are checked at the
// addresses the chip's character layout gives, worked out by hand:
//   columns of characters: character (cx, cy) at cx * (height / 8) * B + cy * B, B = 16, 32 or 64
//   bytes (2, 4, 8 bits per pixel); sprite layout: 16 x 16 characters per 128 x 128 quadrant,
//   character (cx, cy) at cx * B + cy * 16 * B (cx, cy < 16). Row y of a character: planes 0/1 at
//   2y, 2y + 1, planes 2/3 at 16 + 2y, 17 + 2y, planes 4-7 32 and 48 bytes on; pixel x is bit 7 - x.
// Pixels: colour 1 at (0, 0), 2 at (9, 3), 3 at (255, last line); the line (16-47, 20) and square
// (64-95, 40-71) in the mode's colours; bytes below are whole: the rest of each row is clear.
#include <gtest/gtest.h>

#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/support/test_support.h"

namespace {

struct RamByte {
    uint32_t Address;
    uint8_t Value;
};

struct DrawingCase {
    const char* Rom;
    std::vector<RamByte> Bytes;
};

// clang-format off
const DrawingCase DRAWINGS[] = {
    // 2 bpp, 128 lines: 16 bytes a character, 256 a column. Line colour 1, square colour 2.
    {"superfx_2bpp_128",
     {{0, 0x80}, {1, 0x00},                  // (0, 0) colour 1
      {262, 0x00}, {263, 0x40},              // (9, 3): column 1 (256) + row 3 (6), colour 2
      {8190, 0x01}, {8191, 0x01},            // (255, 127): 31 * 256 + 15 * 16 + 14, colour 3
      {1320, 0xFF}, {1321, 0x00},            // (40-47, 20): 5 * 256 + 2 * 16 + 8
      {2128, 0x00}, {2129, 0xFF},            // (64-71, 40): 8 * 256 + 5 * 16
      {2190, 0x00}, {2191, 0xFF}}},          // (64-71, 71): 8 * 256 + 8 * 16 + 14
    // 4 bpp, 160 lines: 32 bytes a character, 640 a column. Line colour 9, square colour $C.
    {"superfx_4bpp_160",
     {{0, 0x80}, {1, 0x00}, {16, 0x00}, {17, 0x00},
      {646, 0x00}, {647, 0x40}, {662, 0x00}, {663, 0x00},     // (9, 3): 640 + 6
      {20462, 0x01}, {20463, 0x01}, {20478, 0x00},            // (255, 159): 31 * 640 + 19 * 32 + 14
      {3272, 0xFF}, {3273, 0x00}, {3288, 0x00}, {3289, 0xFF}, // (40-47, 20): 5 * 640 + 64 + 8
      {5280, 0x00}, {5281, 0x00}, {5296, 0xFF}, {5297, 0xFF},  // (64-71, 40): 8 * 640 + 160
      {5390, 0x00}, {5406, 0xFF}, {5407, 0xFF}}},             // (64-71, 71): 8 * 640 + 256 + 14
    // 4 bpp, 192 lines: 768 bytes a column.
    {"superfx_4bpp_192",
     {{0, 0x80},
      {774, 0x00}, {775, 0x40},                               // (9, 3): 768 + 6
      {24558, 0x01}, {24559, 0x01}, {24574, 0x00},            // (255, 191): 31 * 768 + 23 * 32 + 14
      {3912, 0xFF}, {3913, 0x00}, {3928, 0x00}, {3929, 0xFF}, // (40-47, 20): 5 * 768 + 64 + 8
      {6304, 0x00}, {6320, 0xFF}, {6321, 0xFF},               // (64-71, 40): 8 * 768 + 160
      {6430, 0xFF}, {6431, 0xFF},                             // (64-71, 71): 8 * 768 + 256 + 14
      {8734, 0xFF}, {9502, 0x00}}},                           // (88-95, 71) drawn, (96-103, 71) not
    // 8 bpp, 128 lines: 64 bytes a character, 1024 a column. Line colour 9, square colour $A5
    // (planes 0, 2, 5, 7).
    {"superfx_8bpp_128",
     {{0, 0x80}, {1, 0x00},
      {1030, 0x00}, {1031, 0x40},                             // (9, 3): 1024 + 6
      {32718, 0x01}, {32719, 0x01}, {32734, 0x00},            // (255, 127): 31 * 1024 + 15 * 64 + 14
      {5256, 0xFF}, {5257, 0x00}, {5272, 0x00}, {5273, 0xFF}, // (40-47, 20): 5 * 1024 + 128 + 8
      {8512, 0xFF}, {8513, 0x00}, {8528, 0xFF}, {8529, 0x00}, // (64-71, 40): 8 * 1024 + 320
      {8544, 0x00}, {8545, 0xFF}, {8560, 0x00}, {8561, 0xFF},
      {8718, 0xFF}, {8719, 0x00}, {8767, 0xFF}}},             // (64-71, 71): 8 * 1024 + 8 * 64 + 14
    // Sprite layout (CMODE $10), 4 bpp, 256 lines: character (cx, cy) at cx * 32 + cy * 512 in the
    // top-left quadrant; the bottom-right one starts at 16 * 512 + 16 * 256 * 2 = 8192 + 16384.
    {"superfx_obj_4bpp",
     {{0, 0x80},
      {38, 0x00}, {39, 0x40},                                 // (9, 3): 32 + 6
      {32750, 0x01}, {32751, 0x01},                           // (255, 255): 24576 + 15 * 32 + 15 * 512 + 14
      {1192, 0xFF}, {1193, 0x00}, {1209, 0xFF},               // (40-47, 20): 5 * 32 + 2 * 512 + 8
      {2816, 0x00}, {2832, 0xFF}, {2833, 0xFF},               // (64-71, 40): 8 * 32 + 5 * 512
      {4382, 0xFF}, {4383, 0xFF}}},                           // (64-71, 71): 8 * 32 + 8 * 512 + 14
};
// clang-format on

class GsuCartridge : public ::testing::TestWithParam<DrawingCase> {
  protected:
    void TearDown() override
    {
        KorResetPlatformHooks();
        EmuSettings.SuperFx = 0;
    }
};

TEST_P(GsuCartridge, DrawsAtTheLayoutsAddresses)
{
    const DrawingCase& c = GetParam();
    const std::string rom = TestRomPath(c.Rom);
    if (!FileExists(rom)) GTEST_SKIP() << c.Rom << " is not built";
    StartCoreForTest();
    KorResetPlatformHooks();
    ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1);
    ASSERT_TRUE(EmuSettings.SuperFx);
    for (int frame = 0; frame < 10 && MemoryMap.WorkRam[0] != 0xA5; frame++)
        KorEmulateFrame();
    ASSERT_EQ(MemoryMap.WorkRam[0], 0xA5) << "the GSU did not stop";
    for (const RamByte& b : c.Bytes)
        EXPECT_EQ(MemoryMap.BatteryRam[b.Address], b.Value) << c.Rom << " byte " << b.Address;
}

INSTANTIATE_TEST_SUITE_P(Modes, GsuCartridge, ::testing::ValuesIn(DRAWINGS),
                         [](const auto& info) { return std::string(info.param.Rom).substr(8); });

} // namespace

namespace {

// superfx_scene on the screen: 8 x 6 squares of 32 x 32 pixels, the colour of square (column c,
// row r) being palette entry (first + c + r) & 15, where the cartridge's palette entry i is red 2i,
// green 0, blue 2i (5 bits each). The long copy to VRAM blanks the screen's top; rows 4 and 5 of
// squares (lines 128-191) show. Line k of the frame buffer is console line k + 1.
TEST(GsuScene, ScreenShowsTheSquaresInTheirColours)
{
    const std::string rom = TestRomPath("superfx_scene");
    if (!FileExists(rom)) GTEST_SKIP() << "superfx_scene is not built";
    StartCoreForTest();
    KorResetPlatformHooks();
    ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1);
    for (int frame = 0; frame < 12; frame++) {
        Render.DrawThisFrame = 1;
        KorEmulateFrame();
    }
    const auto pixel = [](int x, int bgLine) { return FrameBuffer[(bgLine - 1) * FRAME_WIDTH + x]; };
    const auto colourOf = [](int entry) { return static_cast<uint16_t>((2 * entry) << 11 | 2 * entry); };
    const int first = (pixel(2, 4 * 32 + 2) & 31) / 2 - 4; // square (0, 4)
    for (int row = 4; row < 6; row++) {
        for (int column = 0; column < 8; column++) {
            const uint16_t expected = colourOf((first + column + row) & 15);
            for (int y = row * 32 + 1; y < row * 32 + 31; y += 3)
                for (int x = column * 32; x < column * 32 + 32; x += 5)
                    ASSERT_EQ(pixel(x, y), expected)
                        << "square " << column << ", " << row << " at " << x << ", " << y;
        }
    }
    KorResetPlatformHooks();
    EmuSettings.SuperFx = 0;
}

} // namespace
