// The frame and scan-line renderer: bands, brightness, force blank, colour math, the colour window,
// pseudo hi-res, the frame end's hooks.
#include "tests/picture/render_fixture.h"

namespace {

// BG1 uses MAP1 and CHARS1, BG2 MAP2 and CHARS2; tile 1 of each layer sits 32 bytes past its
// character base.
constexpr uint32_t MAP1 = 0x0000, MAP2 = 0x0800;
constexpr uint32_t CHARS1 = 0x8000, CHARS2 = 0xA000;

// Counts calls of Platform.PresentFrame. SetUp zeroes it and installs CountPresent, so a test can
// tell how many frames were handed to the platform.
int presentedFrames;
bool CountPresent()
{
    presentedFrames++;
    return true;
}

class RenderFrameTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Mode(1);
        Layer(0, MAP1, CHARS1);
        Layer(1, MAP2, CHARS2);
        Scroll(0, 0, 0xFFFF);
        Scroll(1, 0, 0xFFFF);
        // BG1: colour 1 on its left half of the line only; BG2: colour 2 everywhere.
        PutSolidTile(4, CHARS1 + 32, 1);
        PutSolidTile(4, CHARS2 + 32, 2);
        // Columns 0-15 of 8-pixel tiles cover x 0-127. That is why the tests expect BG1 up to x
        // 127 and the backdrop from x 128.
        for (int column = 0; column < 16; column++) {
            for (int row = 0; row < 32; row++)
                PutMapEntry(MAP1, column, row, 1);
        }
        // BG2's map uses tile 1 everywhere, so BG2 covers every pixel unless a test clears map
        // entries.
        FillScreen(MAP2, 1);
        SetColour(0, Bgr15(0, 0, 8));
        SetColour(1, Bgr15(20, 10, 4));
        SetColour(2, Bgr15(6, 12, 24));
        presentedFrames = 0;
        Platform.PresentFrame = CountPresent;
    }
    // Expected output values of palette colours 0, 1 and 2 as SetUp sets them, with no brightness
    // change or colour math.
    static uint16_t Backdrop() { return Out565(0, 0, 8); }
    static uint16_t Bg1() { return Out565(20, 10, 4); }
    static uint16_t Bg2() { return Out565(6, 12, 24); }
    // Output pixels as colour math sees them (6-bit green).
    static uint16_t Raw(uint32_t r, uint32_t g, uint32_t b)
    {
        return static_cast<uint16_t>(r << 11 | g << 5 | b);
    }
};

TEST_F(RenderFrameTest, FrameWithoutWritesIsDrawnInOneBandAtTheEnd)
{
    MainScreen(0x01);
    BeginFrame(224);
    EXPECT_EQ(Render.LinesDone, 0u);
    EXPECT_EQ(Render.LineReached, 224u);
    // 0xAAAA is the fill the frame buffer holds before drawing, the same fill the force-blank test
    // writes, so it marks a pixel not yet drawn.
    EXPECT_EQ(Pixel(0, 0), 0xAAAA) << "nothing is drawn before the frame end";
    // With no register write during the frame, KorEndFrame draws all 224 lines as one band and
    // presents once.
    KorEndFrame();
    EXPECT_EQ(Render.LinesDone, 224u);
    EXPECT_EQ(Pixel(0, 0), Bg1());
    EXPECT_EQ(Pixel(127, 223), Bg1());
    EXPECT_EQ(Pixel(128, 223), Backdrop());
    EXPECT_EQ(presentedFrames, 1);
}

TEST_F(RenderFrameTest, BrightnessChangeSplitsTheFrameAtTheLine)
{
    MainScreen(0x01);
    BeginFrame(100);
    FlushAsRegistersDo(); // $2100 written after line 100 was captured
    PPU.MasterLevel = 8;
    KorRebuildColours();
    CaptureLines(100, 224);
    KorEndFrame();
    EXPECT_EQ(Pixel(0, 99), Bg1());
    // Level 8 of 15: 20 -> 11, 10 -> 5, 4 -> 2.
    EXPECT_EQ(Pixel(0, 100), Out565(11, 5, 2));
    // The backdrop's blue of 8 becomes 4 at level 8 on the last line, so the new level lasts to
    // the frame end.
    EXPECT_EQ(Pixel(200, 223), Out565(0, 0, 4));
}

