// Mode 7 drawn through the renderer with VRAM and the registers set directly. The test plane is
// filled so that a pixel's colour index tells where on the plane it came from: map tile (tx, ty) is
// tile 1 + ((tx + 3 ty) & 3), and pixel (px, py) of tile k has index (k - 1) << 6 | py << 3 | px
// (tile 1's pixel (0, 0), which would be 0 and transparent, holds 0x3F instead). Palette entry i is
// the colour (i & 31, i >> 5, 0), so a drawn pixel gives its index back.
#include <gtest/gtest.h>

#include <functional>

#include "core/picture/mode7.h"
#include "tests/picture/render_fixture.h"

namespace {

class Mode7Test : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Mode(7);
        MainScreen(0x01);
        for (int i = 0; i < 256; i++)
            SetColour(i, static_cast<uint16_t>((i & 31) | (i >> 5) << 5));
        Plane();
        Matrix(0x100, 0, 0, 0x100, 0, 0);
        Scroll(0, 0, 0);
    }

    // The colour index the test plane holds at plane pixel (x, y), 0 <= x, y < 1024.
    static uint8_t PlaneIndex(int x, int y)
    {
        const int tile = 1 + (((x >> 3) + 3 * (y >> 3)) & 3);
        return static_cast<uint8_t>(((tile - 1) << 6) | ((y & 7) << 3) | (x & 7));
    }
    static void Plane()
    {
        uint8_t* vram = MemoryMap.VideoRam;
        for (int ty = 0; ty < 128; ty++) {
            for (int tx = 0; tx < 128; tx++)
                vram[2 * (ty * 128 + tx)] = static_cast<uint8_t>(1 + ((tx + 3 * ty) & 3));
        }
        for (int tile = 1; tile <= 4; tile++) {
            for (int py = 0; py < 8; py++) {
                for (int px = 0; px < 8; px++) {
                    vram[tile * 128 + py * 16 + px * 2 + 1] =
                        static_cast<uint8_t>(((tile - 1) << 6) | (py << 3) | px);
                }
            }
        }
        vram[1 * 128 + 1] = 0x3F;
    }
    static uint8_t ExpectedIndex(int x, int y)
    {
        const uint8_t index = PlaneIndex(x & 1023, y & 1023);
        return index == 0 ? 0x3F : index;
    }
    static void Matrix(int a, int b, int c, int d, int centreX, int centreY)
    {
        PPU.Mode7A = static_cast<int16_t>(a);
        PPU.Mode7B = static_cast<int16_t>(b);
        PPU.Mode7C = static_cast<int16_t>(c);
        PPU.Mode7D = static_cast<int16_t>(d);
        PPU.Mode7X = static_cast<int16_t>(centreX);
        PPU.Mode7Y = static_cast<int16_t>(centreY);
    }
    static uint16_t IndexOut(uint8_t index) { return Out565(index & 31, index >> 5, 0); }
    static uint16_t BackdropOut() { return IndexOut(0); }
};

struct TransformCase {
    const char* Name;
    int A, B, C, D, CentreX, CentreY, ScrollX, ScrollY;
    bool FlipX, FlipY;
    // Plane coordinates shown at screen column x of picture line L.
    std::function<void(int x, int L, int& planeX, int& planeY)> Expected;
};

