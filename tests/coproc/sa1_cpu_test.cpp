// The SA-1 CPU: the shared instruction handlers running on the SA-1's records and bus, its reset,
// interrupt entry and WAI, the per-game wait loop, and a test cartridge where the main CPU starts
// the SA-1 and both exchange results and interrupts.
#include "core/cartridge/cartridge.h"
#include "core/coproc/sa1_cpu.h"
#include "core/memory/bus_watch.h"
#include "shell/game_files.h"
#include "tests/coproc/sa1_fixture.h"

namespace {

using Code = std::vector<uint8_t>;

TEST_F(Sa1Test, ReleasingResetRunsFromTheResetVector)
{
    // At I-RAM $3200: CLC; XCE; REP #$30; LDA #$1234; STA $6002 (BW-RAM); STA $400010;
    // SED; SEP #$20; LDA #$58; CLC; ADC #$46 (decimal); STA $3300; STP
    StartSa1({0x18, 0xFB, 0xC2, 0x30, 0xA9, 0x34, 0x12, 0x8D, 0x02, 0x60, 0x8F, 0x10, 0x00,
              0x40, 0xF8, 0xE2, 0x20, 0xA9, 0x58, 0x18, 0x69, 0x46, 0x8D, 0x00, 0x33, 0xDB});
    EXPECT_EQ(SA1.Executing, 1);
    EXPECT_EQ(Sa1Pc(), 0x3200);
    EXPECT_EQ(SA1.Registers.P, STATUS_EMULATION | 0x34);
    EXPECT_EQ(SA1.Registers.S, 0x01FF);
    const OpcodeHandler* mainTable = CpuDispatch.OpcodeTable;
    const CpuRegsRecord mainRegs = CpuRegs;
    Steps(20);
    EXPECT_EQ(MemoryMap.BatteryRam[2] | (MemoryMap.BatteryRam[3] << 8), 0x1234);
    EXPECT_EQ(MemoryMap.BatteryRam[0x10] | (MemoryMap.BatteryRam[0x11] << 8), 0x1234);
    EXPECT_EQ(IRam()[0x300], 0x04) << "58 + 46 in decimal";
    EXPECT_EQ(SA1.Dispatch.CarryFlag, 1u);
    EXPECT_EQ(Sa1Pc(), 0x3219) << "STP repeats";
    EXPECT_EQ(SA1.Dispatch.OpcodeTable, Sa1OpcodeTables[1].data()) << "M = 1, X = 0 selects the SA-1's table";
    EXPECT_EQ(CpuDispatch.OpcodeTable, mainTable) << "the main CPU's records are untouched";
    EXPECT_EQ(CpuRegs.A, mainRegs.A);
    EXPECT_EQ(CpuRegs.P, mainRegs.P);
}

TEST_F(Sa1Test, StackCallsAndBlockMovesUseTheSa1Bus)
{
    // CLC; XCE; REP #$30; LDX #$3300; LDY #$6100; LDA #$0003; MVN $00,$00; JSR $3240; STP
    Code code = {0x18, 0xFB, 0xC2, 0x30, 0xA2, 0x00, 0x33, 0xA0, 0x00, 0x61,
                 0xA9, 0x03, 0x00, 0x54, 0x00, 0x00, 0x20, 0x40, 0x32, 0xDB};
    code.resize(0x40, 0xEA);
    // $3240: PHP; PEA $BEEF; PLA; STA $6200; PLP; RTS
    const Code sub = {0x08, 0xF4, 0xEF, 0xBE, 0x68, 0x8D, 0x00, 0x62, 0x28, 0x60};
    code.insert(code.end(), sub.begin(), sub.end());
    for (int i = 0; i < 4; i++)
        IRam()[0x300 + i] = static_cast<uint8_t>(0xA0 + i);
    StartSa1(code);
    Steps(30);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(MemoryMap.BatteryRam[0x100 + i], 0xA0 + i) << i;
    EXPECT_EQ(MemoryMap.BatteryRam[0x200] | (MemoryMap.BatteryRam[0x201] << 8), 0xBEEF);
    EXPECT_EQ(SA1.Registers.S, 0x01FF);
    EXPECT_EQ(Sa1Pc(), 0x3213);
}

// $00:0000-$07FF is I-RAM for the SA-1 but work RAM for the main CPU: long jumps and calls must
// derive the fetch pointer from the SA-1's map.
TEST_F(Sa1Test, LongJumpsAndCallsUseTheSa1Map)
{
    MemoryMap.WorkRam[0x240] = 0xDB; // what the main CPU's map would run: STP
    Code code(0x40, 0xEA);
    const Code start = {0x5C, 0x40, 0x02, 0x00}; // JML $000240
    std::copy(start.begin(), start.end(), code.begin());
    // $3240 (seen at $0240): JSL $003260; LDA #$66; STA $3300; STP
    const Code body = {0x22, 0x60, 0x32, 0x00, 0xA9, 0x66, 0x8D, 0x00, 0x33, 0xDB};
    code.insert(code.end(), body.begin(), body.end());
    code.resize(0x60, 0xEA);
    const Code sub = {0xEE, 0x01, 0x33, 0x6B}; // $3260: INC $3301; RTL
    code.insert(code.end(), sub.begin(), sub.end());
    IRam()[0x301] = 0;
    StartSa1(code);
    Steps(10);
    EXPECT_EQ(IRam()[0x300], 0x66);
    EXPECT_EQ(IRam()[0x301], 1);
    EXPECT_EQ(Sa1Pc(), 0x0249) << "returned into the I-RAM view at $0240";
}

TEST_F(Sa1Test, BrkTakesItsVectorThroughTheSa1Bus)
{
    // Native-mode BRK vector at $00:FFE6 (LoROM: image offset $7FE6) -> $3280.
    MemoryMap.RomImage[0x7FE6] = 0x80;
    MemoryMap.RomImage[0x7FE7] = 0x32;
    Code code(0x80, 0xEA);
    const Code start = {0x18, 0xFB, 0x00, 0x99, 0xDB}; // CLC; XCE; BRK #$99; STP
    std::copy(start.begin(), start.end(), code.begin());
    const Code handler = {0xA9, 0x77, 0x8D, 0x00, 0x33, 0x40}; // $3280: LDA #$77; STA $3300; RTI
    code.insert(code.end(), handler.begin(), handler.end());
    StartSa1(code);
    ImageOrderRetry.BrkSeen = 0;
    Steps(12);
    EXPECT_EQ(IRam()[0x300], 0x77);
    EXPECT_EQ(Sa1Pc(), 0x3204) << "RTI returns past the signature byte";
    EXPECT_EQ(ImageOrderRetry.BrkSeen, 0) << "the main CPU's BRK flag stays";
}

TEST_F(Sa1Test, InterruptWaitsWhileTheIFlagIsSet)
{
    // $3200: CLC; XCE; LDA #$80; STA $220A; (I set from reset) INC $3300 x3; CLI; loop: BRA loop
    Code code = {0x18, 0xFB, 0xA9, 0x80, 0x8D, 0x0A, 0x22, 0xEE, 0x00, 0x33,
                 0xEE, 0x00, 0x33, 0xEE, 0x00, 0x33, 0x58, 0x80, 0xFE};
    code.resize(0x80, 0xEA);
    // $3280: LDA #$80; STA $220B (acknowledge); INC $3301; RTI
    code.insert(code.end(), {0xA9, 0x80, 0x8D, 0x0B, 0x22, 0xEE, 0x01, 0x33, 0x40});
    Shadow(0x2207) = 0x80;
    Shadow(0x2208) = 0x32;
    StartSa1(code);
    Steps(1); // CLC, XCE, LDA
    Steps(1); // STA $220A, INC, INC
    Write(0x2200, 0x80);
    EXPECT_TRUE(SA1.Flags & SA1_IRQ_PENDING);
    Steps(1); // pending but I set: INC, CLI, BRA
    EXPECT_EQ(IRam()[0x301], 0);
    EXPECT_EQ(IRam()[0x300], 3);
    Steps(3); // taken now
    EXPECT_EQ(IRam()[0x301], 1);
    EXPECT_EQ(SA1.Sa1IrqSources, 0);
    EXPECT_EQ(SA1.Registers.S, 0x01FF) << "RTI popped what the entry pushed";
}

TEST_F(Sa1Test, WaiStopsTheSa1UntilTheMainCpuInterruptsIt)
{
    // CLC; XCE; LDA #$80; STA $220A; CLI; WAI; INC $3302; STP; at $3280: ack; INC $3301; RTI
    Code code = {0x18, 0xFB, 0xA9, 0x80, 0x8D, 0x0A, 0x22, 0x58, 0xCB, 0xEE, 0x02, 0x33, 0xDB};
    code.resize(0x80, 0xEA);
    code.insert(code.end(), {0xA9, 0x80, 0x8D, 0x0B, 0x22, 0xEE, 0x01, 0x33, 0x40});
    Shadow(0x2207) = 0x80;
    Shadow(0x2208) = 0x32;
    EmuSettings.IdleLoopSkip = 1;
    StartSa1(code);
    Steps(10);
    EXPECT_EQ(SA1.Executing, 0) << "WAI with idle-loop skipping stops the SA-1";
    EXPECT_EQ(SA1.Sa1Waiting, 1);
    EXPECT_EQ(Sa1Pc(), 0x3208);
    Write(0x2200, 0x80);
    EXPECT_EQ(SA1.Executing, 1);
    Steps(10);
    EXPECT_EQ(IRam()[0x301], 1);
    EXPECT_EQ(IRam()[0x302], 1) << "execution went on past the WAI";
    EXPECT_EQ(SA1.Sa1Waiting, 0);
}

struct WaitLoopCase {
    const char* Name;
    Code Loop; // at $3210, jumping to itself
};

TEST_F(Sa1Test, KnownWaitLoopStopsTheSa1UntilAWatchedByteIsWritten)
{
    const WaitLoopCase cases[] = {
        {"BRA", {0x80, 0xFE}},
        {"BNE", {0xD0, 0xFE}},
        {"JMP abs", {0x4C, 0x10, 0x32}},
    };
    for (const WaitLoopCase& c : cases) {
        KorSA1Init();
        EmuSettings.IdleLoopSkip = 1;
        Code code(0x10, 0xEA);
        code[0] = 0xA9; // LDA #$01 (Z clear for BNE)
        code[1] = 0x01;
        code.insert(code.end(), c.Loop.begin(), c.Loop.end());
        SA1.WaitLoopPC = IRam() + 0x210;
        BusWatch.Bytes[0] = MemoryMap.RegisterShadow + 0x3020;
        KorApplyBusWatch();
        StartSa1(code);
        Steps(20);
        EXPECT_EQ(SA1.Executing, 0) << c.Name;
        EXPECT_EQ(SA1.Sa1WaitLoopSeen, 1) << c.Name;
        KorWriteByte(0x12, 0x003020, CPU); // the main CPU writes the watched I-RAM byte
        EXPECT_EQ(SA1.Executing, 1) << c.Name;
        EXPECT_EQ(SA1.Sa1WaitLoopSeen, 0) << c.Name;
        SA1.Dispatch.OpcodeTable[*SA1.Cpu.PC++](SA1.Registers, SA1.Dispatch, SA1.Cpu);
        EXPECT_EQ(SA1.Executing, 1) << c.Name << ": the first arrival is only remembered";
        EXPECT_EQ(SA1.Sa1WaitLoopSeen, 1) << c.Name;
    }
    // Without idle-loop skipping the loop keeps running.
    KorSA1Init();
    EmuSettings.IdleLoopSkip = 0;
    StartSa1({0x80, 0xFE}, 0x210);
    Steps(20);
    EXPECT_EQ(SA1.Executing, 1);
}

// Main-CPU writes through BW-RAM bank $40 (battery RAM from its start): whether each one reaches the
// watched byte at battery RAM offset $1000, a word's high byte included (also across a 4 KB block
// edge and at the end of the bank, where it wraps to offset 0).
TEST_F(Sa1Test, WritesReachingAWatchedByteWakeTheSa1)
{
    struct WatchCase {
        const char* Name;
        uint32_t WatchedOffset;
        uint32_t Address;
        bool Word;
        bool Wakes;
    } const cases[] = {
        {"byte on it", 0x1000, 0x401000, false, true},
        {"byte beside it", 0x1000, 0x401001, false, false},
        {"word ending on it, across the block edge", 0x1000, 0x400FFF, true, true},
        {"word starting on it", 0x1000, 0x401000, true, true},
        {"word after it", 0x1000, 0x401001, true, false},
        {"word at the bank end wraps onto it", 0x0000, 0x40FFFF, true, true},
        {"byte at the bank end", 0x0000, 0x40FFFF, false, false},
    };
    for (const WatchCase& c : cases) {
        StartSa1({0x80, 0xFE});
        BusWatch.Bytes[0] = MemoryMap.BatteryRam + c.WatchedOffset;
        KorApplyBusWatch();
        SA1.Executing = 0;
        SA1.Sa1WaitLoopSeen = 1;
        if (c.Word)
            KorWriteWord(0xA55A, c.Address, CPU);
        else
            KorWriteByte(0x5A, c.Address, CPU);
        EXPECT_EQ(SA1.Sa1WaitLoopSeen, c.Wakes ? 0 : 1) << c.Name;
        EXPECT_EQ(SA1.Executing, c.Wakes ? 1 : 0) << c.Name;
        EXPECT_EQ(MemoryMap.BatteryRam[c.Address & 0xFFFF], 0x5A) << c.Name << ": the write lands";
        if (c.Word) {
            EXPECT_EQ(MemoryMap.BatteryRam[(c.Address + 1) & 0xFFFF], 0xA5) << c.Name;
        }
    }
    // With nothing watched every block of the bank writes through its host pointer again.
    BusWatch.Bytes[0] = nullptr;
    KorApplyBusWatch();
    for (int block = 0x400; block < 0x410; block++)
        EXPECT_GE(MemoryMap.WriteMap[block], MAP_TYPE_COUNT) << block;
}

TEST_F(Sa1Test, MainCpuWriteToSa1RamResumesAStoppedSa1)
{
    StartSa1({0x80, 0xFE});
    SA1.Executing = 0;
    KorSA1ResumeUnlessWaiting();
    EXPECT_EQ(SA1.Executing, 1);
    Write(0x2200, 0x40); // wait requested
    EXPECT_EQ(SA1.Executing, 0);
    KorSA1ResumeUnlessWaiting();
    EXPECT_EQ(SA1.Executing, 0);
    KorSA1Wake();
    EXPECT_EQ(SA1.Executing, 0);
    Write(0x2200, 0x00);
    EXPECT_EQ(SA1.Executing, 1) << "the wait request ended";
}

TEST_F(Sa1Test, Sa1InterruptsTheMainCpuFromItsProgram)
{
    Write(0x2201, 0x80);
    StartSa1({0xA9, 0x80, 0x8D, 0x09, 0x22, 0xDB}); // LDA #$80; STA $2209; STP
    Steps(3);
    EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_SA1, IRQ_SOURCE_SA1);
    EXPECT_TRUE(CPU.PendingFlags & PENDING_IRQ);
    KorLowerIrq(IRQ_SOURCE_SA1);
}

