// The stack, calls and returns, jumps, branches (with branch skipping), block moves, and WDM, STP
// and WAI.
#include "tests/cpu/cpu_fixture.h"

namespace {

using FlowTest = CpuTest;

// Each cost is opcode 8, plus 6 for a push or 12 for a pull (one or two internal cycles), plus 8
// per byte moved. P = $30 sets 8-bit M and X, and $00 makes them 16 bits. PHD and PLD always move
// two bytes, and PHP, PHB, PHK, PLB and PLP always move one.
TEST_F(FlowTest, PushAndPullCosts)
{
    struct {
        const char* Name;
        uint16_t P;
        uint8_t Opcode;
        int Cycles;
        int StackChange;
    } const cases[] = {
        {"PHA 8-bit", 0x30, 0x48, 8 + 6 + 8, -1},   {"PHA 16-bit", 0x00, 0x48, 8 + 6 + 16, -2},
        {"PHX 16-bit", 0x00, 0xDA, 8 + 6 + 16, -2}, {"PHP", 0x00, 0x08, 8 + 6 + 8, -1},
        {"PHB", 0x00, 0x8B, 8 + 6 + 8, -1},         {"PHK", 0x00, 0x4B, 8 + 6 + 8, -1},
        {"PHD", 0x30, 0x0B, 8 + 6 + 16, -2},        {"PLA 8-bit", 0x30, 0x68, 8 + 12 + 8, 1},
        {"PLY 16-bit", 0x00, 0x7A, 8 + 12 + 16, 2}, {"PLB", 0x00, 0xAB, 8 + 12 + 8, 1},
        {"PLD", 0x30, 0x2B, 8 + 12 + 16, 2},        {"PLP", 0x30, 0x28, 8 + 12 + 8, 1},
    };
    for (const auto& c : cases) {
        Poke(CODE, {c.Opcode});
        // PLP pulls $30 from $01F1, so M and X stay as P = $30 had them. The 16-bit pulls read the
        // word $0030.
        Poke(0x01F1, {0x30, 0x00}); // what PLP pulls keeps the registers as they are
        StartAt(CODE, c.P);
        CpuRegs.S = 0x01F0;
        EXPECT_EQ(Step(), c.Cycles) << c.Name;
        EXPECT_EQ(CpuRegs.S, 0x01F0 + c.StackChange) << c.Name;
    }
}

// In native mode, S counts down from 0 to $FFFF within bank 0. In emulation mode, its high byte
// stays $01.
TEST_F(FlowTest, TheStackWrapsAt16BitsInNativeModeAndStaysInPage1InEmulationMode)
{
    // A word pushed at S = 0 goes to $FFFF (low) and $0000 (high).
    Poke(CODE, {0x48});
    StartNative16();
    CpuRegs.S = 0x0000;
    CpuRegs.A = 0x1234;
    Step();
    EXPECT_EQ(Memory[0x00FFFF], 0x34);
    EXPECT_EQ(Memory[0x000000], 0x12);
    EXPECT_EQ(CpuRegs.S, 0xFFFE);

    // Emulation mode: PHA at $0100 wraps S to $01FF; PLA there reads $0100 again.
    Poke(CODE, {0x48, 0x68});
    StartEmulation();
    CpuRegs.S = 0x0100;
    CpuRegs.A = 0x56;
    Step();
    EXPECT_EQ(Memory[0x000100], 0x56);
    EXPECT_EQ(CpuRegs.S, 0x01FF);
    CpuRegs.A = 0;
    Step();
    EXPECT_EQ(CpuRegs.A, 0x56);
    EXPECT_EQ(CpuRegs.S, 0x0100);
}

// PHD writes its high byte at $0100 and its low byte at $00FF, below page 1, and S is then forced
// back to $01FE. PLB at S = $01FF reads $0200, and S then returns to $0100.
TEST_F(FlowTest, The65c816sOwnStackInstructionsUseTheWholeSInEmulationMode)
{
    // PHD at S = $0100 writes $00FF and $0100; PLB at S = $01FF reads $0200. Both leave S in page 1.
    Poke(CODE, {0x0B, 0xAB});
    Poke(0x000200, {0x7E});
    StartEmulation();
    CpuRegs.S = 0x0100;
    CpuRegs.D = 0xABCD;
    Step();
    EXPECT_EQ(Memory[0x0000FF], 0xCD);
    EXPECT_EQ(Memory[0x000100], 0xAB);
    EXPECT_EQ(CpuRegs.S, 0x01FE);
    CpuRegs.S = 0x01FF;
    Step();
    EXPECT_EQ(CpuRegs.DB, 0x7Eu);
    EXPECT_EQ(CpuRegs.S, 0x0100);
}

// PLA in 16-bit mode reads $01F1-$01F2 as $8000, which sets N and clears Z. S is then $01F2, so
// PLB reads $7E from $01F3 and BankDB follows as DB << 16.
TEST_F(FlowTest, PullsSetFlagsAtTheirWidthAndPlbSetsTheDataBank)
{
    Poke(0x01F1, {0x00, 0x80, 0x7E});
    Poke(CODE, {0x68, 0xAB});
    StartNative16();
    CpuRegs.S = 0x01F0;
    Step();
    EXPECT_EQ(CpuRegs.A, 0x8000);
    EXPECT_TRUE(Flag(STATUS_NEGATIVE));
    EXPECT_FALSE(Flag(STATUS_ZERO));
    Step();
    EXPECT_EQ(CpuRegs.DB, 0x7Eu);
    EXPECT_EQ(CpuDispatch.BankDB, 0x7E0000u);
}

// The byte pulled is $00, yet E, M and X (mask $130) all stay set, because emulation mode forces
// the M and X bits.
TEST_F(FlowTest, PlpInEmulationModeKeepsMAndX)
{
    Poke(0x01F1, {0x00});
    Poke(CODE, {0x28});
    StartEmulation();
    CpuRegs.S = 0x01F0;
    Step();
    EXPECT_EQ(CpuRegs.P & 0x130, 0x130);
}

// JSR pushes $8002, the address of its own last byte, and RTS later adds one to return to $8003.
// The JSR cost is opcode 8, two address bytes 16, internal 6 and two pushes 16.
TEST_F(FlowTest, CallsPushTheirLastByteAndReturnsAddOne)
{
    // $00:8000 JSR $9000; $00:9000 JSL $12:3456; $12:3456 RTL; $00:9004 RTS.
    Poke(CODE, {0x20, 0x00, 0x90});
    Poke(0x009000, {0x22, 0x56, 0x34, 0x12, 0x60});
    Poke(0x123456, {0x6B});
    StartNative8();
    CpuRegs.S = 0x01F0;

    EXPECT_EQ(Step(), 8 + 16 + 6 + 16);
    EXPECT_EQ(Pc(), 0x009000u);
    EXPECT_EQ(PeekWord(0x01EF), 0x8002);

    // JSL: opcode, three address bytes, one internal cycle, three pushes (eight cycles in the
    // 65c816 data sheet).
    EXPECT_EQ(Step(), 8 + 24 + 6 + 8 + 16);
    EXPECT_EQ(Pc(), 0x123456u);
    EXPECT_EQ(CpuRegs.PB, 0x12u);
    EXPECT_EQ(Memory[0x01EE], 0x00) << "JSL pushes PB first";
    EXPECT_EQ(PeekWord(0x01EC), 0x9003);

    // RTL pulls $9003 and PB $00, then adds one, giving $00:9004. The cost is two internal cycles
    // (12) plus three pulled bytes (16 + 8).
    EXPECT_EQ(Step(), 8 + 12 + 16 + 8);
    EXPECT_EQ(Pc(), 0x009004u);
    EXPECT_EQ(CpuRegs.PB, 0u);

    // RTS costs three internal cycles (18) plus two pulls (16). S then returns to $01F0, where it
    // started.
    EXPECT_EQ(Step(), 8 + 18 + 16);
    EXPECT_EQ(Pc(), 0x008003u);
    EXPECT_EQ(CpuRegs.S, 0x01F0);
}

// PEA pushes its operand. PEI ($10) with D = $0100 pushes the word read from $0110. PER pushes the
// PC after the instruction ($8008) plus $10, giving $8018.
TEST_F(FlowTest, PeaPeiAndPerPushWords)
{
    // PEA $1234; PEI ($10) with D = $0100; PER +$0010.
    Poke(0x000110, {0x78, 0x56});
    Poke(CODE, {0xF4, 0x34, 0x12, 0xD4, 0x10, 0x62, 0x10, 0x00});
    StartNative8();
    CpuRegs.S = 0x01F0;
    CpuRegs.D = 0x0100;
    EXPECT_EQ(Step(), 8 + 16 + 16);
    EXPECT_EQ(PeekWord(0x01EF), 0x1234);
    EXPECT_EQ(Step(), 8 + 8 + 16 + 16);
    EXPECT_EQ(PeekWord(0x01ED), 0x5678);
    EXPECT_EQ(Step(), 8 + 16 + 6 + 16);
    EXPECT_EQ(PeekWord(0x01EB), 0x8008 + 0x10);
}

// For JMP (abs,X), $1FFE + 2 = $2000 in bank $12 holds $8765. JML [abs] takes all three bytes at
// $00:2000, giving $56:4321. BRL from $8003 by $8000 reaches $10003, which wraps to $0003 in bank
// $12.
TEST_F(FlowTest, JumpTargetsAndCosts)
{
    struct {
        const char* Name;
        std::vector<uint8_t> Code; // at $12:8000
        uint16_t X;
        uint32_t Target;
        int Cycles;
    } const cases[] = {
        {"JMP abs stays in the program bank", {0x4C, 0x00, 0x90}, 0, 0x129000, 8 + 16},
        {"JMP long", {0x5C, 0x00, 0x90, 0x34}, 0, 0x349000, 8 + 24},
        {"JMP (abs) reads its pointer from bank 0", {0x6C, 0x00, 0x20}, 0, 0x124321, 8 + 16 + 16},
        {"JMP (abs,X) reads its pointer from the program bank", {0x7C, 0xFE, 0x1F}, 2, 0x128765, 8 + 22 + 16},
        {"JML [abs]", {0xDC, 0x00, 0x20}, 0, 0x564321, 8 + 16 + 12 + 16 + 8},
        {"BRA", {0x80, 0x10}, 0, 0x128012, 8 + 8 + 6},
        {"BRA backward", {0x80, 0xFE}, 0, 0x128000, 8 + 8 + 6},
        {"BRL", {0x82, 0x00, 0x10}, 0, 0x129003, 8 + 16 + 6},
        {"BRL wraps within the bank", {0x82, 0x00, 0x80}, 0, 0x120003, 8 + 16 + 6},
    };
    for (const auto& c : cases) {
        std::memset(Memory + 0x128000, 0xEA, 16);
        for (size_t i = 0; i < c.Code.size(); i++)
            Memory[0x128000 + i] = c.Code[i];
        // These are the pointers the indirect jumps read: $00:2000 holds $4321 with bank byte $56,
        // and $12:2000 holds $8765. $12:0003 is the wrapped BRL target.
        Poke(0x002000, {0x21, 0x43, 0x56});
        Poke(0x122000, {0x65, 0x87});
        Poke(0x120003, {0xEA});
        StartAt(0x128000, 0x30);
        CpuRegs.X = c.X;
        EXPECT_EQ(Step(), c.Cycles) << c.Name;
        EXPECT_EQ(Pc(), c.Target) << c.Name;
        // The next opcode is fetched from where the jump went.
        Memory[c.Target] = 0xEA;
        Step();
        // The NOP at the target advances only the low 16 bits, so a PC at $FFFF would wrap within
        // its bank.
        EXPECT_EQ(Pc(), ((c.Target & 0xFF0000) | ((c.Target + 1) & 0xFFFF))) << c.Name;
    }
}

// BNE taken costs 8 + 8 + 6 = 22 and lands at $8002 + 2. When it falls through, the cost is 16 and
// PC is $8002.
TEST_F(FlowTest, ConditionalBranchesCostSixMoreWhenTaken)
{
    Poke(CODE, {0xD0, 0x02, 0xF0, 0x02});
    StartNative8();
    CpuDispatch.ZeroResult = 1; // Z clear: BNE taken
    EXPECT_EQ(Step(), 22);
    EXPECT_EQ(Pc(), CODE + 4);
    StartNative8();
    CpuDispatch.ZeroResult = 0;
    EXPECT_EQ(Step(), 16);
    EXPECT_EQ(Pc(), CODE + 2);
}

// With Z clear, a backward BNE would normally branch but is dropped, and the flag is consumed. The
// forward BNE and the false backward BEQ behave as usual and also clear the flag. BRA ignores the
// flag and leaves it set.
TEST_F(FlowTest, BranchSkippingDropsOnlyTheNextBackwardConditionalBranch)
{
    struct {
        const char* Name;
        uint8_t Opcode;
        int8_t Displacement;
        bool Taken; // with SkipNextBranch set
        bool FlagStaysSet;
    } const cases[] = {
        {"backward BNE falls through", 0xD0, -4, false, false},
        {"forward BNE branches", 0xD0, 4, true, false},
        {"backward BEQ with its condition false falls through", 0xF0, -4, false, false},
        {"BRA is not affected", 0x80, -4, true, true},
    };
    for (const auto& c : cases) {
        Poke(CODE, {c.Opcode, uint8_t(c.Displacement)});
        StartNative8();
        CpuDispatch.ZeroResult = 1; // Z clear
        CPU.SkipNextBranch = 1;
        Step();
        EXPECT_EQ(Pc(), c.Taken ? CODE + 2 + c.Displacement : CODE + 2) << c.Name;
        EXPECT_EQ(CPU.SkipNextBranch, c.FlagStaysSet) << c.Name;
    }
}

// Each Step copies one byte, then returns PC to the MVN until A decrements past zero. With A = 2
// that is three copies, ending at A = $FFFF. The cost is 8 + two bank bytes 16 + 12 internal +
// read 8 + write 8. DB becomes the destination bank.
TEST_F(FlowTest, MvnMovesOneBytePerExecutionUntilAWraps)
{
    // MVN $7E,$12 with A = 2: three bytes from $12:1000 to $7E:2000.
    Poke(0x121000, {0x11, 0x22, 0x33, 0x44});
    Poke(CODE, {0x54, 0x7E, 0x12, 0xEA});
    StartNative16();
    CpuRegs.A = 2;
    CpuRegs.X = 0x1000;
    CpuRegs.Y = 0x2000;
    for (int run = 0; run < 3; run++) {
        EXPECT_EQ(Pc(), CODE) << run;
        EXPECT_EQ(Step(), 8 + 16 + 12 + 8 + 8) << run;
    }
    EXPECT_EQ(Pc(), CODE + 3);
    EXPECT_EQ(CpuRegs.A, 0xFFFF);
    EXPECT_EQ(CpuRegs.X, 0x1003);
    EXPECT_EQ(CpuRegs.Y, 0x2003);
    EXPECT_EQ(CpuRegs.DB, 0x7Eu);
    EXPECT_EQ(Memory[0x7E2000], 0x11);
    EXPECT_EQ(Memory[0x7E2002], 0x33);
    EXPECT_EQ(Memory[0x7E2003], 0x00);
}

// With 8-bit index registers, X = $00 reads $12:0000 and then decrements to $FF, while Y goes from
// $10 to $0F. A = 0 means one move, after which A is $FFFF and the MVP is passed.
TEST_F(FlowTest, MvpMovesDownwardAndEightBitIndexesWrapAtFF)
{
    Poke(0x120000, {0xAA});
    Poke(CODE, {0x44, 0x7E, 0x12});
    StartAt(CODE, STATUS_INDEX8);
    CpuRegs.A = 0;
    CpuRegs.X = 0x00;
    CpuRegs.Y = 0x10;
    Step();
    EXPECT_EQ(Memory[0x7E0010], 0xAA);
    EXPECT_EQ(CpuRegs.X, 0xFF);
    EXPECT_EQ(CpuRegs.Y, 0x0F);
    EXPECT_EQ(CpuRegs.A, 0xFFFF);
    EXPECT_EQ(Pc(), CODE + 3);
}

// WDM costs the opcode plus its signature byte (8 + 8), and PC steps over both.
TEST_F(FlowTest, WdmSkipsItsSignatureByte)
{
    Poke(CODE, {0x42, 0xEA});
    StartNative8();
    EXPECT_EQ(Step(), 16);
    EXPECT_EQ(Pc(), CODE + 2);
}

// Each Step charges only the opcode fetch (8) and leaves PC on the STP.
TEST_F(FlowTest, StpRepeatsForEver)
{
    Poke(CODE, {0xDB});
    StartNative8();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Step(), 8);
        EXPECT_EQ(Pc(), CODE);
    }
}

