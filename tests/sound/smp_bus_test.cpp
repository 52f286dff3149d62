// The bus-cycle SPC700's timers and I/O page, through small programs.
#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/smp_bus.h"
#include "core/sound/spc700.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t PROGRAM_AT = 0x0200;

class SmpBusTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest(1);
        EmuSettings.ApuRunsAtReset = 1;
        SpcFlatRam = false;
        SpcBusCycles = true;
        KorSpcReset();
    }

    // Runs `program` from PROGRAM_AT until the SPC700 passes its last byte.
    static void Run(const std::vector<uint8_t>& program)
    {
        for (size_t i = 0; i < program.size(); i++)
            SpcRam[PROGRAM_AT + i] = program[i];
        SpcJump(PROGRAM_AT);
        SpcCore.SpcRunning = 1;
        for (int guard = 0; guard < 10000 && SpcPc() < PROGRAM_AT + program.size(); guard++)
            KorSpcStep();
    }
};

struct TimerRateCase {
    int Timer;
    uint8_t Divider;
    int ClocksBetweenReads;
    int Ticks;
};

// Two reads of a counter a known number of SPC700 clocks (1.024 MHz) apart: the first clears it, the
// second returns the ticks between them whatever the stages' phase, when the span is a whole number
// of timer periods. Timers 0 and 1 step every 128 clocks (8 kHz) times the divider, timer 2 every 16
// (64 kHz) times the divider.
class SmpTimerRate : public SmpBusTest, public ::testing::WithParamInterface<TimerRateCase> {};

TEST_P(SmpTimerRate, CountsStageEdgesOverTheDivider)
{
    const TimerRateCase& c = GetParam();
    const uint8_t counter = uint8_t(0xFD + c.Timer);
    std::vector<uint8_t> program = {
        0x8F,
        c.Divider,
        uint8_t(0xFA + c.Timer), // MOV $FA+t,#divider
        0x8F,
        uint8_t(1 << c.Timer),
        0xF1, // MOV $F1,#timer bit
        0xF8,
        counter, // MOV X,counter: clears it (read on its 3rd clock)
    };
    // The second read lands on the third clock of its instruction: fill the rest of the span.
    int filler = c.ClocksBetweenReads - 3;
    if (filler % 2) {
        program.insert(program.end(), {0xE4, 0x00}); // MOV A,$00: 3 clocks
        filler -= 3;
    }
    for (; filler > 0; filler -= 2)
        program.push_back(0x00);                    // NOP: 2 clocks
    program.insert(program.end(), {0xEB, counter}); // MOV Y,counter
    Run(program);
    EXPECT_EQ(SpcRegisters.RegY, c.Ticks);
}

INSTANTIATE_TEST_SUITE_P(Rates, SmpTimerRate,
                         ::testing::Values(TimerRateCase{0, 1, 128, 1}, TimerRateCase{1, 1, 256, 2},
                                           TimerRateCase{0, 2, 512, 2}, TimerRateCase{2, 1, 80, 5},
                                           TimerRateCase{2, 3, 192, 4}, TimerRateCase{2, 4, 128, 2}));

TEST_F(SmpBusTest, TestRegisterBitOneClearDropsRamWrites)
{
    Run({
        0xE8, 0x55,       // MOV A,#$55
        0x8F, 0x08, 0xF0, // MOV $F0,#$08: RAM writes off
        0xC5, 0x00, 0x03, // MOV $0300,A
        0x8F, 0x0A, 0xF0, // MOV $F0,#$0A: the reset value, writes on
        0xC5, 0x01, 0x03, // MOV $0301,A
    });
    EXPECT_NE(SpcRam[0x0300], 0x55);
    EXPECT_EQ(SpcRam[0x0301], 0x55);
}

TEST_F(SmpBusTest, ControlClearsThePortLatchesItNames)
{
    for (int port = 0; port < 4; port++)
        KorApuPortWrite(port, uint8_t(0x11 * (port + 1)));
    Run({
        0x8F, 0x10, 0xF1, // MOV $F1,#$10: clear $F4/$F5
        0xE4, 0xF4,       // MOV A,$F4
        0xF8, 0xF6,       // MOV X,$F6
    });
    EXPECT_EQ(SpcRegisters.RegA, 0);
    EXPECT_EQ(SpcRegisters.RegX, 0x33);
}