TEST_F(RenderFrameTest, ForceBlankIsBlackInEveryPath)
{
    MainScreen(0x03);
    SubScreen(0x02);
    PPU.ForceBlank = 1;
    struct Case {
        int transparency;
        uint8_t mathSelect, mathControl;
    } cases[] = {{1, 0x00, 0x00}, {1, 0x21, 0x02}, {0, 0x00, 0x00}, {0, 0x21, 0x02}};
    for (const Case& c : cases) {
        EmuSettings.Transparency = c.transparency;
        Shadow(0x2131, c.mathSelect);
        Shadow(0x2130, c.mathControl);
        // Refilling with 0xAA makes a skipped pixel read 0xAAAA, so a 0 proves black was written
        // on this pass.
        std::memset(FrameBuffer, 0xAA, sizeof FrameBuffer);
        DrawFrame();
        for (int y : {0, 111, 223}) {
            for (int x : {0, 127, 128, 255}) {
                EXPECT_EQ(Pixel(x, y), 0) << x << "," << y << " transparency " << c.transparency;
            }
        }
    }
}

TEST_F(RenderFrameTest, FixedColourAddsToABlackBackdrop)
{
    SetColour(0, 0);
    MainScreen(0x00);
    Shadow(0x2131, 0x20); // add, on the backdrop only
    PPU.FixedRed = 31;
    DrawFrame();
    // Red 31 in bits 11-15 with no green or blue is 0xF800, at the first and the last pixel alike.
    EXPECT_EQ(Pixel(0, 0), 0xF800);
    EXPECT_EQ(Pixel(255, 223), 0xF800);
}

struct MathCase {
    const char* name;
    uint8_t select, control;
    uint16_t overBg2, overBackdrop; // BG1's pixel (left) and the backdrop's (right)
};

TEST_F(RenderFrameTest, ColourMathOperatorsAgainstSubScreenAndFixedColour)
{
    // Main: BG1 (left half) over the backdrop; sub: BG2 everywhere. Fixed colour (2, 2, 2).
    // BG1 = (20, 20, 4) in 6-bit green, BG2 = (6, 24, 24), backdrop = (0, 0, 8).
    const MathCase cases[] = {
        {"add sub", 0x21, 0x02, Raw(26, 44, 28), Raw(6, 24, 31)},
        {"add half sub", 0x61, 0x02, Raw(13, 22, 14), Raw(3, 12, 16)},
        {"subtract sub", 0xA1, 0x02, Raw(14, 1, 1), Raw(1, 1, 1)},
        {"subtract half sub", 0xE1, 0x02, Raw(7, 0, 0), Raw(0, 0, 0)},
        {"add fixed", 0x21, 0x00, Raw(22, 24, 6), Raw(2, 4, 10)},
        {"add half fixed", 0x61, 0x00, Raw(11, 12, 3), Raw(2, 4, 10)}, // backdrop: full add
        {"subtract fixed", 0xA1, 0x00, Raw(18, 16, 2), Raw(1, 1, 6)},
        {"subtract half fixed", 0xE1, 0x00, Raw(9, 8, 1), Raw(1, 1, 6)}, // backdrop: full subtract
        {"BG1 only", 0x01, 0x02, Raw(26, 44, 28), Raw(0, 0, 8)},
        {"backdrop only", 0x20, 0x02, Raw(20, 20, 4), Raw(6, 24, 31)},
    };
    MainScreen(0x01);
    SubScreen(0x02);
    // Fixed (2, 2, 2) reads as (2, 4, 2) with Raw's green. For example, add fixed over BG1 is
    // (20+2, 20+4, 4+2) = Raw(22, 24, 6), and add sub over the backdrop gives blue 8+24 = 32,
    // saturated to 31.
    PPU.FixedRed = PPU.FixedGreen = PPU.FixedBlue = 2;
    for (const MathCase& c : cases) {
        // In select, 0x01 applies math to BG1 and 0x20 to the backdrop, 0x40 halves and 0x80
        // subtracts. Control 0x02 takes the sub screen and 0x00 the fixed colour, as the table's
        // pairs show.
        Shadow(0x2131, c.select);
        Shadow(0x2130, c.control);
        DrawFrame();
        EXPECT_EQ(Pixel(10, 10), c.overBg2) << c.name;
        EXPECT_EQ(Pixel(200, 10), c.overBackdrop) << c.name;
    }
}