// With no IRQ source, WAI costs 8, stays on its opcode and sets WaiActive.
TEST_F(FlowTest, WaiWaitsWithoutAnIrqSourceAndFallsThroughWithOne)
{
    Poke(CODE, {0xCB, 0xEA});
    StartNative8();
    EXPECT_EQ(Step(), 8);
    EXPECT_EQ(Pc(), CODE);
    EXPECT_EQ(CPU.WaiActive, 1);

    StartNative8();
    // WaiActive is cleared by hand because StartAt does not reset it. A pending H-timer source
    // then lets WAI finish in 8 + 12 and move on to $8001.
    CPU.WaiActive = 0;
    CPU.IrqSources = IRQ_SOURCE_HTIMER;
    EXPECT_EQ(Step(), 8 + 12);
    EXPECT_EQ(Pc(), CODE + 1);
    EXPECT_EQ(CPU.WaiActive, 0);
}

TEST_F(FlowTest, WaiWithIdleLoopSkippingJumpsToTheNextEvent)
{
    Poke(CODE, {0xCB});
    StartNative8();
    EmuSettings.IdleLoopSkip = 1;
    CPU.CycleCount = 100;
    CPU.NextEventCycle = 1024;
    // The step is called directly because only the final CycleCount matters. With idle-loop
    // skipping on, the cycle count jumps from 100 to NextEventCycle (1024), and PC stays on the
    // WAI.
    KorCpuStep(CpuRegs, CpuDispatch, CPU);
    EXPECT_EQ(CPU.CycleCount, 1024);
    EXPECT_EQ(Pc(), CODE);
}

} // namespace
