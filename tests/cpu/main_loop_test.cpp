// The frame loop and the scan-line events: lines per frame, line length, event scheduling, the
// timers, V-blank, reset values, and idle-loop skipping.
#include "core/console_timing.h"
#include "core/io/cpu_registers.h"
#include "core/picture/ppu_state.h"
#include "tests/cpu/cpu_fixture.h"

namespace {

class MainLoopTest : public CpuTest {
  protected:
    void SetUp() override
    {
        CpuTest::SetUp();
        Poke(CODE, {0x80, 0xFE}); // BRA to itself
    }
    void TearDown() override
    {
        EmuSettings.Pal = 0;
        EmuSettings.CyclesPercent = 100;
        KorApplyCyclesPercent();
        PPU.HTimerOn = PPU.VTimerOn = 0;
    }
};

TEST_F(MainLoopTest, ResetStartsAtLineZeroInEmulationMode)
{
    EXPECT_EQ(CpuRegs.P, 0x134);
    EXPECT_EQ(CpuRegs.S, 0x01FF);
    EXPECT_EQ(Pc(), CODE);
    EXPECT_EQ(CpuDispatch.OpcodeTable, OpcodeTables[0].data());
    EXPECT_EQ(CPU.ScanLine, 0u);
    EXPECT_EQ(CPU.CycleCount, 0);
    // The line's first event: the DRAM refresh, near dot 134 (cycle 536).
    EXPECT_EQ(CPU.NextEventKind, EVENT_REFRESH);
    EXPECT_EQ(CPU.NextEventCycle, 536);
    EXPECT_EQ(MemoryMap.WorkRam[0x1234], 0x55);
    EXPECT_EQ(CpuDispatch.CpuRunning, 1);
}

TEST_F(MainLoopTest, AFrameHas262LinesNtscAnd312LinesPal)
{
    struct {
        int32_t Pal;
        uint32_t Lines;
    } const cases[] = {{0, 262}, {1, 312}, {0, 262}};
    for (const auto& c : cases) {
        EmuSettings.Pal = c.Pal;
        const uint32_t linesBefore = CpuDispatch.LinesRun;
        const uint32_t framesBefore = CpuDispatch.FramesRun;
        uint32_t highestLine = 0;
        while (KorRunMainLoopPass())
            highestLine = std::max(highestLine, CPU.ScanLine);
        EXPECT_EQ(CpuDispatch.LinesRun - linesBefore, c.Lines);
        EXPECT_EQ(CpuDispatch.FramesRun - framesBefore, 1u);
        EXPECT_EQ(highestLine, c.Lines - 1);
        EXPECT_EQ(CPU.ScanLine, 0u);
        EXPECT_EQ(CPU.PendingFlags & PENDING_FRAME_ENDED, 0u) << "cleared on leaving";
        EXPECT_LT(CPU.CycleCount, EmuSettings.CyclesPerLine);
    }
}

// Two fields last (262 + 262) x 1364 - 4 master cycles on an NTSC console without interlace (line
// 240 of every other field is 4 cycles short), (262 + 263) x 1364 with interlace (one more line on
// every other field), 2 x 312 x 1364 on a PAL console without interlace, and (312 + 313) x 1364 + 4
// with interlace (line 312 on field 0, line 311 four cycles long on field 1) (fullsnes, "SNES
// Timing H/V Counters" and "SNES Timing H/V Events").
TEST_F(MainLoopTest, TwoFieldsLastAsOnTheConsole)
{
    struct {
        int32_t Pal;
        uint8_t Interlace;
        uint32_t Cycles;
    } const cases[] = {{0, 0, 714732}, {0, 1, 716100}, {1, 0, 851136}, {1, 1, 852504}};
    for (const auto& c : cases) {
        EmuSettings.Pal = c.Pal;
        MemoryMap.RegisterShadow[0x2133] = c.Interlace;
        while (KorRunMainLoopPass()) {
        }
        const uint32_t start = CPU.LineStartMasterCycle;
        for (int field = 0; field < 2; field++)
            while (KorRunMainLoopPass()) {
            }
        EXPECT_EQ(CPU.LineStartMasterCycle - start, c.Cycles) << c.Pal << " " << int(c.Interlace);
    }
    MemoryMap.RegisterShadow[0x2133] = 0;
    // 21.47727 MHz over 262 x 1364 - 2 cycles; 21.28137 MHz over 312 x 1364. (The reference rounds
    // the NTSC clock, 236.25 / 11 MHz, to 21.47727: 0.00001 frames a second apart.)
    EXPECT_NEAR(KorConsoleFramesPerSecond(false), 60.09880627, 2e-5);
    EXPECT_NEAR(KorConsoleFramesPerSecond(true), 50.00697891, 1e-6);
}

TEST_F(MainLoopTest, HalfSpeedHalvesTheLineAndItsEvents)
{
    // Half of 1,364 cycles; the H-blank flag (dot 274 = cycle 1096), the refresh (cycle 536) and
    // HDMA (dot 278 = cycle 1112) at half their positions.
    EmuSettings.CyclesPercent = 50;
    KorApplyCyclesPercent();
    EXPECT_EQ(EmuSettings.CyclesPerLine, 682);
    EXPECT_EQ(EmuSettings.HBlankCycle, 548);
    KorReset();
    std::vector<int32_t> positions;
    while (CPU.ScanLine < 2) {
        const int32_t next = CPU.NextEventCycle;
        KorRunMainLoopPass();
        if (CPU.NextEventCycle != next) positions.push_back(CPU.NextEventCycle);
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{556, 682, 268, 556, 682, 268}));
}

