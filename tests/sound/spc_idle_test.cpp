// Idle-loop detection: a loop that only polls a port or a timer counter puts the SPC700 to sleep
// after the passes its recent activity allows; the 65c816 or a timer wakes it.
#include "core/cpu/idle_loop.h"
#include "tests/sound/spc_fixture.h"

namespace {

class SpcIdle : public SpcFixture {
  protected:
    // $0300: MOV A,$F4 ; BNE $0300 (spins while port 0 is not zero)
    static void LoadPortPoll()
    {
        KorApuPortWrite(0, 0x01);
        LoadProgram(0x0300, {0xE4, 0xF4, 0xD0, 0xFC});
    }

    // Runs whole passes of a two-instruction loop until the SPC700 sleeps; returns the passes run.
    static int PassesUntilSleep(int limit)
    {
        for (int pass = 1; pass <= limit; pass++) {
            Step(2);
            if (!SpcCore.SpcRunning) return pass;
        }
        return 0;
    }
};

TEST_F(SpcIdle, PollingLoopSleepsAfterItsGracePasses)
{
    struct Case {
        int32_t WakeCount; // activity seen before the loop
        int SleepsOnPass;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {7, 3}};
    for (const Case& c : cases) {
        LoadPortPoll();
        SpcCore.WakeCount = c.WakeCount;
        EXPECT_EQ(PassesUntilSleep(10), c.SleepsOnPass) << "wake count " << c.WakeCount;
        EXPECT_EQ(Pc(), 0x0300u);
    }
}

TEST_F(SpcIdle, CpuPortWriteWakesTheLoop)
{
    LoadPortPoll(); // the port write leaves one activity: sleeps on the second pass
    ASSERT_EQ(PassesUntilSleep(10), 2);
    RunFor(5000);
    EXPECT_EQ(Pc(), 0x0300u) << "a sleeping SPC700 runs nothing";

    KorApuPortWrite(0, 0x00);
    EXPECT_EQ(SpcCore.SpcRunning, 1);
    Step(2);
    EXPECT_EQ(Pc(), 0x0304u) << "the loop sees the new value and falls through";
}

TEST_F(SpcIdle, TimerCounterPollSleepsAndTickWakes)
{
    KorSpcWrite(0xFA, 1);
    KorSpcWrite(0xF1, 0x01);
    // $0300: MOV A,$FD ; BEQ $0300
    LoadProgram(0x0300, {0xE4, 0xFD, 0xF0, 0xFC});
    SpcCore.WakeCount = 0;
    ASSERT_EQ(PassesUntilSleep(10), 1);
    KorApuLineEnd(1368, 1);
    EXPECT_EQ(SpcCore.SpcRunning, 1);
    Step(2);
    EXPECT_EQ(Pc(), 0x0304u);
    EXPECT_EQ(SpcRegisters.RegA, 1);
}

TEST_F(SpcIdle, LoopsThatDoNotPollKeepRunning)
{
    struct Case {
        const char* What;
        std::vector<uint8_t> Program;
        int IdleLoopSkip;
    };
    const Case cases[] = {
        {"idle-loop skip off", {0xE4, 0xF4, 0xD0, 0xFC}, 0},
        {"polls plain RAM", {0xE4, 0x10, 0xD0, 0xFC}, 1},
        {"counts in the loop", {0xE4, 0xF4, 0xAB, 0x20, 0xD0, 0xFA}, 1}, // MOV A,$F4 ; INC $20 ; BNE
        {"BVS is no polling branch", {0xE4, 0xF4, 0x70, 0xFC}, 1},
    };
    for (const Case& c : cases) {
        EmuSettings.IdleLoopSkip = c.IdleLoopSkip;
        KorApuPortWrite(0, 0x01);
        SpcRam[0x10] = 0x01;
        SpcRam[0x20] = 0x00;
        for (size_t i = 0; i < c.Program.size(); i++)
            SpcRam[0x0300 + i] = c.Program[i];
        SpcCore.PcPtr = SpcRam + 0x0300;
        SpcCore.PollPc1 = SpcCore.PollPc2 = SPC_NO_POLL;
        SpcCore.FlagV = 1;
        SpcCore.WakeCount = 0;
        for (int i = 0; i < 300; i++)
            KorSpcStep();
        EXPECT_EQ(SpcCore.SpcRunning, 1) << c.What;
        EXPECT_LT(Pc(), 0x0300u + c.Program.size()) << c.What << " left its loop";
    }
}

TEST_F(SpcIdle, RunAheadFromTheCpuIdleSkipStopsAtTheEvent)
{
    LoadPortPoll();
    SpcCore.WakeCount = 0;
    APU.ApuClock = 100;
    CPU.CycleCount = 300;
    CPU.NextEventCycle = 1024;
    KorSkipToNextEvent(CpuDispatch, CPU);
    EXPECT_EQ(APU.ApuClock, 1024);
    EXPECT_EQ(CPU.CycleCount, 1024);
    EXPECT_EQ(SpcCore.SpcRunning, 1) << "run-ahead never puts the SPC700 to sleep";
    EXPECT_EQ(CpuDispatch.CpuRunning, 1);
}

TEST_F(SpcIdle, SleepStopsUntilAPortAccess)
{
    LoadProgram(0x0200, {0xEF, 0xE8, 0x07}); // SLEEP ; MOV A,#7
    Step(1);
    EXPECT_EQ(SpcCore.SpcRunning, 0);
    EXPECT_EQ(Pc(), 0x0201u);
    RunFor(2000);
    EXPECT_EQ(Pc(), 0x0201u);
    KorApuPortRead(0);
    RunFor(0);
    EXPECT_EQ(SpcRegisters.RegA, 7);
}

} // namespace