TEST_F(SmpBusTest, StartingATimerClearsItsCounter)
{
    // Timer 2 runs with divider 1 for 32 clocks (two ticks at least), is stopped and started again:
    // the counter restarts from 0, so a read 3 clocks after the start sees at most the one stage edge
    // that may fall between them.
    Run({
        0x8F, 0x01, 0xFC, // MOV $FC,#1
        0x8F, 0x04, 0xF1, // MOV $F1,#4
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // NOPs
        0x8F, 0x00, 0xF1,                               // MOV $F1,#0
        0x8F, 0x04, 0xF1,                               // MOV $F1,#4
        0xE4, 0xFF, // MOV A,$FF: 3 clocks after the start, fewer than one 16-clock stage
    });
    EXPECT_LE(SpcRegisters.RegA, 1);
}

TEST_F(SmpBusTest, StoppingATimerClearsItsCounter)
{
    // fullsnes, CONTROL bits 0-2: "0=Disable, set TnOUT=0 & reload divider". Timer 2 with divider 1
    // steps every 16 clocks; after 40 clocks of NOPs its counter holds 2 or more, and stopping it
    // leaves 0 to read.
    Run({
        0x8F, 0x01, 0xFC,                                           // MOV $FC,#1
        0x8F, 0x04, 0xF1,                                           // MOV $F1,#4
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // NOPs
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // NOPs
        0x8F, 0x00, 0xF1,                                           // MOV $F1,#0
        0xE4, 0xFF,                                                 // MOV A,$FF
    });
    EXPECT_EQ(SpcRegisters.RegA, 0);
}

struct BranchTimingCase {
    uint8_t Test;   // value written to $F0
    uint8_t Opcode; // a branch, run with Z set
    int Clocks;
};

// TEST bits 4-5 and 6-7 stretch RAM and I/O accesses (one wait each here, so every such cycle takes
// 2 clocks). The chip gives the two internal cycles of a taken conditional branch I/O timing
// whatever the opcode's own entry in the internal-cycle table: BEQ's entry is 0, BNE's and BRA's 2,
// and all three take 1 + 1 clocks for their opcode and displacement fetches from RAM and the I/O
// time twice. blargg's test_timer_speed counts a loop of ADDW, MOV X,$FD and BEQ against the timers
// this way.
class SmpBranchTiming : public SmpBusTest, public ::testing::WithParamInterface<BranchTimingCase> {};

TEST_P(SmpBranchTiming, TakenBranchInternalCyclesUseIoTiming)
{
    const BranchTimingCase& c = GetParam();
    const std::vector<uint8_t> program = {
        0xE8,     0x00,         // MOV A,#0: Z set
        0x8F,     c.Test, 0xF0, // MOV $F0,#test
        c.Opcode, 0x00,         // the branch, to the next instruction
    };
    for (size_t i = 0; i < program.size(); i++)
        SpcRam[PROGRAM_AT + i] = program[i];
    SpcJump(PROGRAM_AT);
    SpcCore.SpcRunning = 1;
    KorSpcStep();
    KorSpcStep();
    const int64_t before = SmpBus.Cycle;
    KorSpcStep();
    EXPECT_EQ(SmpBus.Cycle - before, c.Clocks);
    EXPECT_EQ(SpcPc(), PROGRAM_AT + program.size());
}

INSTANTIATE_TEST_SUITE_P(
    WaitStates, SmpBranchTiming,
    ::testing::Values(BranchTimingCase{0x4A, 0xF0, 1 + 1 + 2 + 2}, // BEQ taken, I/O waits
                      BranchTimingCase{0x4A, 0x2F, 1 + 1 + 2 + 2}, // BRA, I/O waits
                      BranchTimingCase{0x4A, 0xD0, 1 + 1},         // BNE not taken
                      BranchTimingCase{0x1A, 0xF0, 2 + 2 + 1 + 1}, // BEQ taken, RAM waits
                      BranchTimingCase{0x1A, 0x2F, 2 + 2 + 1 + 1}, // BRA, RAM waits
                      BranchTimingCase{0x1A, 0xD0, 2 + 2}));       // BNE not taken, RAM waits