TEST_F(MainLoopTest, EventScheduling)
{
    struct {
        const char* Name;
        int32_t Kind, Position; // the event just run
        uint32_t HTimerOn, VTimerOn;
        int16_t HTimerCycle;
        uint16_t IrqLine;
        int32_t NextKind, NextPosition;
    } const cases[] = {
        // A line of 1,364 cycles: the refresh at 536 (near dot 134), HDMA at dot 278 (1112), the
        // H-blank flag at dot 274 (1096) dividing early from late timers.
        {"line end, then the refresh", EVENT_LINE_END, -1, 0, 0, 0, 0, EVENT_REFRESH, 536},
        {"refresh, then HDMA", EVENT_REFRESH, 536, 0, 0, 0, 0, EVENT_HBLANK_START, 1112},
        {"HDMA, then line end", EVENT_HBLANK_START, 1112, 0, 0, 0, 0, EVENT_LINE_END, 1364},
        {"H-timer before the refresh", EVENT_LINE_END, -1, 1, 0, 500, 0, EVENT_HTIMER_BEFORE_HBLANK, 500},
        {"H-timer at dot 0", EVENT_LINE_END, -1, 1, 0, 0, 0, EVENT_HTIMER_BEFORE_HBLANK, 0},
        {"after the early H-timer", EVENT_HTIMER_BEFORE_HBLANK, 500, 1, 0, 500, 0, EVENT_REFRESH, 536},
        {"H-timer between refresh and H-blank", EVENT_REFRESH, 536, 1, 0, 800, 0, EVENT_HTIMER_BEFORE_HBLANK,
         800},
        {"H-timer after HDMA", EVENT_HBLANK_START, 1112, 1, 0, 1200, 0, EVENT_HTIMER_AFTER_HBLANK, 1200},
        {"after the late H-timer", EVENT_HTIMER_AFTER_HBLANK, 1200, 1, 0, 1200, 0, EVENT_LINE_END, 1364},
        {"H-timer past the line end never fires", EVENT_HBLANK_START, 1112, 1, 0, 1365, 0, EVENT_LINE_END,
         1364},
        {"H-timer on another line than the V-timer's", EVENT_LINE_END, -1, 1, 1, 500, 7, EVENT_REFRESH, 536},
        {"H-timer on the V-timer's line", EVENT_LINE_END, -1, 1, 1, 500, 5, EVENT_HTIMER_BEFORE_HBLANK, 500},
    };
    for (const auto& c : cases) {
        CPU.NextEventKind = c.Kind;
        CPU.NextEventCycle = c.Position;
        CPU.ScanLine = 5;
        PPU.HTimerOn = c.HTimerOn;
        PPU.VTimerOn = c.VTimerOn;
        PPU.HTimerCycle = c.HTimerCycle;
        PPU.IrqLine = c.IrqLine;
        KorScheduleNextEvent();
        EXPECT_EQ(CPU.NextEventKind, c.NextKind) << c.Name;
        EXPECT_EQ(CPU.NextEventCycle, c.NextPosition) << c.Name;
    }
}

