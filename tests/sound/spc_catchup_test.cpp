// Keeping the SPC700 in step with the 65c816: instruction costs in master cycles, the catch-up
// that runs it up to the CPU's clock, and the long bursts after a DMA transfer or a sleep.
#include "tests/sound/spc_fixture.h"

namespace {

using SpcCatchUp = SpcFixture;

// $0400: INCW $10 (6 cycles) ; BRA $0400 (4 cycles): one pass is 210 master cycles at 21.
constexpr int32_t PASS_CYCLES = 210;
void LoadCounterLoop()
{
    SpcRam[0x10] = SpcRam[0x11] = 0;
    SpcFixture::LoadProgram(0x0400, {0x3A, 0x10, 0x2F, 0xFC});
}
int Passes() { return SpcRam[0x10] | (SpcRam[0x11] << 8); }

TEST_F(SpcCatchUp, RunsWhileItsClockIsNotPastTheCpu)
{
    Poke(0x0200, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    SpcCore.PcPtr = SpcRam + 0x0200;
    RunFor(420); // NOPs of 42: the one starting at 420 still runs
    EXPECT_EQ(Pc(), 0x020Bu);
    EXPECT_EQ(APU.ApuClock, 462);
}

TEST_F(SpcCatchUp, TakenBranchesCostTwoCyclesMore)
{
    struct Case {
        const char* What;
        std::vector<uint8_t> Program;
        int32_t Cycles;
    };
    const Case cases[] = {
        {"BNE taken", {0xD0, 0x10}, 4},
        {"BEQ not taken", {0xF0, 0x10}, 2},
        {"BRA", {0x2F, 0x10}, 4},
        {"DBNZ Y taken", {0xFE, 0x10}, 6},
        {"CBNE taken", {0x2E, 0x30, 0x10}, 7},
        {"BBS not taken", {0x03, 0x30, 0x10}, 5},
        {"DIV", {0x9E}, 12},
    };
    for (const Case& c : cases) {
        SpcCore.ResultZN = 1; // Z clear
        SpcRegisters.RegY = 5;
        SpcRegisters.RegA = 1;
        SpcRegisters.RegX = 3;
        SpcRam[0x30] = 0;
        for (size_t i = 0; i < c.Program.size(); i++)
            SpcRam[0x0200 + i] = c.Program[i];
        SpcCore.PcPtr = SpcRam + 0x0200;
        APU.ApuClock = 0;
        KorSpcStep();
        EXPECT_EQ(APU.ApuClock, c.Cycles * 21) << c.What;
    }
}

TEST_F(SpcCatchUp, GameCycleUnitScalesEveryCost)
{
    SpcCore.CycleUnit = 15;
    KorSpcReset();
    EXPECT_EQ(SpcCore.CycleUnit2, 30);
    LoadProgram(0x0200, {0xD0, 0x10}); // BNE taken
    SpcCore.ResultZN = 1;
    APU.ApuClock = 0;
    KorSpcStep();
    EXPECT_EQ(APU.ApuClock, 4 * 15);
}

TEST_F(SpcCatchUp, LongDmaIsCaughtUpLineByLineAsInOneBurst)
{
    // A transfer that moved the CPU 3 lines and 100 cycles on: the catch-up goes event by event,
    // each line end rebasing both clocks, and must run exactly what one burst would run.
    const int32_t totalCycles = 3 * 1368 + 100;
    LoadCounterLoop();
    RunFor(totalCycles);
    const int burst = Passes();
    EXPECT_EQ(burst, totalCycles / PASS_CYCLES + 1);

    LoadCounterLoop();
    APU.ApuClock = 0;
    int32_t cycleCount = totalCycles;
    for (uint32_t line = 1; cycleCount >= 1368; line++) {
        KorSpcCatchUp(1368);
        KorApuLineEnd(1368, line);
        cycleCount -= 1368;
    }
    KorSpcCatchUp(cycleCount);
    EXPECT_EQ(Passes(), burst);
}

TEST_F(SpcCatchUp, WokenSpc700CatchesUpFromZero)
{
    LoadCounterLoop();
    SpcCore.SpcRunning = 0;
    APU.ApuClock = 5000;
    for (uint32_t line = 1; line <= 4; line++)
        KorApuLineEnd(1368, line);
    EXPECT_EQ(APU.ApuClock, 0) << "a sleeping SPC700's clock is held at the line start";
    KorApuPortWrite(0, 1);
    KorSpcCatchUp(500);
    EXPECT_EQ(Passes(), 500 / PASS_CYCLES + 1);
}

} // namespace
