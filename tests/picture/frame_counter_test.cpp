// The frame counter: its glyphs (checked against the digit pictures the font must show), its place
// in the bottom-left corner, and the numbers it shows after frames drawn and skipped.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/picture/frame_counter.h"
#include "tests/picture/render_fixture.h"

namespace {

// The counter's glyphs, rows top to bottom: # white, . black, - left alone.
const std::map<char, std::vector<std::string>> GLYPHS = {
    {'0',
     {"--.-----", "-.#.----", ".#.#.---", ".#.#.---", ".#.#.---", ".#.#.---", "-.#.----", "--.-----",
      "--------"}},
    {'1',
     {"--.-----", "-.#.----", ".##.----", "-.#.----", "-.#.----", "-.#.----", ".###.---", "-...----",
      "--------"}},
    {'2',
     {"--..----", "-.##.---", ".#..#.--", "-.-.#.--", "--.#.---", "-.#..---", ".####.--", "-....---",
      "--------"}},
    {'3',
     {"-....---", ".####.--", "-...#.--", "-.##.---", "-...#.--", ".#..#.--", "-.##.---", "--..----",
      "--------"}},
    {'4',
     {"---.----", "--.#.---", "-.##.---", ".#.#.---", ".####.--", "-..#.---", "--.#.---", "---.----",
      "--------"}},
    {'5',
     {"-....---", ".####.--", ".#...---", ".###.---", "-...#.--", ".#..#.--", "-.##.---", "--..----",
      "--------"}},
    {'6',
     {"--..----", "-.##.---", ".#..----", ".###.---", ".#..#.--", ".#..#.--", "-.##.---", "--..----",
      "--------"}},
    {'7',
     {"-....---", ".####.--", "-...#.--", "--.#.---", "--.#.---", "-.#.----", "-.#.----", "--.-----",
      "--------"}},
    {'8',
     {"--..----", "-.##.---", ".#..#.--", "-.##.---", ".#..#.--", ".#..#.--", "-.##.---", "--..----",
      "--------"}},
    {'9',
     {"--..----", "-.##.---", ".#..#.--", ".#..#.--", "-.###.--", "--..#.--", "-.##.---", "--..----",
      "--------"}},
    {'/',
     {"--------", "----.---", "---.#.--", "--.#.---", "-.#.----", ".#.-----", "-.------", "--------",
      "--------"}},
};

constexpr uint16_t PAPER = 0x1234;

class FrameCounterTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        for (auto& pixel : FrameBuffer)
            pixel = PAPER;
    }
    void TearDown() override { EmuSettings.DisplayFrameRate = 0; }

    // Compares the glyph's picture with the frame buffer at (column, line); left-alone pixels must
    // still hold `under`.
    static void ExpectGlyph(char code, int column, int line, uint16_t under)
    {
        const auto& rows = GLYPHS.at(code);
        for (int row = 0; row < 9; row++) {
            for (int i = 0; i < 8; i++) {
                const char c = rows[row][i];
                const uint16_t expected = c == '#' ? 0xFFFF : c == '.' ? 0x0000 : under;
                ASSERT_EQ(Pixel(column + i, line + row), expected)
                    << "glyph '" << code << "' row " << row << " column " << i;
            }
        }
    }
};

TEST_F(FrameCounterTest, EachCounterGlyphMatchesItsPicture)
{
    for (const auto& [code, rows] : GLYPHS) {
        SCOPED_TRACE(testing::Message() << "glyph '" << code << "'");
        for (auto& pixel : FrameBuffer)
            pixel = PAPER;
        KorDrawGlyph(100, 50, code);
        ExpectGlyph(code, 100, 50, PAPER);
    }
}

TEST_F(FrameCounterTest, GlyphsAtThePictureEdgesAreCut)
{
    KorDrawGlyph(-3, -4, '8');
    KorDrawGlyph(252, 235, '8');
    KorDrawGlyph(0, 0, 0x19);           // below the font: nothing
    KorDrawGlyph(0, 0, 0x80);           // above it: nothing
    EXPECT_EQ(Pixel(0, 0), 0x0000);     // '8' row 4, column 3 is black
    EXPECT_EQ(Pixel(255, 238), 0xFFFF); // '8' row 3, column 3
    EXPECT_EQ(Pixel(100, 100), PAPER);
}

