// Interrupt entry and return: the stack frames and costs of NMI, IRQ, BRK and COP in both modes, the
// SA-1's vector redirection, RTI, and the main loop's NMI and IRQ countdowns with WAI.
#include "core/cartridge/cartridge.h"
#include "tests/cpu/cpu_fixture.h"

namespace {

enum Source { NMI, IRQ, BRK, COP };

struct InterruptCase {
    const char* Name;
    Source Kind;
    bool Emulation;
    uint16_t Vector;
    uint16_t ReturnPc; // pushed
    int Cycles;        // including the opcode fetch for BRK and COP
};

// Native: 12 + PB byte 8 + PC word 16 + P byte 8 + vector word 16. Emulation: 6 + 16 + 8 + 16.
const InterruptCase InterruptCases[] = {
    {"native NMI", NMI, false, 0xFFEA, 0x8000, 60},
    {"native IRQ", IRQ, false, 0xFFEE, 0x8000, 60},
    {"native BRK", BRK, false, 0xFFE6, 0x8002, 8 + 60},
    {"native COP", COP, false, 0xFFE4, 0x8002, 8 + 60},
    {"emulation NMI", NMI, true, 0xFFFA, 0x8000, 46},
    {"emulation IRQ", IRQ, true, 0xFFFE, 0x8000, 46},
    {"emulation BRK", BRK, true, 0xFFFE, 0x8002, 8 + 46},
    {"emulation COP", COP, true, 0xFFF4, 0x8002, 8 + 46},
};

class InterruptTest : public CpuTest, public ::testing::WithParamInterface<InterruptCase> {
  protected:
    void SetVectors()
    {
        for (uint16_t vector : {0xFFE4, 0xFFE6, 0xFFEA, 0xFFEE, 0xFFF4, 0xFFFA, 0xFFFE})
            PokeWord(vector, uint16_t(0x9000 + (vector & 0xFF)));
    }
};

TEST_P(InterruptTest, StackFrameVectorAndCost)
{
    const InterruptCase& c = GetParam();
    SetVectors();
    Poke(0x128000, {uint8_t(c.Kind == BRK ? 0x00 : 0x02), 0x77});
    StartAt(0x128000,
            uint16_t((c.Emulation ? STATUS_EMULATION | 0x30 : 0x00) | STATUS_DECIMAL | STATUS_CARRY));
    CpuRegs.S = 0x01F0;
    const uint16_t pushedP = uint16_t(PackedP());

    int cycles;
    if (c.Kind == NMI || c.Kind == IRQ) {
        const int before = CPU.CycleCount;
        c.Kind == NMI ? KorNmi() : KorIrq();
        cycles = CPU.CycleCount - before;
    } else {
        cycles = Step();
    }

    EXPECT_EQ(cycles, c.Cycles);
    EXPECT_EQ(Pc(), 0x9000u + (c.Vector & 0xFF));
    EXPECT_EQ(CpuRegs.PB, 0u);
    EXPECT_EQ(CpuRegs.P & STATUS_DECIMAL, 0) << "D is cleared";
    EXPECT_NE(CpuRegs.P & STATUS_IRQ_DISABLE, 0) << "I is set";
    if (c.Emulation) {
        EXPECT_EQ(CpuRegs.S, 0x01ED);
        EXPECT_EQ(PeekWord(0x01EF), c.ReturnPc);
        EXPECT_EQ(Memory[0x01EE], pushedP);
        EXPECT_EQ(pushedP & 0x30, 0x30) << "M and X read as set in emulation mode";
    } else {
        EXPECT_EQ(CpuRegs.S, 0x01EC);
        EXPECT_EQ(Memory[0x01F0], 0x12) << "PB";
        EXPECT_EQ(PeekWord(0x01EE), c.ReturnPc);
        EXPECT_EQ(Memory[0x01ED], pushedP);
    }
    EXPECT_EQ(ImageOrderRetry.BrkSeen, c.Kind == BRK);
}

INSTANTIATE_TEST_SUITE_P(Sources, InterruptTest, ::testing::ValuesIn(InterruptCases));

using InterruptFlowTest = CpuTest;

TEST_F(InterruptFlowTest, TheSa1CanRedirectNmiAndIrqVectors)
{
    PokeWord(0xFFEA, 0x9000);
    PokeWord(0xFFEE, 0x9100);
    MemoryMap.RegisterShadow[0x220C] = 0x34;
    MemoryMap.RegisterShadow[0x220D] = 0x12;
    MemoryMap.RegisterShadow[0x220E] = 0x78;
    MemoryMap.RegisterShadow[0x220F] = 0x56;
    struct {
        int32_t Sa1;
        uint8_t Redirect; // $2209
        uint32_t Nmi, Irq;
    } const cases[] = {
        {0, 0x60, 0x9000, 0x9100},
        {1, 0x00, 0x9000, 0x9100},
        {1, 0x10, 0x1234, 0x9100},
        {1, 0x40, 0x9000, 0x5678},
    };
    for (const auto& c : cases) {
        EmuSettings.Sa1 = c.Sa1;
        MemoryMap.RegisterShadow[0x2209] = c.Redirect;
        StartNative8();
        KorNmi();
        EXPECT_EQ(Pc(), c.Nmi) << int(c.Redirect);
        StartNative8();
        KorIrq();
        EXPECT_EQ(Pc(), c.Irq) << int(c.Redirect);
    }
    EmuSettings.Sa1 = 0;
}

TEST_F(InterruptFlowTest, RtiRestoresPPcAndInNativeModePb)
{
    // Native: P, PC, PB pulled; emulation: P and PC only, M and X forced on.
    Poke(0x0001F1, {0x03, 0x34, 0x12, 0x56});
    Poke(0x008000, {0x40});
    StartNative8();
    CpuRegs.S = 0x01F0;
    EXPECT_EQ(Step(), 8 + 12 + 8 + 16 + 8);
    EXPECT_EQ(Pc(), 0x561234u);
    EXPECT_EQ(CpuRegs.S, 0x01F4);
    EXPECT_EQ(CpuDispatch.OpcodeTable, OpcodeTables[2].data()) << "P = $03 selects 16-bit A and X";
    EXPECT_TRUE(Flag(STATUS_CARRY));
    EXPECT_TRUE(Flag(STATUS_ZERO));

    StartEmulation();
    CpuRegs.S = 0x01F0;
    EXPECT_EQ(Step(), 8 + 12 + 8 + 16);
    EXPECT_EQ(Pc(), 0x001234u);
    EXPECT_EQ(CpuRegs.S, 0x01F3);
    EXPECT_EQ(CpuRegs.P & 0x130, 0x130);
}

// The main loop: interrupts are counted down in passes, one instruction per pass.
class MainLoopInterruptTest : public CpuTest {
  protected:
    void SetUp() override
    {
        CpuTest::SetUp();
        std::memset(Memory + CODE, 0xEA, 0x100);   // NOPs
        std::memset(Memory + 0x9000, 0xEA, 0x100); // handlers: NOPs
        PokeWord(0xFFEA, 0x9000);                  // NMI
        PokeWord(0xFFEE, 0x9080);                  // IRQ
    }
};

TEST_F(MainLoopInterruptTest, NmiIsEnteredOnTheFourthPassWithDelayFour)
{
    StartNative8();
    CpuRegs.S = 0x01F0;
    CPU.PendingFlags |= PENDING_NMI;
    CPU.NmiCountdown = 4;
    for (int pass = 1; pass <= 3; pass++) {
        KorRunMainLoopPass();
        EXPECT_EQ(Pc(), CODE + pass) << pass;
    }
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), 0x009001u);
    EXPECT_EQ(PeekWord(0x01EE), CODE + 3) << "return address";
    EXPECT_EQ(CPU.PendingFlags & PENDING_NMI, 0u);
}