TEST_F(MainLoopTest, LastDotsHTimerFiresEarlyInTheLineAfterVtime)
{
    // HTIME 339 with the V-timer: the flag rises 14 cycles into dot 339 of line VTIME, 1,374 cycles
    // into a 1,364-cycle line, so at cycle 10 of the next line (after the last line: line 0).
    PPU.HTimerOn = PPU.VTimerOn = 1;
    PPU.IrqColumn = 339;
    PPU.HTimerCycle = 10;
    const struct {
        uint16_t IrqLine;
        uint32_t ScanLine;
        bool Fires;
    } cases[] = {{5, 5, false}, {5, 6, true}, {5, 7, false}, {261, 261, false}, {261, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.IrqLine << " " << c.ScanLine);
        PPU.IrqLine = c.IrqLine;
        CPU.ScanLine = c.ScanLine;
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.NextEventCycle = -1;
        KorScheduleNextEvent();
        EXPECT_EQ(CPU.NextEventKind, c.Fires ? EVENT_HTIMER_BEFORE_HBLANK : EVENT_REFRESH);
        EXPECT_EQ(CPU.NextEventCycle, c.Fires ? 10 : 536);
        KorLowerIrq(IRQ_SOURCE_HTIMER);
        CPU.NextEventKind = EVENT_HTIMER_BEFORE_HBLANK;
        KorRunScanLineEvent();
        EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_HTIMER, c.Fires ? IRQ_SOURCE_HTIMER : 0u);
        KorLowerIrq(IRQ_SOURCE_HTIMER);
    }
    PPU.IrqColumn = 0;
}

TEST_F(MainLoopTest, TimersRaiseTheirIrqSources)
{
    // V-timer only: the flag rises at H=2.5 of line VTIME (cycle 10, as for HTIME 0; HTIME itself
    // is ignored), and the CPU's input follows 4 cycles later (byuu's test_irq: taken when the last
    // bus cycle starts at cycle 14 or later).
    PPU.VTimerOn = 1;
    PPU.HTimerOn = 0;
    PPU.IrqLine = 5;
    PPU.IrqColumn = 77;
    KorPlaceHTimer();
    CPU.ScanLine = 4;
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.CycleCount = EmuSettings.CyclesPerLine;
    KorRunScanLineEvent();
    EXPECT_EQ(CPU.ScanLine, 5u);
    EXPECT_EQ(CPU.IrqSources, 0u) << "not at the line's start";
    EXPECT_EQ(CPU.NextEventCycle, 10);
    KorRunScanLineEvent();
    EXPECT_EQ(CPU.IrqSources, IRQ_SOURCE_VTIMER);
    EXPECT_NE(CPU.PendingFlags & PENDING_IRQ, 0u);
    EXPECT_EQ(CPU.IrqFlagCycle, 10);
    EXPECT_EQ(CPU.IrqSeenCycle, 14);
    PPU.IrqColumn = 0;

    // H-timer with the V-timer: only on the matching line.
    KorLowerIrq(IRQ_SOURCE_VTIMER);
    PPU.HTimerOn = 1;
    for (uint32_t line : {6u, 5u}) {
        CPU.ScanLine = line;
        CPU.NextEventKind = EVENT_HTIMER_BEFORE_HBLANK;
        KorRunScanLineEvent();
        EXPECT_EQ(CPU.IrqSources, line == 5 ? IRQ_SOURCE_HTIMER : 0u) << line;
    }
}

TEST_F(MainLoopTest, VBlankStartRaisesNmiWhenEnabledAndLineZeroClearsIt)
{
    struct {
        uint8_t Reg4200;
        bool Nmi;
    } const cases[] = {{0x80, true}, {0x00, false}};
    for (const auto& c : cases) {
        MemoryMap.RegisterShadow[0x4200] = c.Reg4200;
        MemoryMap.RegisterShadow[0x2100] = 0x80;
        CPU.NmiDelay = 4;
        CPU.PendingFlags = 0;
        CPU.NmiRaised = 0;
        CPU.ScanLine = PPU.VisibleLines;
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.CycleCount = EmuSettings.CyclesPerLine;
        KorRunScanLineEvent();
        EXPECT_EQ(MemoryMap.RegisterShadow[0x4210], 0x80);
        EXPECT_EQ(PPU.ForceBlank, 1u);
        EXPECT_EQ(CPU.NmiRaised, c.Nmi);
        EXPECT_EQ((CPU.PendingFlags & PENDING_NMI) != 0, c.Nmi);
        // The flag rises at H=0.5 (cycle 2); the CPU's input follows at cycle 6 (byuu's test_nmi:
        // taken when the last bus cycle starts at cycle 6 of the line or later).
        if (c.Nmi) {
            EXPECT_EQ(CPU.NmiSeenCycle, 6);
        }
    }
    // Line 0 (the end of V-blank) resets the flag; a pending NMI is dropped at line 1.
    CPU.ScanLine = KorLastScanLine();
    CPU.PendingFlags = PENDING_NMI;
    CPU.NextEventKind = EVENT_LINE_END;
    KorRunScanLineEvent();
    EXPECT_EQ(CPU.ScanLine, 0u);
    EXPECT_EQ(MemoryMap.RegisterShadow[0x4210], 0x00);
    CPU.PendingFlags = PENDING_NMI;
    CPU.NextEventKind = EVENT_LINE_END;
    KorRunScanLineEvent();
    EXPECT_EQ(CPU.ScanLine, 1u);
    EXPECT_EQ(CPU.PendingFlags & PENDING_NMI, 0u);
}

