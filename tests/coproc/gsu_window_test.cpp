// The GSU as the main CPU sees it: the register window, starting and stopping, where a program may
// start, the IRQ and its acknowledgement, bursts per scan line, the cache registers and reset.
#include "core/emulation.h"
#include "tests/coproc/gsu_fixture.h"

namespace {

const GsuBytes SetR5AndStop = Join({Iwt(5, 0x5555), STOP});

struct StoreCase {
    uint16_t Address;
    uint8_t Written;
    uint8_t ReadBack;
};

class GsuWindowStore : public GsuFixture, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(GsuWindowStore, StoresWhatTheRegisterKeeps)
{
    const StoreCase& c = GetParam();
    Write(c.Address, c.Written);
    EXPECT_EQ(Read(c.Address), c.ReadBack) << std::hex << c.Address;
    EXPECT_FALSE(Sfr() & SFR_GO);
}

INSTANTIATE_TEST_SUITE_P(Table, GsuWindowStore,
                         ::testing::Values(StoreCase{0x3034, 0xFF, 0x7F}, // PBR: 7 bits
                                           StoreCase{0x3036, 0xC1, 0x41}, // ROMBR: 7 bits
                                           StoreCase{0x303B, 0x55, 0x00}, // version: read only
                                           StoreCase{0x3037, 0x80, 0x80}, // CFGR
                                           StoreCase{0x3038, 0x12, 0x12}, // SCBR
                                           StoreCase{0x3000, 0xAB, 0xAB}, // R0 low byte
                                           StoreCase{0x301E, 0x34, 0x34}, // R15 low byte: no start
                                           StoreCase{0x3100, 0x12, 0x12}, // cache RAM
                                           StoreCase{0x32FF, 0x34, 0x34}));

TEST_F(GsuFixture, WritingR15HighByteRunsToStop)
{
    Load(SetR5AndStop);
    Start(0);
    EXPECT_EQ(Reg(5), 0x5555);
    EXPECT_FALSE(Sfr() & SFR_GO);
    EXPECT_EQ(Reg(15), 5); // past STOP and its NOP
}

TEST_F(GsuFixture, GoFlagWriteStartsAtR15)
{
    Load(SetR5AndStop, 0x0100);
    SetReg(15, 0x0100);
    Write(0x3030, SFR_GO);
    EXPECT_EQ(Reg(5), 0x5555);
    EXPECT_FALSE(Sfr() & SFR_GO);
}

struct StartCase {
    uint8_t Bank;
    uint16_t Address;
    bool Allowed;
};

class GsuStartAddress : public GsuFixture, public ::testing::WithParamInterface<StartCase> {};

// A start where the GSU cannot fetch clears Go at once and executes nothing.
TEST_P(GsuStartAddress, RunsOnlyWhereTheGsuCanFetch)
{
    const StartCase& c = GetParam();
    Load(SetR5AndStop);                                                                            // bank $40
    std::memcpy(MemoryMap.RomImage + 0x200000 + 0x8000, SetR5AndStop.data(), SetR5AndStop.size()); // bank $00
    std::memcpy(Ram(), SetR5AndStop.data(), SetR5AndStop.size());                                  // bank $70
    Write(0x3034, c.Bank);
    Start(c.Address);
    EXPECT_EQ(Reg(5), c.Allowed ? 0x5555 : 0) << std::hex << int(c.Bank) << ":" << c.Address;
    EXPECT_FALSE(Sfr() & SFR_GO);
    EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_SUPERFX, c.Allowed ? IRQ_SOURCE_SUPERFX : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, GsuStartAddress,
                         ::testing::Values(StartCase{0x00, 0x1000, false}, StartCase{0x00, 0x8000, true},
                                           StartCase{0x3F, 0x7FFF, false}, StartCase{0x40, 0x0000, true},
                                           StartCase{0x60, 0x8000, false}, StartCase{0x70, 0x0000, true},
                                           StartCase{0x74, 0x0000, false}));

TEST_F(GsuFixture, StopRaisesTheIrqUntilSfrHighByteIsRead)
{
    Run(SetR5AndStop);
    EXPECT_TRUE(Sfr() & SFR_IRQ);
    EXPECT_EQ(CPU.IrqSources, IRQ_SOURCE_SUPERFX);
    EXPECT_TRUE(CPU.PendingFlags & PENDING_IRQ);
    EXPECT_EQ(Read(0x3030) & SFR_GO, 0);
    EXPECT_EQ(Read(0x3031), 0x80);
    EXPECT_EQ(CPU.IrqSources, 0u);
    EXPECT_FALSE(CPU.PendingFlags & PENDING_IRQ);
    EXPECT_EQ(Read(0x3031), 0x00);
}

TEST_F(GsuFixture, AcknowledgeKeepsOtherIrqSources)
{
    KorRaiseIrq(IRQ_SOURCE_VTIMER);
    Run(SetR5AndStop);
    Read(0x3031);
    EXPECT_EQ(CPU.IrqSources, IRQ_SOURCE_VTIMER);
    EXPECT_TRUE(CPU.PendingFlags & PENDING_IRQ);
}

TEST_F(GsuFixture, MaskedIrqIsNeitherFlaggedNorRaised)
{
    Write(0x3037, CFGR_IRQ_MASKED);
    Run(SetR5AndStop);
    EXPECT_EQ(Reg(5), 0x5555);
    EXPECT_FALSE(Sfr() & SFR_IRQ);
    EXPECT_EQ(CPU.IrqSources, 0u);
}

TEST_F(GsuFixture, WaitsForTheBusesThenRunsAtALineEnd)
{
    Write(0x303A, SCMR_ROM_ACCESS); // RAM bus still with the CPU
    Run(SetR5AndStop);
    EXPECT_TRUE(Sfr() & SFR_GO);
    EXPECT_EQ(Reg(5), 0);
    KorSuperFxLineSlice();
    EXPECT_EQ(Reg(5), 0);
    Write(0x303A, BOTH_BUSES);
    KorSuperFxLineSlice();
    EXPECT_EQ(Reg(5), 0x5555);
    EXPECT_FALSE(Sfr() & SFR_GO);
}

// INC R1; BRA to 0 with a NOP in the delay slot: a program that never stops.
const GsuBytes Endless = Join({Op(0xD1), {0x05, 0xFD}, Op(0x01)});

struct BurstCase {
    uint8_t Clock; // CLSR
    int SpeedFix;
    uint64_t Instructions;
};

class GsuBurst : public GsuFixture, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(GsuBurst, RunsAFixedNumberOfInstructionsPerSlice)
{
    const BurstCase& c = GetParam();
    EmuSettings.SuperFxSpeedFix = c.SpeedFix;
    Write(0x3039, c.Clock);
    uint64_t before = KorGsuInstructionCount();
    Run(Endless);
    EXPECT_EQ(KorGsuInstructionCount() - before, c.Instructions);
    EXPECT_TRUE(Sfr() & SFR_GO);
    const uint16_t counted = Reg(1);
    before = KorGsuInstructionCount();
    KorSuperFxLineSlice();
    EXPECT_EQ(KorGsuInstructionCount() - before, c.Instructions);
    EXPECT_GT(Reg(1), counted) << "the next slice goes on where the last stopped";
    EXPECT_EQ(CPU.IrqSources, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, GsuBurst,
                         ::testing::Values(BurstCase{0, 1, 350}, BurstCase{1, 1, 700},
                                           // Without the speed fix a run is meant to end at STOP;
                                           // one that never does is cut off, not left to hang.
                                           BurstCase{0, 0, 1u << 18}));

TEST_F(GsuFixture, SpeedFixSlicesReachTheSameResult)
{
    // Count R1 to 1000 with LOOP, in 350-instruction slices.
    EmuSettings.SuperFxSpeedFix = 1;
    Run(Join({Iwt(12, 1000), Iwt(13, 6), Op(0xD1), Op(0x3C), Op(0x01), STOP}));
    int slices = 1;
    while ((Sfr() & SFR_GO) && slices < 100) {
        KorSuperFxLineSlice();
        slices++;
    }
    EXPECT_EQ(Reg(1), 1000);
    EXPECT_EQ(Reg(12), 0);
    EXPECT_GT(slices, 5);
    EXPECT_EQ(CPU.IrqSources, IRQ_SOURCE_SUPERFX);
}

TEST_F(GsuFixture, CacheSetsCbrAndClearingGoFlushesIt)
{
    // CACHE at $23 runs with R15 = $24: CBR = $20.
    GsuBytes program(0x23, 0x01);
    program.push_back(0x02);
    program.insert(program.end(), STOP.begin(), STOP.end());
    Run(program);
    EXPECT_EQ(Read(0x303E), 0x20);
    EXPECT_EQ(Read(0x303F), 0x00);

    // Go set while the GSU lacks its buses (and R15 is outside the cache), then cleared by the CPU:
    // the cache is emptied.
    Write(0x303A, 0);
    SetReg(15, 0x8000);
    Write(0x3030, SFR_GO);
    EXPECT_TRUE(Sfr() & SFR_GO);
    Write(0x3030, 0);
    EXPECT_EQ(Read(0x303E), 0x00);
    EXPECT_EQ(Gsu.GsuCacheLines, 0u);
}

TEST_F(GsuFixture, CpuWriteOfALinesLastByteMarksItValid)
{
    Write(0x3100, 0x11);
    EXPECT_EQ(Gsu.GsuCacheLines, 0u);
    Write(0x310F, 0x22);
    EXPECT_EQ(Gsu.GsuCacheLines, 1u << 0);
    Write(0x32FF, 0x33);
    EXPECT_EQ(Gsu.GsuCacheLines, 1u << 0 | 1u << 31);
}

// The CPU writes one 16-byte line of the cache RAM ($3100 + offset), NOPs after the program.
void WriteCacheLine(uint16_t offset, const GsuBytes& program)
{
    for (uint32_t i = 0; i < 16; i++)
        KorSuperFxWriteRegister(i < program.size() ? program[i] : 0x01,
                                static_cast<uint16_t>(0x3100 + offset + i));
}

TEST_F(GsuFixture, CodeWrittenIntoTheCacheRunsWithoutTheBuses)
{
    // CBR = 0 after reset: $3100 holds the code of address 0 in any bank; PBR $00 and address 0
    // hold no ROM and the GSU holds neither bus.
    Write(0x303A, 0);
    Write(0x3034, 0x00);
    WriteCacheLine(0x00, Join({Iwt(5, 0x1234), STOP}));
    Start(0x0000);
    EXPECT_FALSE(Sfr() & SFR_GO);
    EXPECT_EQ(Reg(5), 0x1234);
}

TEST_F(GsuFixture, CodeRunsFromTheCacheOnceItsLineIsLoaded)
{
    // CACHE at $40:0000 keeps CBR at 0; the first run loads line 0 from ROM. The ROM then changes
    // (as no cartridge can), but the second run executes the cached copy; once the CPU has emptied
    // the cache (Go cleared while the GSU waits for its buses), the new ROM bytes run.
    Load(Join({Op(0x02), Iwt(5, 0x1111), STOP}));
    Start(0);
    EXPECT_EQ(Reg(5), 0x1111);
    EXPECT_EQ(Window()[0x100 + 2], 0x11) << "line 0 holds the code";
    std::memcpy(MemoryMap.RomImage, Join({Op(0x02), Iwt(5, 0x2222), STOP}).data(), 6);
    Start(0);
    EXPECT_EQ(Reg(5), 0x1111);
    Write(0x303A, 0);
    SetReg(15, 0x8000);
    Write(0x3030, SFR_GO);
    Write(0x3030, 0);
    Write(0x303A, BOTH_BUSES);
    Start(0);
    EXPECT_EQ(Reg(5), 0x2222);
}

TEST_F(GsuFixture, CacheLinesFollowTheCacheBase)
{
    // CACHE at $40:0123 sets CBR = $0120 (and empties the cache). The CPU then writes code for
    // $0200 into byte $E0 of the cache ($31E0); ROM at $0200 holds STOP, so only the cache sets R6.
    GsuBytes program(0x123, 0x01);
    program.insert(program.end(), {0x02, 0x00, 0x01});
    Load(program);
    Start(0x0100);
    ASSERT_EQ(Read(0x303E) | Read(0x303F) << 8, 0x0120);
    WriteCacheLine(0xE0, Join({Iwt(6, 0x6666), STOP}));
    Start(0x0200);
    EXPECT_FALSE(Sfr() & SFR_GO);
    EXPECT_EQ(Reg(6), 0x6666);
}

TEST_F(GsuFixture, LongJumpChangesBankAndCache)
{
    const GsuBytes inRam = Join({Iwt(5, 0x7777), STOP});
    std::memcpy(Ram() + 0x0304, inRam.data(), inRam.size());
    Run(Join({Iwt(8, 0x0070), Iwt(0, 0x0304), Alt1(0x98), Op(0x01)}));
    EXPECT_EQ(Reg(5), 0x7777);
    EXPECT_EQ(Read(0x3034), 0x70);
    EXPECT_EQ(Read(0x303E), 0x00);
    EXPECT_EQ(Read(0x303F), 0x03);
}

TEST_F(GsuFixture, RambSelectsTheRamBankInTheWindow)
{
    Run(Join({Iwt(0, 0x0007), Alt2(0xDF), STOP}));
    EXPECT_EQ(Read(0x303C), 0x03);
}

TEST_F(GsuFixture, ResetClearsTheWindow)
{
    std::memset(Window(), 0x30, GSU_WINDOW_BYTES); // what the shadow's open-bus fill leaves
    KorResetSuperFX();
    for (uint32_t offset = 0; offset < GSU_WINDOW_BYTES; offset++)
        ASSERT_EQ(Window()[offset], 0) << offset;
    EXPECT_EQ(Gsu.GsuPipe, GSU_OPCODE_NOP);
}

TEST_F(GsuFixture, MachineResetLeavesTheGsuIdle)
{
    KorReset();
    EXPECT_EQ(Sfr(), 0);
    EXPECT_EQ(Read(0x3000), 0);
}

} // namespace