TEST_F(MainLoopInterruptTest, IrqWakesWaiAtOnceAndIsTakenOnTheFourthPass)
{
    Memory[CODE] = 0xCB; // WAI
    StartNative8();
    CpuRegs.S = 0x01F0;
    KorRunMainLoopPass();
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), CODE) << "WAI repeats";

    KorRaiseIrq(IRQ_SOURCE_HTIMER);
    EXPECT_EQ(Pc(), CODE + 1) << "raising the IRQ steps past the WAI";
    EXPECT_EQ(CPU.WaiActive, 0);
    for (int pass = 1; pass <= 3; pass++) {
        KorRunMainLoopPass();
        EXPECT_EQ(Pc(), CODE + 1 + pass) << pass;
    }
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), 0x009081u);
    EXPECT_EQ(PeekWord(0x01EE), CODE + 4) << "return address";
    EXPECT_NE(CPU.PendingFlags & PENDING_IRQ, 0u) << "stays pending while the source is active";
}

TEST_F(MainLoopInterruptTest, IrqWithIDisabledStaysPendingUntilItsSourceIsLowered)
{
    StartAt(CODE, STATUS_MEMORY8 | STATUS_INDEX8 | STATUS_IRQ_DISABLE);
    KorRaiseIrq(IRQ_SOURCE_VTIMER);
    for (int pass = 0; pass < 8; pass++)
        KorRunMainLoopPass();
    EXPECT_EQ(Pc(), CODE + 8);
    EXPECT_NE(CPU.PendingFlags & PENDING_IRQ, 0u);

    KorLowerIrq(IRQ_SOURCE_HTIMER);
    EXPECT_NE(CPU.PendingFlags & PENDING_IRQ, 0u) << "another source is still active";
    KorLowerIrq(IRQ_SOURCE_VTIMER);
    EXPECT_EQ(CPU.PendingFlags & PENDING_IRQ, 0u);
}