TEST_F(Sa1Test, RestoreRebuildsTheRunningState)
{
    StartSa1({0x18, 0xFB, 0xC2, 0x20, 0x80, 0xFE}); // CLC; XCE; REP #$20; loop
    Steps(3);
    Write(0x2225, 0x81);
    Write(0x223F, 0x80);
    KorSA1SyncRegisters();
    const CpuRegsRecord saved = SA1.Registers;
    SA1.Dispatch = {};
    SA1.Cpu.PC = nullptr;
    SA1.Executing = 0;
    SA1.Sa1BitmapDepth = 4;
    SA1.ReadMap[6] = MAP_UNMAPPED;
    SA1.Registers = saved;
    KorSA1Restore();
    EXPECT_EQ(SA1.Executing, 1);
    EXPECT_EQ(Sa1Pc(), saved.PC);
    EXPECT_EQ(SA1.Dispatch.OpcodeTable, Sa1OpcodeTables[3].data()) << "M = 0, X = 1";
    EXPECT_EQ(SA1.Sa1BitmapDepth, 2u);
    EXPECT_EQ(SA1.ReadMap[6], MAP_BWRAM_BITMAP_WINDOW);
    Steps(3);
    EXPECT_EQ(Sa1Pc(), saved.PC);
}

TEST_F(Sa1Test, RestoreOfAStoppedSa1LeavesItStopped)
{
    SA1.Registers = {};
    KorSA1Restore();
    EXPECT_EQ(SA1.Executing, 0);
}