// A polling loop: LDA $7E:0010; BEQ back to the LDA.
class IdleLoopTest : public CpuTest {
  protected:
    void SetUp() override
    {
        CpuTest::SetUp();
        Poke(CODE, {0xAF, 0x10, 0x00, 0x7E, 0xF0, 0xFA});
        EmuSettings.IdleLoopSkip = 1;
        StartNative8();
        CpuDispatch.ZeroResult = 0;
        CPU.NextEventCycle = 1000;
        CPU.IdleLoopCounter = 5; // as the scan-line events leave it
    }
    // One round of the loop; returns CycleCount after the branch.
    int32_t Round()
    {
        Step();
        Step();
        return CPU.CycleCount;
    }
};

// The skip passes over whole rounds only: the loop stands where it would have stood, and the round
// that reaches the event at cycle 1000 runs for real (so the event lands on the same cycle).
TEST_F(IdleLoopTest, TheThirdTakenBranchPassesOverTheWholeRoundsBeforeTheNextEvent)
{
    const int32_t first = Round();
    EXPECT_LT(first, 1000);
    EXPECT_EQ(CPU.IdleLoopCounter, 1u);
    const int32_t second = Round();
    EXPECT_LT(second, 1000);
    EXPECT_EQ(CPU.IdleLoopCounter, 0u);
    const int32_t roundCycles = second - first;
    const int32_t third = Round();
    EXPECT_LE(third, 1000);
    EXPECT_GT(third, 1000 - roundCycles);
    EXPECT_EQ((third - second) % roundCycles, 0);
    EXPECT_GT(third - second, roundCycles) << "rounds were passed over";
    EXPECT_EQ(CPU.IdleLoopAddress, nullptr);
}

// The H-blank flag of $4212 rises at dot 274 (cycle 1096) between events: the skip of a loop that
// reads $4212 stops short of it too, so the loop sees the flag rise on time.
TEST_F(IdleLoopTest, TheSkipStopsBeforeTheHBlankFlagRises)
{
    CPU.NextEventCycle = 1112;      // HDMA
    CPU.StatusPollAddress = CPU.PC; // the loop's read stands for LDA $4212
    const int32_t first = Round();
    const int32_t second = Round();
    const int32_t roundCycles = second - first;
    const int32_t third = Round();
    EXPECT_LE(third, EmuSettings.HBlankCycle);
    EXPECT_GT(third, EmuSettings.HBlankCycle - roundCycles);
    EXPECT_EQ((third - second) % roundCycles, 0);
}

TEST_F(IdleLoopTest, NeverSkipsWhileAnInterruptIsPending)
{
    CPU.PendingFlags = PENDING_IRQ;
    for (int round = 0; round < 6; round++)
        EXPECT_LT(Round(), 1000) << round;
}

TEST_F(IdleLoopTest, AScanLineEventBetweenRoundsDelaysTheSkip)
{
    const int32_t first = Round();
    const int32_t second = Round();
    const int32_t roundCycles = second - first;
    CPU.IdleLoopCounter++; // the event's step
    const int32_t third = Round();
    EXPECT_EQ(third - second, roundCycles) << "no skip after the event";
    const int32_t fourth = Round();
    EXPECT_GT(fourth, 1000 - roundCycles);
    EXPECT_LE(fourth, 1000);
}

TEST_F(IdleLoopTest, WritesAndIncrementsEndTheCandidate)
{
    // Each instruction runs right after the LDA that noted its address.
    struct {
        const char* Name;
        std::vector<uint8_t> Code;
    } const cases[] = {
        {"INX", {0xE8}},   {"INY", {0xC8}},   {"DEX", {0xCA}},          {"DEY", {0x88}},
        {"INC A", {0x1A}}, {"DEC A", {0x3A}}, {"STA dp", {0x85, 0x20}}, {"INC dp", {0xE6, 0x20}},
    };
    for (const auto& c : cases) {
        StartNative8();
        Step(); // the LDA
        ASSERT_NE(CPU.IdleLoopAddress, nullptr);
        for (size_t i = 0; i < c.Code.size(); i++)
            Memory[0x9000 + i] = c.Code[i];
        StartNative8(0x009000);
        Step();
        EXPECT_EQ(CPU.IdleLoopAddress, nullptr) << c.Name;
    }
}

TEST_F(IdleLoopTest, OffMeansNoSkipping)
{
    EmuSettings.IdleLoopSkip = 0;
    for (int round = 0; round < 6; round++)
        EXPECT_LT(Round(), 1000) << round;
    EXPECT_EQ(CPU.IdleLoopCounter, 5u);
}

} // namespace
