// Span fills: a LOOP whose body is only PLOT (before LOOP, or in LOOP's delay slot) and NOPs. The
// pixels, R1, R12, the flags and the instruction count are those of the instructions one by one,
// whether the GSU runs to STOP at once or in the speed fix's 350-instruction slices.
#include <map>

#include "tests/coproc/gsu_fixture.h"

namespace {

constexpr uint64_t SLOW_SLICE = 350;

enum LoopShape {
    PLOT_IN_DELAY_SLOT, // R13 at LOOP: LOOP; PLOT (2 instructions a pixel)
    PLOT_BEFORE_LOOP,   // R13 at PLOT: PLOT; LOOP; NOP (3 instructions a pixel)
    PLOT_TWICE,         // R13 at PLOT: PLOT; LOOP; PLOT (3 instructions for 2 pixels)
};

uint32_t PlotsPerTurn(LoopShape shape) { return shape == PLOT_TWICE ? 2 : 1; }

struct PlotLoopCase {
    const char* Name;
    uint8_t ScreenMode; // SCMR colour mode and height bits
    uint8_t PlotOption; // POR
    uint8_t Colour;
    uint16_t X;
    uint8_t Y;
    uint16_t Count; // R12: turns of the loop
    LoopShape Shape;
    uint8_t Fill; // RAM contents before
    std::map<uint32_t, uint8_t> Changed;
};

GsuBytes PlotLoopProgram(const PlotLoopCase& c)
{
    const GsuBytes setup = Join({Iwt(0, c.PlotOption), Alt1(0x4E), Iwt(0, c.Colour), Op(0x4E), Iwt(1, c.X),
                                 Iwt(2, c.Y), Iwt(12, c.Count)});
    const auto head = static_cast<uint16_t>(setup.size() + 3); // after IWT R13
    const GsuBytes loop = c.Shape == PLOT_IN_DELAY_SLOT ? GsuBytes{0x3C, 0x4C}
                          : c.Shape == PLOT_TWICE       ? GsuBytes{0x4C, 0x3C, 0x4C}
                                                        : GsuBytes{0x4C, 0x3C, 0x01};
    return Join({setup, Iwt(13, head), loop, STOP});
}

// The NOP in the pipe at the start, eight setup instructions, IWT R13, the turns, STOP.
uint64_t InstructionsOf(const PlotLoopCase& c)
{
    return 11 + c.Count * (c.Shape == PLOT_IN_DELAY_SLOT ? 2u : 3u);
}

class GsuPlotLoop : public GsuFixture, public ::testing::WithParamInterface<PlotLoopCase> {
  protected:
    void ExpectResult(const PlotLoopCase& c, const char* how)
    {
        ASSERT_FALSE(Sfr() & SFR_GO) << how;
        std::map<uint32_t, uint8_t> changed;
        for (uint32_t offset = 0; offset < 0x20000; offset++)
            if (Ram()[offset] != c.Fill) changed[offset] = Ram()[offset];
        EXPECT_EQ(changed, c.Changed) << how;
        EXPECT_EQ(Reg(1), static_cast<uint16_t>(c.X + c.Count * PlotsPerTurn(c.Shape))) << how;
        EXPECT_EQ(Reg(12), 0) << how;
        EXPECT_TRUE(Sfr() & SFR_ZERO) << how << ": the last LOOP left R12 at 0";
        EXPECT_FALSE(Sfr() & SFR_SIGN) << how;
    }

