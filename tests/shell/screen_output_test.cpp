// The surface and its copies in the four display modes, the centring, and the frame-skip rules.
#include <gtest/gtest.h>

#include <vector>

#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/picture/renderer_context.h"
#include "core/settings.h"
#include "shell/screen_output.h"
#include "shell/settings_store.h"
#include "shell_fixture.h"

namespace {
class ScreenOutputTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        DrawContext.MainPixels = FrameBuffer;
        DrawContext.SubPixels = SubScreenBuffer;
        for (int i = 0; i < FRAME_PIXELS; ++i)
            FrameBuffer[i] = static_cast<uint16_t>(i * 31 + 1);
    }
    void TearDown() override
    {
        FreeScreenSurface();
        EmuSettings.Display2xMode = EmuSettings.DisplayScanline = 0;
    }
    static uint16_t Source(int row, int column) { return FrameBuffer[row * FRAME_WIDTH + column]; }
    static uint16_t Surface(int row, int column)
    {
        return ScreenSurface.Pixels[row * ScreenSurface.Width + column];
    }
};

TEST_F(ScreenOutputTest, SurfaceShapeFollowsTheMode)
{
    struct Case {
        int Twice, Scanline;
        int32_t Width, Height;
        const char* Blit;
    };
    const Case cases[] = {
        // The 224 lines the game displays (doubled in 2x), centred on the 640 x 480 canvas.
        {0, 0, 256, -239, "blit 256x224 at 192,128"},
        {0, 1, 256, -239, "blit 256x224 at 192,128"},
        {1, 0, 512, -1024, "blit 512x448 at 64,16"},
        {1, 1, 512, -1024, "blit 512x448 at 64,16"},
    };
    for (const Case& c : cases) {
        EmuSettings.Display2xMode = c.Twice;
        EmuSettings.DisplayScanline = c.Scanline;
        ASSERT_EQ(CreateScreenSurface(), 1);
        EXPECT_EQ(ScreenSurface.Width, c.Width);
        EXPECT_EQ(ScreenSurface.Height, c.Height);
        EXPECT_EQ(ScreenSurface.RowPitchBytes, static_cast<uint32_t>(c.Width * 2));
        for (int i = 0; i < c.Width * -c.Height; ++i)
            ASSERT_EQ(ScreenSurface.Pixels[i], 0) << "starts black";
        // Only the plain mode lets the renderer draw straight into the surface.
        EXPECT_EQ(DrawContext.MainPixels == ScreenSurface.Pixels, !c.Twice && !c.Scanline);
        Calls.clear();
        EXPECT_TRUE(PresentFrame());
        EXPECT_EQ(Calls, std::vector<std::string>{c.Blit});
        FreeScreenSurface();
        EXPECT_EQ(DrawContext.MainPixels, FrameBuffer) << "never left pointing at freed memory";
    }
}

TEST_F(ScreenOutputTest, PlainModeCopiesNothing)
{
    ASSERT_EQ(CreateScreenSurface(), 1);
    PresentFrame();
    for (int i = 0; i < FRAME_PIXELS; ++i)
        ASSERT_EQ(ScreenSurface.Pixels[i], 0);
}

TEST_F(ScreenOutputTest, DoubleSizeMakesTwoByTwoBlocks)
{
    EmuSettings.Display2xMode = 1;
    ASSERT_EQ(CreateScreenSurface(), 1);
    PresentFrame();
    for (int row = 0; row < 239; ++row) {
        for (int column = 0; column < 256; ++column) {
            const uint16_t p = Source(row, column);
            ASSERT_EQ(Surface(2 * row, 2 * column), p);
            ASSERT_EQ(Surface(2 * row, 2 * column + 1), p);
            ASSERT_EQ(Surface(2 * row + 1, 2 * column), p);
            ASSERT_EQ(Surface(2 * row + 1, 2 * column + 1), p);
        }
    }
    for (int column = 0; column < 512; ++column)
        ASSERT_EQ(Surface(478, column), 0) << "nothing read past line 238";
}

TEST_F(ScreenOutputTest, DoubleSizeScanlinesLeaveTheOddRowsBlack)
{
    EmuSettings.Display2xMode = 1;
    EmuSettings.DisplayScanline = 1;
    ASSERT_EQ(CreateScreenSurface(), 1);
    PresentFrame();
    PresentFrame();
    for (int row = 0; row < 239; ++row) {
        for (int column = 0; column < 256; ++column) {
            ASSERT_EQ(Surface(2 * row, 2 * column + 1), Source(row, column));
            ASSERT_EQ(Surface(2 * row + 1, 2 * column), 0);
        }
    }
    EXPECT_EQ(ScanlineParity, 0) << "the parity belongs to the single-size mode";
}