TEST_F(Sa1Test, RestoreRepagesOnlyMovedRomUnits)
{
    const uintptr_t layoutEntry = MemoryMap.ReadMap[BlockOf(0x808000)];
    Shadow(0x2220) = 0x01; // a game paged the second megabyte into unit 0
    SA1.Registers = {};
    KorSA1Restore();
    EXPECT_EQ(SA1.ReadMap[BlockOf(0xC00000)], EntryFor(MemoryMap.RomImage + 0x100000));
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0xC00000)], EntryFor(MemoryMap.RomImage + 0x100000));
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0x808000)], layoutEntry) << "unit 2 kept the layout's view";
}

// ---- the test cartridge ----

TEST(Sa1Cartridge, MainCpuStartsTheSa1AndBothExchangeResults)
{
    const std::string rom = TestRomPath("sa1_compute");
    if (!FileExists(rom)) GTEST_SKIP() << "sa1_compute.sfc not built";
    StartCoreForTest();
    ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
    ASSERT_EQ(EmuSettings.Sa1, 1);
    for (int f = 0; f < 5; f++)
        KorEmulateFrame();
    const uint8_t* iram = MemoryMap.RegisterShadow + 0x3000;
    const uint8_t* bwram = MemoryMap.BatteryRam;
    EXPECT_EQ(iram[0x300], 0xA5) << "the SA-1 finished";
    EXPECT_EQ(iram[0x301], 0x5A) << "its IRQ handler answered the main CPU";
    EXPECT_EQ(iram[0x302], 1) << "exactly one interrupt";
    EXPECT_EQ(std::vector<uint8_t>(bwram, bwram + 4), (std::vector<uint8_t>{0x8A, 0xF1, 0xFF, 0xFF}))
        << "1234 x -3";
    EXPECT_EQ(std::vector<uint8_t>(bwram + 4, bwram + 8), (std::vector<uint8_t>{0xFE, 0xFF, 0x00, 0x00}))
        << "-6 / 3";
    EXPECT_EQ(iram[0x400] | (iram[0x401] << 8), 55);
    EXPECT_EQ(iram[0x404] | (iram[0x405] << 8), 0x1234);
    EXPECT_EQ(iram[0x406] | (iram[0x407] << 8), 0x8123);
    EXPECT_EQ(std::vector<uint8_t>(iram + 0x380, iram + 0x388),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(iram[0x388], 0) << "DMA copied 8 bytes only";
    EXPECT_EQ(bwram[0x40], 0x0E) << "two pixels through the bitmap view";
    EmuSettings.Sa1 = 0;
}

} // namespace