TEST_F(MainLoopInterruptTest, NmiDuringWaiReturnsPastTheWai)
{
    Memory[CODE] = 0xCB;
    StartNative8();
    CpuRegs.S = 0x01F0;
    KorRunMainLoopPass();
    CPU.PendingFlags |= PENDING_NMI;
    CPU.NmiCountdown = 1;
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), 0x009001u);
    EXPECT_EQ(PeekWord(0x01EE), CODE + 1);
    EXPECT_EQ(CPU.WaiActive, 0);
}

// The 65c816 samples NMI and IRQ at the start of an instruction's last bus cycle. A NOP here is an
// 8-cycle opcode fetch and a 6-cycle internal cycle: run from cycle 0, the first NOP's last cycle
// starts at cycle 8, the second's at 22. An input that rises by cycle 8 is taken after the first
// NOP, one that rises at 9 to 22 after the second (byuu's test_nmi and test_irq measure this edge on
// the console to the master cycle).
TEST_F(MainLoopInterruptTest, InterruptsAreSampledAtTheStartOfTheLastBusCycle)
{
    const struct {
        bool Nmi;
        int32_t SeenCycle;
        uint32_t ReturnPc;
    } cases[] = {
        {true, 8, CODE + 1},  {true, 9, CODE + 2},  {true, 22, CODE + 2},  {true, 23, CODE + 3},
        {false, 8, CODE + 1}, {false, 9, CODE + 2}, {false, 22, CODE + 2}, {false, 23, CODE + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Nmi ? "NMI " : "IRQ ") << c.SeenCycle);
        StartNative8();
        CpuRegs.S = 0x01F0;
        CPU.LastBusCycleStart = -1; // no instruction has run yet
        CPU.IrqSources = 0;
        if (c.Nmi) {
            CPU.PendingFlags = PENDING_NMI;
            CPU.NmiCountdown = 0;
            CPU.NmiSeenCycle = c.SeenCycle;
        } else {
            CPU.PendingFlags = PENDING_IRQ;
            CPU.IrqSources = IRQ_SOURCE_HTIMER;
            CPU.IrqCountdown = 0;
            CPU.IrqSeenCycle = c.SeenCycle;
        }
        for (int pass = 0; pass < 5; pass++)
            KorRunMainLoopPass();
        EXPECT_EQ(PeekWord(0x01EE), c.ReturnPc) << "return address";
    }
    CPU.IrqSources = 0;
    CPU.PendingFlags = 0;
}

// An IRQ already waiting when CLI clears I is sampled before CLI's last cycle: the instruction after
// CLI runs first.
TEST_F(MainLoopInterruptTest, IrqWaitingAtCliIsTakenAfterTheNextInstruction)
{
    Memory[CODE + 4] = 0x58; // CLI, after four NOPs
    StartAt(CODE, STATUS_MEMORY8 | STATUS_INDEX8 | STATUS_IRQ_DISABLE);
    CpuRegs.S = 0x01F0;
    KorRaiseIrq(IRQ_SOURCE_VTIMER);
    for (int pass = 1; pass <= 6; pass++) {
        KorRunMainLoopPass();
        EXPECT_EQ(Pc(), CODE + pass) << pass;
    }
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), 0x009081u);
    EXPECT_EQ(PeekWord(0x01EE), CODE + 6) << "return address: past the NOP after CLI";
}

// CLI right before an RTI that pulls I set: the waiting IRQ is not taken in between.
TEST_F(MainLoopInterruptTest, CliThenRtiPullingISetTakesNoIrq)
{
    Poke(CODE, {0x58, 0x40}); // CLI, RTI
    Poke(0x01F1,
         {STATUS_MEMORY8 | STATUS_INDEX8 | STATUS_IRQ_DISABLE, 0x40, 0x80, 0x00}); // P, PC $8040, PB 0
    StartAt(CODE, STATUS_MEMORY8 | STATUS_INDEX8 | STATUS_IRQ_DISABLE);
    CpuRegs.S = 0x01F0;
    KorRaiseIrq(IRQ_SOURCE_SA1);
    CPU.IrqCountdown = 0;
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), CODE + 1);
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), CODE + 0x40) << "RTI returned";
    KorRunMainLoopPass();
    EXPECT_EQ(Pc(), CODE + 0x41) << "a NOP ran, no IRQ entered";
    EXPECT_NE(CPU.PendingFlags & PENDING_IRQ, 0u);
}

} // namespace