TEST_F(RenderFrameTest, SubScreenBackdropMeansTheFixedColour)
{
    // BG2 on the sub screen only on the right half: elsewhere the sub screen is its backdrop, which
    // colour math reads as the fixed colour.
    for (int row = 0; row < 32; row++) {
        for (int column = 0; column < 16; column++)
            PutMapEntry(MAP2, column, row, 0);
    }
    MainScreen(0x01);
    SubScreen(0x02);
    PPU.FixedBlue = 10;
    Shadow(0x2131, 0x21);
    Shadow(0x2130, 0x02);
    DrawFrame();
    // On the left, BG1 (20, 20, 4) plus fixed blue 10 gives blue 14. On the right, the backdrop
    // plus BG2 gives (6, 24, 31), with blue saturating at 31.
    EXPECT_EQ(Pixel(10, 10), Raw(20, 20, 14));
    EXPECT_EQ(Pixel(200, 10), Raw(6, 24, 31));
}

TEST_F(RenderFrameTest, MathInsideAnAbsentColourWindowIsOff)
{
    MainScreen(0x01);
    SubScreen(0x02);
    Shadow(0x2131, 0x21);
    Shadow(0x2130, 0x12); // math only inside the colour window, which no window defines
    DrawFrame();
    // Both halves keep their own colours, as if no math had been asked.
    EXPECT_EQ(Pixel(10, 10), Bg1());
    EXPECT_EQ(Pixel(200, 10), Backdrop());
}

TEST_F(RenderFrameTest, ColourWindowLimitsColourMath)
{
    MainScreen(0x01);
    SubScreen(0x02);
    Shadow(0x2131, 0x21);
    Shadow(0x2130, 0x12); // math inside the colour window [8, 15] and [200, 207]
    Window1(8, 15);
    Window2(200, 207);
    UseWindow1(AREA_COLOUR);
    UseWindow2(AREA_COLOUR);
    // With logic 0 a pixel inside either window counts as inside, as the probes at 8-15 and 200
    // show; the edges at 7, 16 and 199 stay plain.
    PPU.WinLogic[AREA_COLOUR] = 0;
    DrawFrame();
    EXPECT_EQ(Pixel(7, 10), Bg1());
    EXPECT_EQ(Pixel(8, 10), Raw(26, 44, 28));
    EXPECT_EQ(Pixel(15, 10), Raw(26, 44, 28));
    EXPECT_EQ(Pixel(16, 10), Bg1());
    EXPECT_EQ(Pixel(199, 10), Backdrop());
    EXPECT_EQ(Pixel(200, 10), Raw(6, 24, 31));
}

TEST_F(RenderFrameTest, ColourWindowForcesTheMainScreenBlack)
{
    MainScreen(0x01);
    Window1(100, 150);
    UseWindow1(AREA_COLOUR);
    struct Case {
        uint8_t control;
        bool blackInside, blackOutside;
    } cases[] = {{0x00, false, false}, {0x40, false, true}, {0x80, true, false}, {0xC0, true, true}};
    for (const Case& c : cases) {
        Shadow(0x2130, c.control);
        for (int transparency : {1, 0}) {
            EmuSettings.Transparency = transparency;
            DrawFrame();
            const auto what = ::testing::Message()
                              << "$2130 " << int(c.control) << " transparency " << transparency;
            if (transparency == 0) {
                // Without colour math the black is not drawn, but layers still keep out of it.
                EXPECT_EQ(Pixel(99, 5), c.blackOutside ? Backdrop() : Bg1()) << what;
                EXPECT_EQ(Pixel(120, 5), c.blackInside ? Backdrop() : Bg1()) << what;
                continue;
            }
            // x 127 is the last BG1 column and x 128 the first backdrop column, so both kinds of
            // main-screen pixel are checked inside the window.
            EXPECT_EQ(Pixel(99, 5), c.blackOutside ? 0 : Bg1()) << what;
            EXPECT_EQ(Pixel(100, 5), c.blackInside ? 0 : Bg1()) << what;
            EXPECT_EQ(Pixel(127, 5), c.blackInside ? 0 : Bg1()) << what;
            EXPECT_EQ(Pixel(128, 5), c.blackInside ? 0 : Backdrop()) << what;
            EXPECT_EQ(Pixel(151, 5), c.blackOutside ? 0 : Backdrop()) << what;
        }
    }
}