// A polling loop passed over in one go leaves the SPC700 where running every pass does: the same
// clock when the counter first reads non-zero, the same registers.
TEST_F(SmpBusTest, PassingOverAPollingLoopChangesNothingButTime)
{
    struct Outcome {
        int64_t ExitCycle;
        int32_t A, X;
    };
    const std::vector<uint8_t> program = {
        0x8F, 0x07, 0xFA, // MOV $FA,#7
        0x8F, 0x01, 0xF1, // MOV $F1,#1: timer 0 on
        0xE4, 0xF4,       // loop: MOV A,$F4
        0xE4, 0xFD,       // MOV A,$FD
        0xF0, 0xFA,       // BEQ loop
        0x5D,             // MOV X,A
    };
    auto run = [&](bool passOver) {
        KorSpcReset();
        for (size_t i = 0; i < program.size(); i++)
            SpcRam[PROGRAM_AT + i] = program[i];
        SpcJump(PROGRAM_AT);
        SpcCore.SpcRunning = 1;
        APU.ApuClock = 0;
        const uint32_t end = PROGRAM_AT + uint32_t(program.size());
        while (SpcPc() != end) {
            // Without passing over, the SPC700 may never run ahead of its own clock.
            SpcRunUntil = passOver ? 1 << 30 : APU.ApuClock;
            KorSpcStep();
        }
        return Outcome{SmpBus.Cycle, SpcRegisters.RegA, SpcRegisters.RegX};
    };
    const Outcome each = run(false);
    const Outcome over = run(true);
    EXPECT_EQ(over.ExitCycle, each.ExitCycle);
    EXPECT_EQ(over.A, each.A);
    EXPECT_EQ(over.X, 1);
    EXPECT_GE(each.ExitCycle, 7 * 128) << "timer 0 steps after 7 stages of 128 clocks";
}

} // namespace

// The 65c816 writes a port the SPC700 polls. With a cycle trace set every pass of the loop runs;
// without, the loop is parked and its passes counted on, and the write first runs the pass in flight
// up to the catch-up's target. Either way the SPC700 leaves the loop at the same clock with the
// value written, wherever the write falls within a pass and however the catch-ups are cut.
struct ParkedWriteCase {
    int32_t WriteAt;    // master cycles
    int32_t StepMaster; // master cycles per catch-up before the write
};

class SmpParkedLoopPortWrite : public SmpBusTest, public ::testing::WithParamInterface<ParkedWriteCase> {};

void IgnoreCycle(uint32_t, uint8_t, char) {}

TEST_P(SmpParkedLoopPortWrite, LeavesTheLoopAtTheSameClock)
{
    const ParkedWriteCase& c = GetParam();
    const std::vector<uint8_t> program = {
        0xE4, 0xF4, // loop: MOV A,$F4
        0xF0, 0xFC, // BEQ loop
        0x5D,       // MOV X,A
    };
    const uint32_t end = PROGRAM_AT + uint32_t(program.size());
    auto run = [&](bool everyPass) {
        KorSpcReset();
        SmpTrace = everyPass ? IgnoreCycle : nullptr;
        for (size_t i = 0; i < program.size(); i++)
            SpcRam[PROGRAM_AT + i] = program[i];
        SpcJump(PROGRAM_AT);
        SpcCore.SpcRunning = 1;
        APU.ApuClock = 0;
        for (int32_t at = c.StepMaster; at < c.WriteAt; at += c.StepMaster)
            KorSpcCatchUp(at);
        KorSpcCatchUp(c.WriteAt);
        KorApuPortWrite(0, 0x42);
        for (int32_t at = c.WriteAt; SpcPc() != end && at < c.WriteAt + 10000; at += SPC_DEFAULT_CYCLE_UNIT)
            KorSpcCatchUp(at);
        SmpTrace = nullptr;
        EXPECT_EQ(SpcPc(), end);
        EXPECT_EQ(SpcRegisters.RegA, 0x42);
        return SmpBus.Cycle;
    };
    const int64_t everyPass = run(true);
    const int64_t parked = run(false);
    EXPECT_EQ(parked, everyPass);
}

// A pass of the loop is 3 + 4 = 7 clocks, 147 master cycles: writes at several points of a pass,
// after one long catch-up or many short ones.
INSTANTIATE_TEST_SUITE_P(WritePoints, SmpParkedLoopPortWrite,
                         ::testing::Values(ParkedWriteCase{2000, 2000}, ParkedWriteCase{2021, 2021},
                                           ParkedWriteCase{2042, 2042}, ParkedWriteCase{2063, 2063},
                                           ParkedWriteCase{2084, 2084}, ParkedWriteCase{2105, 2105},
                                           ParkedWriteCase{2126, 2126}, ParkedWriteCase{2147, 2147},
                                           ParkedWriteCase{2063, 21}, ParkedWriteCase{2126, 50},
                                           ParkedWriteCase{20003, 20003}));