TEST_F(ScreenOutputTest, SingleSizeScanlinesRenewHalfTheRowsAlternately)
{
    EmuSettings.DisplayScanline = 1;
    ASSERT_EQ(CreateScreenSurface(), 1);
    PresentFrame(); // parity 0: the odd rows 1 .. 237
    for (int row = 0; row < 239; ++row) {
        ASSERT_EQ(Surface(row, 17), row % 2 ? Source(row, 17) : 0) << row;
    }
    for (int i = 0; i < FRAME_PIXELS; ++i)
        FrameBuffer[i] = 0x1234;
    PresentFrame(); // parity 1: the even rows 0 .. 238
    for (int row = 0; row < 239; ++row) {
        ASSERT_EQ(Surface(row, 200), row % 2 ? static_cast<uint16_t>((row * 256 + 200) * 31 + 1) : 0x1234)
            << row;
    }
    EXPECT_EQ(ScanlineParity, 0);
}

TEST_F(ScreenOutputTest, MissingPixelsStillBlit)
{
    PresentFrame();
    EXPECT_EQ(Calls, std::vector<std::string>{"blit 256x224 at 192,128 empty"});
}

// Drawn frames of a run of 20 with automatic skipping off: 'x' drawn, '.' skipped.
std::string FixedPattern(uint32_t frameSkip)
{
    uint32_t draw = 1, skipped = 0;
    std::string pattern;
    for (int frame = 0; frame < 20; ++frame) {
        pattern += draw ? 'x' : '.';
        DecideFrameSkip(false, frameSkip, 0.0, draw, skipped);
    }
    return pattern;
}

TEST(FrameSkip, FixedRuleDrawsOneFrameThenSkipsN)
{
    EXPECT_EQ(FixedPattern(0), "xxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(FixedPattern(1), "x.x.x.x.x.x.x.x.x.x.");
    EXPECT_EQ(FixedPattern(5), "x.....x.....x.....x.") << "frames 1, 7, 13, 19";
    EXPECT_EQ(FixedPattern(0xFFFFFFFF), "x...................") << "unsigned comparison";
}

TEST_F(ScreenOutputTest, AutomaticSkipDrawsWhileFramesComeFast)
{
    ShellSettings.AutoSkip = 1;
    ShellSettings.FrameSkip = 2;
    FrameTiming.Frequency = 1000000; // microsecond ticks
    struct Step {
        uint64_t GapMicros;
        uint64_t WaitedMicros;
        uint32_t Draw, Skipped;
    };
    const Step steps[] = {
        // The first decision compares against 0 and follows the fixed rule.
        {5000000, 0, 0, 1}, {10000, 0, 1, 0}, // 10 ms apart: drawn
        {10000, 0, 1, 0},   {20000, 0, 0, 1}, // 20 ms: the fixed pattern
        {20000, 0, 0, 2},   {20000, 0, 1, 0},
        {20000, 0, 0, 1},   {16000, 6000, 1, 0}, // 16 ms of which 6 ms were spent waiting: 10 ms of work
        {12999, 0, 1, 0},   {13000, 0, 0, 1},
    };
    Render.DrawThisFrame = 1;
    Render.FramesSkipped = 0;
    FakeCounter = 5000000;
    for (const Step& step : steps) {
        if (&step != &steps[0]) FakeCounter += step.GapMicros;
        FrameTiming.WaitedCounts = step.WaitedMicros;
        UpdateFrameSkip();
        EXPECT_EQ(Render.DrawThisFrame, step.Draw) << step.GapMicros;
        EXPECT_EQ(Render.FramesSkipped, step.Skipped) << step.GapMicros;
        EXPECT_EQ(FrameTiming.WaitedCounts, 0u);
        EXPECT_EQ(FrameTiming.PreviousCounter, FakeCounter);
    }
}

TEST_F(ScreenOutputTest, AutomaticSkipOffIgnoresTheClock)
{
    ShellSettings.AutoSkip = 0;
    ShellSettings.FrameSkip = 1;
    Render.DrawThisFrame = 1;
    Render.FramesSkipped = 0;
    FakeCounter = 123;
    UpdateFrameSkip();
    EXPECT_EQ(Render.DrawThisFrame, 0u);
    EXPECT_EQ(FrameTiming.PreviousCounter, 0u);
}
} // namespace
