// The GSU plotter: where PLOT puts a pixel for every colour mode and screen height, transparency,
// dither and the colour register options, and RPIX reading it back.
#include <algorithm>
#include <map>

#include "tests/coproc/gsu_fixture.h"

namespace {

struct PlotCase {
    const char* Name;
    uint8_t ScreenMode; // SCMR colour mode and height bits
    uint8_t ScreenBaseKb;
    uint8_t PlotOption; // POR, set by CMODE
    uint8_t Colour;     // given to COLOR
    uint8_t X, Y;
    uint8_t Fill;                        // RAM contents before the plot
    std::map<uint32_t, uint8_t> Changed; // RAM bytes the plot changes, with their new values
};

GsuBytes PlotProgram(uint8_t plotOption, uint8_t colour, uint8_t x, uint8_t y)
{
    return Join(
        {Iwt(0, plotOption), Alt1(0x4E), Iwt(0, colour), Op(0x4E), Iwt(1, x), Iwt(2, y), Op(0x4C), STOP});
}

class GsuPlot : public GsuFixture, public ::testing::WithParamInterface<PlotCase> {};

TEST_P(GsuPlot, ChangesExactlyThePixelsBits)
{
    const PlotCase& c = GetParam();
    std::memset(Ram(), c.Fill, 0x20000);
    Write(0x303A, c.ScreenMode | BOTH_BUSES);
    Write(0x3038, c.ScreenBaseKb);
    Run(PlotProgram(c.PlotOption, c.Colour, c.X, c.Y));
    ASSERT_FALSE(Sfr() & SFR_GO);
    std::map<uint32_t, uint8_t> changed;
    for (uint32_t offset = 0; offset < 0x20000; offset++)
        if (Ram()[offset] != c.Fill) changed[offset] = Ram()[offset];
    EXPECT_EQ(changed, c.Changed) << c.Name;
    EXPECT_EQ(Reg(1), c.X + 1) << c.Name << ": PLOT steps R1";
}

const PlotCase PlotCases[] = {
    // 2 bits: character (1, 0) of a 16-row column layout is 16 characters of 16 bytes in.
    {"2bpp, 128 lines", MODE_2BPP, 0, 0, 3, 9, 3, 0, {{262, 0x40}, {263, 0x40}}},
    {"2bpp, 160 lines", MODE_2BPP | HEIGHT_160, 0, 0, 2, 17, 9, 0, {{659, 0x40}}},
    {"4bpp, 128 lines", MODE_4BPP, 0, 0, 5, 9, 3, 0, {{518, 0x40}, {534, 0x40}}},
    {"4bpp (mode 2), 192 lines, last pixel",
     MODE_4BPP_TOO | HEIGHT_192,
     0,
     0,
     0xA,
     255,
     191,
     0,
     {{24559, 0x01}, {24575, 0x01}}},
    {"8bpp, 160 lines", MODE_8BPP | HEIGHT_160, 0, 0, 0x81, 0, 159, 0, {{1230, 0x80}, {1279, 0x80}}},
    // Sprite layout: four 128 x 128 quadrants of 16 x 16 characters, by POR or by SCMR.
    {"4bpp sprite layout by POR", MODE_4BPP, 0, POR_SPRITE_LAYOUT, 1, 130, 200, 0, {{29184, 0x20}}},
    {"4bpp sprite layout by SCMR", MODE_4BPP | HEIGHT_256, 0, 0, 1, 130, 200, 0, {{29184, 0x20}}},
    {"2bpp line below the screen", MODE_2BPP, 0, 0, 1, 0, 130, 0, {}},
    {"8bpp line 200 of a sprite layout",
     MODE_8BPP,
     0,
     POR_SPRITE_LAYOUT | POR_PLOT_COLOUR_ZERO,
     1,
     0,
     200,
     0,
     {{16384 * 2 + 9 * 16 * 64, 0x80}}},
    // Transparency.
    {"low nibble 0 is not plotted", MODE_4BPP, 0, 0, 0xF0, 0, 0, 0xFF, {}},
    {"POR bit 0 plots colour 0",
     MODE_4BPP,
     0,
     POR_PLOT_COLOUR_ZERO,
     0,
     0,
     0,
     0xFF,
     {{0, 0x7F}, {1, 0x7F}, {16, 0x7F}, {17, 0x7F}}},
    {"8bpp plots colour 0 outside the sprite layout",
     MODE_8BPP,
     0,
     0,
     0,
     0,
     0,
     0xFF,
     {{0, 0x7F}, {1, 0x7F}, {16, 0x7F}, {17, 0x7F}, {32, 0x7F}, {33, 0x7F}, {48, 0x7F}, {49, 0x7F}}},
    {"8bpp sprite layout skips a low nibble of 0", MODE_8BPP, 0, POR_SPRITE_LAYOUT, 0x10, 0, 0, 0xFF, {}},
    // Dither: the high nibble where x + y is odd.
    {"dither, even pixel", MODE_2BPP, 0, POR_DITHER, 0x21, 0, 0, 0, {{0, 0x80}}},
    {"dither, odd pixel", MODE_2BPP, 0, POR_DITHER, 0x21, 1, 0, 0, {{1, 0x40}}},
    // COLOR with the high-nibble option copies it into both nibbles.
    {"COLOR high nibble", MODE_4BPP, 0, POR_HIGH_NIBBLE, 0x50, 0, 0, 0, {{0, 0x80}, {16, 0x80}}},
    // Screen base in KB; moved down when the screen would pass the end of the 64 KB RAM.
    {"screen base", MODE_2BPP, 2, 0, 1, 0, 0, 0, {{2048, 0x80}}},
    {"screen base kept inside the RAM",
     MODE_4BPP | HEIGHT_192,
     0xFF,
     0,
     1,
     0,
     0,
     0,
     {{0x10000 - 24576, 0x80}}},
};

INSTANTIATE_TEST_SUITE_P(Table, GsuPlot, ::testing::ValuesIn(PlotCases));

TEST_F(GsuFixture, FreezeHighNibbleKeepsColourHighBits)
{
    // COLR = $A0, then with POR bit 3 only the low nibble of $05 enters: $A5, plotted in 8 bits.
    Write(0x303A, MODE_8BPP | BOTH_BUSES);
    Run(Join({Iwt(0, 0xA0), Op(0x4E), Iwt(0, POR_FREEZE_HIGH_NIBBLE), Alt1(0x4E), Iwt(0, 0x05), Op(0x4E),
              Iwt(1, 0), Iwt(2, 0), Op(0x4C), Iwt(1, 0), To(5), Alt1(0x4C), STOP}));
    EXPECT_EQ(Reg(0), 0x00A5);
}

TEST_F(GsuFixture, GetcTakesTheColourFromTheRomBuffer)
{
    MemoryMap.RomImage[0x0400] = 0x0C;
    Write(0x303A, MODE_4BPP | BOTH_BUSES);
    Run(Join({Iwt(14, 0x0400), Op(0xDF), Iwt(1, 3), Iwt(2, 0), Op(0x4C), Iwt(1, 3), Alt1(0x4C), STOP}));
    EXPECT_EQ(Reg(0), 0x000C);
    EXPECT_EQ(Ram()[16], 0x10); // planes 2 and 3 of pixel 3
    EXPECT_EQ(Ram()[17], 0x10);
}

struct ReadPixelCase {
    uint8_t ScreenMode;
    uint8_t Colour;
};

class GsuReadPixel : public GsuFixture, public ::testing::WithParamInterface<ReadPixelCase> {};

// RPIX returns what PLOT wrote, always in R0, and leaves the flags alone.
TEST_P(GsuReadPixel, ReadsBackThePlottedColourIntoR0)
{
    const ReadPixelCase& c = GetParam();
    Write(0x303A, c.ScreenMode | BOTH_BUSES);
    Run(Join({Iwt(0, c.Colour), Op(0x4E), Iwt(1, 77), Iwt(2, 101), Op(0x4C), Iwt(1, 77), Op(0x60),
              Iwt(0, 0x1234), To(5), Alt1(0x4C), STOP}));
    EXPECT_EQ(Reg(0), c.Colour);
    EXPECT_EQ(Reg(5), 0);
    EXPECT_EQ(Sfr() & (SFR_ZERO | SFR_CARRY), SFR_ZERO | SFR_CARRY); // from SUB R0
}

INSTANTIATE_TEST_SUITE_P(Table, GsuReadPixel,
                         ::testing::Values(ReadPixelCase{MODE_2BPP | HEIGHT_192, 3},
                                           ReadPixelCase{MODE_4BPP | HEIGHT_160, 0xB},
                                           ReadPixelCase{MODE_8BPP, 0xA5},
                                           ReadPixelCase{MODE_4BPP | HEIGHT_256, 0x7}));

TEST_F(GsuFixture, StopClearsThePlotOptions)
{
    // The first run plots in the sprite layout; after STOP the second plots in columns again.
    Write(0x303A, MODE_2BPP | BOTH_BUSES);
    Run(Join(
        {Iwt(0, POR_SPRITE_LAYOUT), Alt1(0x4E), Iwt(0, 1), Op(0x4E), Iwt(1, 8), Iwt(2, 0), Op(0x4C), STOP}));
    EXPECT_EQ(Ram()[16], 0x80); // character 1 of the row
    Run(Join({Iwt(0, 1), Op(0x4E), Iwt(1, 8), Iwt(2, 0), Op(0x4C), STOP}));
    EXPECT_EQ(Ram()[256], 0x80); // character 16: the next column
}

TEST_F(GsuFixture, ScreenRegistersWrittenBetweenRunsMoveThePlot)
{
    // The same program after each change of SCMR or SCBR: the pixel lands where the new screen has it.
    struct Screen {
        uint8_t Mode, BaseKb, Colour, X, Y;
        std::map<uint32_t, uint8_t> Changed;
    };
    const Screen screens[] = {
        {MODE_4BPP, 0, 5, 9, 3, {{518, 0x40}, {534, 0x40}}},
        {MODE_2BPP | HEIGHT_160, 0, 2, 17, 9, {{659, 0x40}}},
        {MODE_2BPP | HEIGHT_160, 2, 2, 17, 9, {{2048 + 659, 0x40}}},
        {MODE_8BPP | HEIGHT_160, 0, 0x81, 0, 159, {{1230, 0x80}, {1279, 0x80}}},
    };
    for (const Screen& screen : screens) {
        std::memset(Ram(), 0, 0x20000);
        Write(0x303A, screen.Mode | BOTH_BUSES);
        Write(0x3038, screen.BaseKb);
        Run(Join({Iwt(0, screen.Colour), Op(0x4E), Iwt(1, screen.X), Iwt(2, screen.Y), Op(0x4C), STOP}));
        std::map<uint32_t, uint8_t> changed;
        for (uint32_t offset = 0; offset < 0x20000; offset++)
            if (Ram()[offset] != 0) changed[offset] = Ram()[offset];
        EXPECT_EQ(changed, screen.Changed) << "mode " << int(screen.Mode) << ", base " << int(screen.BaseKb);
    }
}

} // namespace