TEST_F(RenderFrameTest, ColourWindowBlackOnTheMainScreenWithColourMath)
{
    // Main keeps colours only outside [100, 150]; colour math adds the fixed colour everywhere.
    MainScreen(0x01);
    Window1(100, 150);
    UseWindow1(AREA_COLOUR);
    Shadow(0x2130, 0x80);
    Shadow(0x2131, 0x21);
    PPU.FixedRed = 4;
    DrawFrame();
    // Outside the window, x 99 is BG1 plus red 4, (24, 20, 4), and x 151 is the backdrop plus red
    // 4, (4, 0, 8). Inside, both become (4, 0, 0).
    EXPECT_EQ(Pixel(99, 5), Raw(24, 20, 4));
    EXPECT_EQ(Pixel(100, 5), Raw(4, 0, 0)) << "black plus the fixed colour";
    EXPECT_EQ(Pixel(150, 5), Raw(4, 0, 0));
    EXPECT_EQ(Pixel(151, 5), Raw(4, 0, 8));
}

TEST_F(RenderFrameTest, PseudoHiresAveragesTheTwoScreens)
{
    MainScreen(0x01);
    SubScreen(0x02);
    Shadow(0x2133, 0x08);
    DrawFrame();
    // Bit 0x08 in $2133 averages main and sub: BG1 (20, 20, 4) and BG2 (6, 24, 24) give (13, 22,
    // 14).
    EXPECT_EQ(Pixel(10, 10), Raw(13, 22, 14));
    // Where BG1 has nothing, the main screen's backdrop is averaged with BG2.
    EXPECT_EQ(Pixel(200, 10), Raw(3, 12, 16));
    // A layer on both screens averages with itself.
    SubScreen(0x03);
    // BG1 now lies over BG2 on the sub screen's left half too, so both screens show BG1 there; the
    // right half still has only BG2 on the sub screen.
    DrawFrame();
    EXPECT_EQ(Pixel(10, 10), Bg1());
    EXPECT_EQ(Pixel(200, 10), Raw(3, 12, 16));
}

TEST_F(RenderFrameTest, TransparencyOffShowsSubScreenLayersOnTheMainScreen)
{
    EmuSettings.Transparency = 0;
    MainScreen(0x00);
    SubScreen(0x02);
    Shadow(0x2131, 0x00);
    DrawFrame();
    EXPECT_EQ(Pixel(10, 10), Backdrop()) << "no colour math asked: the sub screen is not shown";
    // Asking math for BG2 (0x02) with transparency off shows the sub screen's BG2 plainly over the
    // empty main screen, on both halves.
    Shadow(0x2131, 0x02);
    DrawFrame();
    EXPECT_EQ(Pixel(10, 10), Bg2());
    EXPECT_EQ(Pixel(200, 10), Bg2());
}

TEST_F(RenderFrameTest, SkippedFramesAreNeitherCapturedNorPresented)
{
    MainScreen(0x01);
    Render.DrawThisFrame = 0;
    DrawFrame();
    EXPECT_EQ(presentedFrames, 0);
    EXPECT_EQ(Pixel(0, 0), 0xAAAA);
    // Even an undrawn frame advances the band bookkeeping, so no lines stay pending.
    EXPECT_EQ(Render.LinesDone, Render.LineReached);
    Render.DrawThisFrame = 1;
    DrawFrame();
    EXPECT_EQ(presentedFrames, 1);
    EXPECT_EQ(Pixel(0, 0), Bg1());
}

TEST_F(RenderFrameTest, OverscanFrameHas239Lines)
{
    MainScreen(0x01);
    DrawFrame(239);
    EXPECT_EQ(Render.OutputHeight, 239u);
    EXPECT_EQ(Pixel(0, 238), Bg1());
}

TEST_F(RenderFrameTest, FrameRateSampleCountsDrawnFramesPerSecond)
{
    MemoryMap.FramesPerSecond = 50;
    Render.FramesEmulated = Render.FramesDrawn = 0;
    for (int frame = 0; frame < 50; frame++) {
        // Only odd frames are drawn, 25 of 50; at 50 frames per second that is one second's worth,
        // and the shown sample must be 25.
        Render.DrawThisFrame = frame % 2;
        DrawFrame();
    }
    EXPECT_EQ(Render.FramesDrawnShown, 25u);
}

} // namespace