TEST_F(Mode7Test, TheMatrixScrollCentreAndFlipsPlaceThePlane)
{
    const TransformCase cases[] = {
        // The captured vertical scroll is one more than the register: line L shows row L + 1.
        {"identity", 0x100, 0, 0, 0x100, 0, 0, 0, 0, false, false,
         [](int x, int L, int& px, int& py) { px = x, py = L + 1; }},
        {"flip x", 0x100, 0, 0, 0x100, 0, 0, 0, 0, true, false,
         [](int x, int L, int& px, int& py) { px = 255 - x, py = L + 1; }},
        {"flip y", 0x100, 0, 0, 0x100, 0, 0, 0, 0, false, true,
         [](int x, int L, int& px, int& py) { px = x, py = 262 - L; }},
        {"scroll", 0x100, 0, 0, 0x100, 0, 0, 10, 20, false, false,
         [](int x, int L, int& px, int& py) { px = x + 10, py = L + 21; }},
        {"zoom out 2x", 0x200, 0, 0, 0x200, 0, 0, 0, 0, false, false,
         [](int x, int L, int& px, int& py) { px = 2 * x, py = 2 * (L + 1); }},
        {"zoom in 2x about the centre", 0x80, 0, 0, 0x80, 128, 112, 0, 0, false, false,
         [](int x, int L, int& px, int& py) {
             px = 128 + ((x - 128) >> 1), py = 112 + ((L + 1 - 112) >> 1);
         }},
        {"quarter turn", 0, 0x100, -0x100, 0, 0, 0, 0, 0, false, false,
         [](int x, int L, int& px, int& py) { px = L + 1, py = -x; }},
        {"negative centre and scroll", 0x100, 0, 0, 0x100, -40 & 0x1FFF, 0, -8 & 0x1FFF, 0, false, false,
         [](int x, int L, int& px, int& py) { px = x - 8, py = L + 1; }},
        // The line's start drops the low 6 bits of B * (L + 1) before the per-pixel steps add up:
        // on line 4, 0x30 * 5 = 240 counts as 192, so column 1 is still plane column 0 (not 1).
        {"start-of-line products truncated", 0x10, 0x30, 0, 0x100, 0, 0, 0, 0, false, false,
         [](int x, int L, int& px, int& py) { px = (((0x30 * (L + 1)) & ~63) + 0x10 * x) >> 8, py = L + 1; }},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Matrix(c.A, c.B, c.C, c.D, c.CentreX, c.CentreY);
        Scroll(0, static_cast<uint16_t>(c.ScrollX), static_cast<uint16_t>(c.ScrollY));
        PPU.Mode7FlipX = c.FlipX;
        PPU.Mode7FlipY = c.FlipY;
        DrawFrame();
        int mismatches = 0;
        for (int L = 0; L < 224; L += 7) {
            for (int x = 0; x < 256; x++) {
                int px = 0, py = 0;
                c.Expected(x, L, px, py);
                if (Pixel(x, L) != IndexOut(ExpectedIndex(px, py)) && mismatches++ < 3) {
                    ADD_FAILURE() << "at (" << x << ", " << L << ") expected plane (" << px << ", " << py
                                  << ")";
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Scroll 1000 puts screen column x on plane column 1000 + x: past 1023 for x >= 24.
TEST_F(Mode7Test, OutsideThePlaneRepeatsStaysClearOrShowsTileZero)
{
    Scroll(0, 1000, 0);
    // Tile 0: pixel (px, py) = 0x80 + 8 py + px.
    for (int py = 0; py < 8; py++) {
        for (int px = 0; px < 8; px++)
            MemoryMap.VideoRam[py * 16 + px * 2 + 1] = static_cast<uint8_t>(0x80 + 8 * py + px);
    }
    for (int outside = 0; outside < 4; outside++) {
        SCOPED_TRACE(testing::Message() << "outside mode " << outside);
        PPU.Mode7Outside = static_cast<uint8_t>(outside);
        DrawFrame();
        const int L = 50, y = L + 1;
        EXPECT_EQ(Pixel(23, L), IndexOut(ExpectedIndex(1023, y)));
        for (int x : {24, 30, 255}) {
            const int planeX = 1000 + x;
            uint16_t expected = BackdropOut();
            if (outside == 0) expected = IndexOut(ExpectedIndex(planeX & 1023, y));
            if (outside == 3) expected = IndexOut(static_cast<uint8_t>(0x80 + 8 * (y & 7) + (planeX & 7)));
            EXPECT_EQ(Pixel(x, L), expected) << "column " << x;
        }
    }
}

TEST_F(Mode7Test, TheWrapFixRepeatsAt2048InOutsideModeTwo)
{
    // A 16x horizontal zoom: screen column x reads plane column 16 x.
    Matrix(0x1000, 0, 0, 0x100, 0, 0);
    PPU.Mode7Outside = 2;
    for (int fix : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "wrap fix " << fix);
        EmuSettings.Mode7WrapFix = fix;
        DrawFrame();
        EXPECT_EQ(Pixel(10, 5), IndexOut(ExpectedIndex(160, 6)));
        EXPECT_EQ(Pixel(100, 5), BackdropOut()); // 1600: outside either way
        EXPECT_EQ(Pixel(130, 5), fix ? IndexOut(ExpectedIndex(2080 - 2048, 6)) : BackdropOut());
    }
    EmuSettings.Mode7WrapFix = 0;
}

TEST_F(Mode7Test, EachLineUsesTheMatrixCapturedForIt)
{
    BeginFrame(100);
    Matrix(0x200, 0, 0, 0x100, 0, 0);
    Scroll(0, 4, 0);
    CaptureLines(100, 224);
    KorEndFrame();
    EXPECT_EQ(Pixel(40, 99), IndexOut(ExpectedIndex(40, 100)));
    EXPECT_EQ(Pixel(40, 100), IndexOut(ExpectedIndex(2 * (40 + 4), 101)));
}

// With $2133 bit 6 the top bit of a pixel is its priority: 0x85 is colour 5 above a priority-1
// sprite, 0x05 below it; 0x80 is still drawn, with colour 0.
TEST_F(Mode7Test, ThePriorityBitModeSplitsColourAndDepth)
{
    Shadow(0x2133, 0x40);
    MainScreen(0x12);
    uint8_t* vram = MemoryMap.VideoRam;
    std::memset(vram, 0, VIDEO_RAM_BYTES);
    vram[0] = 1; // map tile (0, 0) is tile 1, the rest tile 0 (empty)
    vram[128 + 1] = 0x85;
    vram[128 + 3] = 0x05;
    vram[128 + 5] = 0x80;
    SetColour(0, Bgr15(1, 1, 1));
    // A priority-1 sprite over columns 0-7 of line 0; vertical scroll $1FFF shows plane row 0 there.
    Scroll(0, 0, 0x1FFF);
    PPU.ObjCharBase = 0x8000;
    PutSolidTile(4, 0x8000, 1);
    SetColour(129, Bgr15(31, 31, 31));
    PPU.Sprites[0] = SpriteEntry{0, 0, 0, 0, 0, 1, 0, 0};
    for (int s = 1; s < 128; s++)
        PPU.Sprites[s] = SpriteEntry{0, 224, 0, 0, 0, 0, 0, 0};
    Render.SpriteListDirty = 1;
    DrawFrame();
    EXPECT_EQ(Pixel(0, 0), IndexOut(5));
    EXPECT_EQ(Pixel(1, 0), Out565(31, 31, 31));
    EXPECT_EQ(Pixel(2, 0), Out565(1, 1, 1)); // 0x80: colour 0, above the sprite
    EXPECT_EQ(Pixel(3, 0), Out565(31, 31, 31));
}

TEST_F(Mode7Test, DirectColourBuildsColoursFromTheIndexBits)
{
    Shadow(0x2130, 0x01);
    DrawFrame();
    // Index bits 0-2 are red, 3-5 green, 6-7 blue, each at the top of its component.
    const int x = 7, y = 0;
    const uint8_t index = ExpectedIndex(x, y + 1);
    const uint16_t expected = Out565((index & 7) << 2, ((index >> 3) & 7) << 2, (index >> 6) << 3);
    EXPECT_EQ(Pixel(x, y), expected);
}

// Colour math against the fixed colour (4, 2, 0) on BG1 for each operator.
TEST_F(Mode7Test, TheFourColourMathMembersCombineWithTheFixedColour)
{
    PPU.FixedRed = 4;
    PPU.FixedGreen = 2;
    struct MathCase {
        uint8_t Select;
        int Red, Green;
    };
    // Index 0x2A at (2, 5) of tile 1: colour (10, 1). Green in the output counts double.
    const MathCase cases[] = {
        {0x01, 14, 3}, // add
        {0x41, 14, 3}, // add-half: the fixed colour is added in full
        {0x81, 6, -1}, // subtract
        {0xC1, 6, -1}, // subtract-half: in full against the fixed colour
    };
    for (const MathCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "select " << std::hex << int(c.Select));
        Shadow(0x2131, c.Select);
        DrawFrame();
        const uint16_t p = Pixel(2, 4);
        const uint16_t colour = IndexOut(ExpectedIndex(2, 5));
        ASSERT_EQ(colour, Out565(10, 1, 0));
        EXPECT_EQ(p >> 11, c.Red);
        if (c.Green >= 0) {
            EXPECT_EQ((p >> 6) & 31, c.Green);
        }
    }
}

// Against a sprite on the sub screen the half members average, the full ones add or subtract.
TEST_F(Mode7Test, TheColourMathMembersCombineWithTheSubScreen)
{
    PPU.ObjCharBase = 0x8000;
    PutSolidTile(4, 0x8000, 1);
    SetColour(129, Bgr15(4, 6, 0));
    PPU.Sprites[0] = SpriteEntry{0, 0, 0, 0, 0, 0, 0, 0};
    for (int s = 1; s < 128; s++)
        PPU.Sprites[s] = SpriteEntry{0, 224, 0, 0, 0, 0, 0, 0};
    Render.SpriteListDirty = 1;
    SubScreen(0x10);
    Shadow(0x2130, 0x02);
    struct MathCase {
        uint8_t Select;
        int Red, Green;
    };
    // Pixel (2, 4) is index 0x2A: colour (10, 1); the sprite under it (4, 6).
    const MathCase cases[] = {{0x01, 14, 7}, {0x41, 7, 3}, {0x81, 6, 0}, {0xC1, 3, 0}};
    for (const MathCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "select " << std::hex << int(c.Select));
        Shadow(0x2131, c.Select);
        DrawFrame();
        const uint16_t p = Pixel(2, 4);
        EXPECT_EQ(p >> 11, c.Red);
        EXPECT_EQ(((p >> 6) & 31), c.Green);
    }
}

TEST_F(Mode7Test, AWindowOnBg1LimitsThePlane)
{
    Window1(100, 149);
    UseWindow1(AREA_BG1, true); // inverted: visible inside
    Shadow(0x212E, 0x01);
    DrawFrame();
    EXPECT_EQ(Pixel(99, 10), BackdropOut());
    EXPECT_EQ(Pixel(100, 10), IndexOut(ExpectedIndex(100, 11)));
    EXPECT_EQ(Pixel(149, 10), IndexOut(ExpectedIndex(149, 11)));
    EXPECT_EQ(Pixel(150, 10), BackdropOut());
    // Flipped, the window still holds the same screen columns, now showing mirrored plane columns.
    PPU.Mode7FlipX = 1;
    DrawFrame();
    EXPECT_EQ(Pixel(100, 10), IndexOut(ExpectedIndex(149, 11)));
    EXPECT_EQ(Pixel(149, 10), IndexOut(ExpectedIndex(100, 11)));
    EXPECT_EQ(Pixel(150, 10), BackdropOut());
}

} // namespace
