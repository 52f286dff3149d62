// The SPC700's three timers: periods, the per-line tick rates, the 4-bit counters that clear when
// read, and how the $F1 enables restart them.
#include "tests/sound/spc_fixture.h"

namespace {

class SpcTimers : public SpcFixture {
  protected:
    // Runs line ends for scan lines first .. first + count - 1.
    static void RunLines(int count, uint32_t first = 1)
    {
        for (int i = 0; i < count; i++)
            KorApuLineEnd(1368, first + uint32_t(i));
    }
};

struct PeriodCase {
    int Timer;
    uint8_t PeriodByte; // value written to $FA + timer
    int Lines;
    uint8_t Counter; // expected $FD + timer afterwards
};

TEST_F(SpcTimers, CountAtTheirLineRates)
{
    // clang-format off
    const PeriodCase cases[] = {
        {0, 1, 10, 5},   // timers 0 and 1 tick on odd lines only
        {0, 4, 16, 2},
        {1, 3, 12, 2},
        {1, 0, 512, 1},  // 0 is a period of 256
        {1, 0, 510, 0},
        {2, 4, 10, 10},  // timer 2 takes four ticks every line
        {2, 1, 3, 12},
        {2, 1, 5, 4},    // 20 steps: the counter is 4 bits wide
        {2, 0, 64, 1},
        {2, 0, 63, 0},
    };
    // clang-format on
    for (const PeriodCase& c : cases) {
        SetUp();
        KorSpcWrite(0xFA + c.Timer, c.PeriodByte);
        KorSpcWrite(0xF1, uint8_t(1 << c.Timer));
        uint8_t before[3] = {SpcRam[0xFD], SpcRam[0xFE], SpcRam[0xFF]};
        RunLines(c.Lines);
        EXPECT_EQ(SpcRam[0xFD + c.Timer], c.Counter)
            << "timer " << c.Timer << " period byte " << int(c.PeriodByte) << " lines " << c.Lines;
        for (int other = 0; other < 3; other++) {
            if (other == c.Timer) continue;
            EXPECT_EQ(SpcRam[0xFD + other], before[other]) << "timer " << other << " ran while off";
        }
    }
}

TEST_F(SpcTimers, PeriodWriteTakesEffectAtOnce)
{
    KorSpcWrite(0xFA, 0);
    EXPECT_EQ(APU.TimerPeriod[0], 256);
    KorSpcWrite(0xF1, 0x01);
    KorSpcWrite(0xFA, 2);
    EXPECT_EQ(APU.TimerPeriod[0], 2);
    EXPECT_EQ(SpcRam[0xFA], 2);
    RunLines(4);
    EXPECT_EQ(SpcRam[0xFD], 1);
}

TEST_F(SpcTimers, ReadingTheCounterClearsIt)
{
    KorSpcWrite(0xFC, 1);
    KorSpcWrite(0xF1, 0x04);
    RunLines(1); // four steps
    // MOV A,$FF ; MOV X,A ; MOV A,$FF
    LoadProgram(0x0400, {0xE4, 0xFF, 0x5D, 0xE4, 0xFF});
    Step(3);
    EXPECT_EQ(SpcRegisters.RegX, 4);
    EXPECT_EQ(SpcRegisters.RegA, 0);
    EXPECT_EQ(SpcRam[0xFF], 0);
}

TEST_F(SpcTimers, CounterWritesAreIgnored)
{
    KorSpcWrite(0xF1, 0x01);
    KorSpcWrite(0xFA, 1);
    RunLines(6); // three steps
    KorSpcWrite(0xFD, 9);
    KorSpcWritePage(0xFD, 9);
    EXPECT_EQ(SpcRam[0xFD], 3);
}

TEST_F(SpcTimers, EnablingARunningTimerKeepsItsCount)
{
    KorSpcWrite(0xFA, 2);
    KorSpcWrite(0xF1, 0x01);
    RunLines(2); // line 1 ticks once
    ASSERT_EQ(APU.TimerCount[0], 1);
    KorSpcWrite(0xF1, 0x01);
    EXPECT_EQ(APU.TimerCount[0], 1);
    RunLines(1, 3);
    EXPECT_EQ(SpcRam[0xFD], 1);

    // Off and on again restarts it, counter included.
    RunLines(2, 4); // line 5 ticks once more
    KorSpcWrite(0xF1, 0x00);
    KorSpcWrite(0xF1, 0x01);
    EXPECT_EQ(APU.TimerCount[0], 0);
    EXPECT_EQ(SpcRam[0xFD], 0);
}

TEST_F(SpcTimers, TickWakesASleepingSpc700)
{
    KorSpcWrite(0xFB, 1);
    KorSpcWrite(0xF1, 0x02);
    SpcCore.SpcRunning = 0;
    SpcCore.WakeCount = 0;
    RunLines(1, 2); // even line: timer 1 does not tick
    EXPECT_EQ(SpcCore.SpcRunning, 0);
    RunLines(1, 3);
    EXPECT_EQ(SpcCore.SpcRunning, 1);
    EXPECT_EQ(SpcCore.WakeCount, 1);
}

TEST_F(SpcTimers, LineEndRebasesTheClockOrHoldsItAtZero)
{
    APU.ApuClock = 1400;
    SpcCore.SpcRunning = 1;
    KorApuLineEnd(1368, 1);
    EXPECT_EQ(APU.ApuClock, 32);

    APU.ApuClock = 700;
    SpcCore.SpcRunning = 0;
    KorApuLineEnd(1368, 2);
    EXPECT_EQ(APU.ApuClock, 0);
}

} // namespace