// 224 lines: the counter's top is line 214, glyphs 7 columns apart from column 8 on.
TEST_F(FrameCounterTest, TheCounterSitsInTheBottomLeftCorner)
{
    for (int lines : {224, 239}) {
        SCOPED_TRACE(testing::Message() << lines << " lines");
        Render.OutputHeight = static_cast<uint32_t>(lines);
        Render.FramesDrawnShown = 45;
        MemoryMap.FramesPerSecond = 60;
        for (auto& pixel : FrameBuffer)
            pixel = PAPER;
        KorDrawFrameCounter();
        const int top = lines - 10;
        const std::string text = "45/60";
        // Neighbours share a column: compare each glyph's first 7 columns, then the last one's 8th.
        for (int i = 0; i < 5; i++) {
            const auto& rows = GLYPHS.at(text[i]);
            for (int row = 0; row < 9; row++) {
                for (int col = 0; col < (i == 4 ? 8 : 7); col++) {
                    const char c = rows[row][col];
                    const uint16_t expected = c == '#' ? 0xFFFF : c == '.' ? 0x0000 : PAPER;
                    ASSERT_EQ(Pixel(8 + 7 * i + col, top + row), expected) << text[i] << " row " << row;
                }
            }
        }
        // Nothing outside columns 8-43 and the nine lines.
        int touched = 0;
        for (int y = 0; y < FRAME_MAX_LINES; y++) {
            for (int x = 0; x < FRAME_WIDTH; x++) {
                const bool inside = x >= 8 && x <= 43 && y >= top && y <= top + 8;
                if (!inside && Pixel(x, y) != PAPER) touched++;
            }
        }
        EXPECT_EQ(touched, 0);
    }
}

TEST_F(FrameCounterTest, FramesDrawnAndSkippedShowAfterEachSecond)
{
    EmuSettings.DisplayFrameRate = 1;
    MemoryMap.FramesPerSecond = 50;
    Render.FramesDrawn = Render.FramesEmulated = 0;
    struct Second {
        int DrawEvery;
        const char* Shows;
    };
    // The first second is shown during the second one; its last frame is drawn to be seen.
    const Second seconds[] = {{1, "50/50"}, {2, "25/50"}};
    for (const Second& second : seconds) {
        for (int frame = 0; frame < 50; frame++) {
            Render.DrawThisFrame = frame % second.DrawEvery == 0;
            DrawFrame();
        }
        Render.DrawThisFrame = 1;
        DrawFrame();
        const uint16_t backdrop = Pixel(100, 100);
        for (int i = 0; i < 5; i++) {
            SCOPED_TRACE(second.Shows);
            // Compare columns 1-6 of each glyph, which no neighbour overlaps.
            const auto& rows = GLYPHS.at(second.Shows[i]);
            for (int row = 0; row < 9; row++) {
                for (int col = 1; col < 7; col++) {
                    const char c = rows[row][col];
                    const uint16_t expected = c == '#' ? 0xFFFF : c == '.' ? 0x0000 : backdrop;
                    ASSERT_EQ(Pixel(8 + 7 * i + col, 214 + row), expected) << "row " << row;
                }
            }
        }
        Render.FramesDrawn = Render.FramesEmulated = 0;
    }
}

TEST_F(FrameCounterTest, TheCounterIsDrawnOverAFinishedPictureWhateverItsBrightness)
{
    EmuSettings.DisplayFrameRate = 1;
    Render.FramesDrawnShown = 11;
    MemoryMap.FramesPerSecond = 60;
    SetColour(0, Bgr15(31, 31, 31));
    PPU.MasterLevel = 0;
    DrawFrame();
    KorStartFrame(); // the count is taken at frame start; keep the one set above
    Render.FramesDrawnShown = 11;
    KorEndFrame();
    EXPECT_EQ(Pixel(100, 100), 0x0000);
    ExpectGlyph('1', 8, 214, 0x0000);
}

TEST_F(FrameCounterTest, NothingIsDrawnWhenTheSettingIsOff)
{
    EmuSettings.DisplayFrameRate = 0;
    SetColour(0, Bgr15(2, 2, 2));
    DrawFrame();
    for (int y = 214; y < 223; y++) {
        for (int x = 8; x < 44; x++)
            ASSERT_EQ(Pixel(x, y), Out565(2, 2, 2));
    }
}

} // namespace