namespace {

// Random programs reach every opcode, map type, register and paging value: the SA-1 must stay
// inside host memory whatever it runs (checked under the sanitizers).
TEST_F(Sa1Test, RandomCodeStaysInsideHostMemory)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    int running = 0;
    for (int round = 0; round < 8; round++) {
        KorSA1Init();
        KorBuildLayout(MemoryLayout::Sa1, LayoutOptions{});
        EmuSettings.IdleLoopSkip = round & 1;
        for (uint32_t i = 0; i < 0x800; i++)
            IRam()[i] = next();
        for (uint32_t i = 0; i < 0x10000; i++)
            MemoryMap.RomImage[i] = next();
        for (uint32_t i = 0; i < 0x10000; i++)
            MemoryMap.BatteryRam[i] = next();
        StartSa1({}, static_cast<uint16_t>(next() & 0x7FF));
        for (int step = 0; step < 20000; step++) {
            if (!SA1.Executing) {
                // Wake it wherever it stopped, as interrupts and main-CPU writes would.
                Write(0x220A, 0x80);
                Write(0x2200, 0x80);
                Write(0x2200, 0x00);
                if (!SA1.Executing) StartSa1({}, static_cast<uint16_t>(next() & 0x7FF));
            }
            running += SA1.Executing;
            KorSA1Step();
        }
    }
    CPU.IrqSources = 0;
    CPU.PendingFlags = 0;
    EXPECT_GT(running, 100000) << "the programs ran";
}

} // namespace