    void Prepare(const PlotLoopCase& c)
    {
        std::memset(Ram(), c.Fill, 0x20000);
        Write(0x303A, c.ScreenMode | BOTH_BUSES);
    }
};

TEST_P(GsuPlotLoop, DrawsAsPlotByPlot)
{
    const PlotLoopCase& c = GetParam();
    Prepare(c);
    uint64_t before = KorGsuInstructionCount();
    Run(PlotLoopProgram(c));
    EXPECT_EQ(KorGsuInstructionCount() - before, InstructionsOf(c)) << "one run to STOP";
    ExpectResult(c, "one run to STOP");

    // In slices: every slice but the last runs exactly its 350 instructions.
    EmuSettings.SuperFxSpeedFix = 1;
    Prepare(c);
    before = KorGsuInstructionCount();
    Run(PlotLoopProgram(c));
    uint64_t total = KorGsuInstructionCount() - before;
    while (Sfr() & SFR_GO) {
        EXPECT_EQ(total % SLOW_SLICE, 0u) << "a slice ended early";
        before = KorGsuInstructionCount();
        KorSuperFxLineSlice();
        total += KorGsuInstructionCount() - before;
    }
    EXPECT_EQ(total, InstructionsOf(c)) << "in slices";
    ExpectResult(c, "in slices");
}

// 4 bits, 160 lines (20 character rows, 640 bytes a column), line 9: bytes 34, 35, 50 and 51 of
// character row 1 in every column, all planes set by colour 15.
std::map<uint32_t, uint8_t> WholeLine9Of160()
{
    std::map<uint32_t, uint8_t> changed;
    for (uint32_t column = 0; column < 32; column++)
        for (uint32_t byte : {34u, 35u, 50u, 51u})
            changed[column * 640 + byte] = 0xFF;
    return changed;
}

const PlotLoopCase PlotLoopCases[] = {
    // 2 bits, 128 lines: columns of 16 characters of 16 bytes (256 bytes). Dither on line 0: even
    // x take the low nibble (colour 1, plane 0), odd x the high one (colour 2, plane 1). Pixels 6-17:
    // the last two of column 0, all of column 1, the first two of column 2; the other bits stay set.
    {"delay slot, 2 bits, dither",
     MODE_2BPP,
     POR_DITHER,
     0x21,
     6,
     0,
     12,
     PLOT_IN_DELAY_SLOT,
     0xFF,
     {{0, 0xFE}, {1, 0xFD}, {256, 0xAA}, {257, 0x55}, {512, 0xBF}, {513, 0x7F}}},
    // 4 bits, 128 lines (512 bytes a column), line 1 (bytes 2, 3, 18, 19): even x take the high
    // nibble 5 (planes 0 and 2), odd x the low nibble 0, which is not plotted.
    {"before LOOP, 4 bits, dither and a transparent nibble",
     MODE_4BPP,
     POR_DITHER,
     0x50,
     0,
     1,
     10,
     PLOT_BEFORE_LOOP,
     0x00,
     {{2, 0xAA}, {18, 0xAA}, {514, 0x80}, {530, 0x80}}},
    {"transparent colour plots nothing", MODE_4BPP, 0, 0x30, 3, 5, 20, PLOT_BEFORE_LOOP, 0x00, {}},
    // 8 bits (1024 bytes a column): x 252-255 of column 31, then R1's low byte wraps to column 0;
    // colour $81 is planes 0 (byte 0) and 7 (byte 49).
    {"delay slot, 8 bits, across the right edge",
     MODE_8BPP,
     0,
     0x81,
     252,
     0,
     8,
     PLOT_IN_DELAY_SLOT,
     0x00,
     {{31744, 0x0F}, {31793, 0x0F}, {0, 0xF0}, {49, 0xF0}}},
    {"lines below the screen are not drawn",
     MODE_4BPP | HEIGHT_192,
     0,
     0x0F,
     0,
     200,
     40,
     PLOT_BEFORE_LOOP,
     0x00,
     {}},
    // 2 bits, line 2 (bytes 4 and 5): two PLOTs a turn, 4 turns fill pixels 0-7 with colour 3.
    {"two PLOTs a turn", MODE_2BPP, 0, 0x03, 0, 2, 4, PLOT_TWICE, 0x00, {{4, 0xFF}, {5, 0xFF}}},
    // 300 pixels from x = 0: the whole line, then its first 44 pixels again.
    {"longer than a line", MODE_4BPP | HEIGHT_160, 0, 0x0F, 0, 9, 300, PLOT_BEFORE_LOOP, 0x00,
     WholeLine9Of160()},
};

INSTANTIATE_TEST_SUITE_P(Table, GsuPlotLoop, ::testing::ValuesIn(PlotLoopCases));

TEST_F(GsuFixture, LoopOfNopsCountsEveryInstruction)
{
    // IWT R12, 1000; IWT R13, 6; LOOP; NOP; STOP: after the pipe's NOP, 2 + 2 x 1000 + 1
    // instructions, R12 back to 0.
    const uint64_t before = KorGsuInstructionCount();
    Run(Join({Iwt(12, 1000), Iwt(13, 6), Op(0x3C), Op(0x01), STOP}));
    EXPECT_EQ(KorGsuInstructionCount() - before, 2004u);
    EXPECT_EQ(Reg(12), 0);
    EXPECT_EQ(Reg(15), 10) << "past STOP and its NOP";
}

TEST_F(GsuFixture, LoopWithOtherWorkRunsItEveryTurn)
{
    // PLOT; INC R3; LOOP; NOP from R13: the INC keeps the loop on the ordinary path, its count shows.
    Write(0x303A, MODE_4BPP | BOTH_BUSES);
    Run(Join({Iwt(0, 1), Op(0x4E), Iwt(12, 16), Iwt(13, 10), Op(0x4C), Op(0xD3), Op(0x3C), Op(0x01), STOP}));
    EXPECT_EQ(Reg(3), 16);
    EXPECT_EQ(Reg(1), 16);
    EXPECT_EQ(Ram()[0], 0xFF);   // pixels 0-7, plane 0
    EXPECT_EQ(Ram()[512], 0xFF); // pixels 8-15
    EXPECT_EQ(Ram()[1], 0x00);
}

} // namespace
