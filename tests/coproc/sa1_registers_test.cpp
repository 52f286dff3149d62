// The SA-1's timer, its NMI, the main CPU's vector switches, write protection and the status
// registers, driven through the registers with the main CPU's position set by hand. At 100 percent
// a line is 1,364 master cycles, 341 dots of 4 (the timer counts whole dots), 262 lines a frame.
#include "core/cpu/interrupts.h"
#include "tests/coproc/sa1_fixture.h"

namespace {

using Code = std::vector<uint8_t>;

constexpr uint32_t BASE_LINE = 1000; // an arbitrary LinesRun for the timer's restart
constexpr uint32_t LINES_PER_FRAME = 262;

class Sa1TimerTest : public Sa1Test {
  protected:
    void SetUp() override
    {
        Sa1Test::SetUp();
        ASSERT_EQ(EmuSettings.CyclesPerLine, 1364);
        At(0, 0);
        Write(0x2211, 0); // restart: the count is 0 here
    }
    // The main CPU at `lines` lines after the restart, dot `dot` of that line.
    static void At(uint32_t lines, uint32_t dot)
    {
        CpuDispatch.LinesRun = BASE_LINE + lines;
        CPU.CycleCount = static_cast<int32_t>(dot * 4);
    }
    static void SetMatch(uint8_t control, uint16_t h, uint16_t v)
    {
        Write(0x2212, h & 0xFF);
        Write(0x2213, h >> 8);
        Write(0x2214, v & 0xFF);
        Write(0x2215, v >> 8);
        Write(0x2210, control);
    }
};

struct Checkpoint {
    uint32_t Lines, Dot;
    bool Flag; // $2301 bit 6 there (cleared after each look)
};

struct TimerCase {
    const char* Name;
    uint8_t Control; // $2210
    uint16_t H, V;
    std::vector<Checkpoint> Checkpoints;
};

TEST_F(Sa1TimerTest, MatchesSetTheTimerFlag)
{
    const TimerCase cases[] = {
        {"H and V",
         0x03,
         100,
         5,
         {{5, 99, false}, {5, 100, true}, {6, 200, false}, {267, 99, false}, {267, 100, true}}},
        {"H only: every line",
         0x01,
         100,
         0,
         {{0, 99, false}, {0, 100, true}, {0, 300, false}, {1, 100, true}, {3, 50, true}}},
        {"V only: the line's start",
         0x02,
         0,
         5,
         {{4, 340, false}, {5, 0, true}, {5, 300, false}, {266, 0, false}, {267, 1, true}}},
        // Linear: V:H = 2:10 is count 1034 = 3 lines + 11 dots; the 18-bit count wraps after 262144:
        // 263178 = 771 lines + 267 dots.
        {"linear", 0x83, 10, 2, {{3, 10, false}, {3, 11, true}, {771, 266, false}, {771, 267, true}}},
        {"H past the line never matches", 0x01, 400, 0, {{2, 341, false}, {5, 0, false}}},
        {"V past the frame never matches", 0x02, 0, 300, {{300, 0, false}, {600, 0, false}}},
        {"off", 0x00, 0, 0, {{1, 0, false}, {262, 0, false}}},
    };
    for (const TimerCase& c : cases) {
        SetUp();
        SetMatch(c.Control, c.H, c.V);
        for (const Checkpoint& p : c.Checkpoints) {
            At(p.Lines, p.Dot);
            EXPECT_EQ((Read(0x2301) & 0x40) != 0, p.Flag)
                << c.Name << " at line " << p.Lines << " dot " << p.Dot;
            Write(0x220B, 0x40);
        }
    }
}

struct LatchCase {
    const char* Name;
    uint8_t Control;
    uint32_t Lines, Dot;
    uint16_t H, V;
};

TEST_F(Sa1TimerTest, ReadingTheLowHCountLatchesBothCounts)
{
    const LatchCase cases[] = {
        {"H/V", 0x00, 5, 20, 20, 5},
        {"H/V wraps with the frame", 0x00, LINES_PER_FRAME + 3, 7, 7, 3},
        {"linear: 1000 dots", 0x80, 2, 318, 1000 & 0x1FF, 1000 >> 9}, // 2 x 341 + 318
        {"linear wraps at 2^18", 0x80, 768, 257, 1, 0},               // 768 x 341 + 257 = 2^18 + 1
    };
    for (const LatchCase& c : cases) {
        SetUp();
        Write(0x2210, c.Control);
        At(c.Lines, c.Dot);
        const uint16_t h = static_cast<uint16_t>(Read(0x2302) | (Read(0x2303) << 8));
        const uint16_t v = static_cast<uint16_t>(Read(0x2304) | (Read(0x2305) << 8));
        EXPECT_EQ(h, c.H) << c.Name;
        EXPECT_EQ(v, c.V) << c.Name;
        At(c.Lines + 1, c.Dot + 1);
        EXPECT_EQ(Read(0x2304) | (Read(0x2305) << 8), c.V) << c.Name << ": held until $2302 is read again";
    }
}

TEST_F(Sa1TimerTest, RestartCountsFromZero)
{
    At(10, 50);
    Write(0x2211, 0);
    At(11, 60);
    EXPECT_EQ(Read(0x2302), 10);
    EXPECT_EQ(Read(0x2304), 1);
}

TEST_F(Sa1TimerTest, PowerOnCountFollowsThePicture)
{
    CPU.ScanLine = 40;
    At(0, 30);
    KorSA1Init();
    At(2, 35);
    EXPECT_EQ(Read(0x2302), 35);
    EXPECT_EQ(Read(0x2304), 42);
}

// The timer interrupt reaches a waiting SA-1, even with idle-loop skipping, once the main CPU has
// passed the match; not before.
TEST_F(Sa1TimerTest, InterruptWakesTheWaitingSa1AtTheMatch)
{
    EmuSettings.IdleLoopSkip = 1;
    // $3200: LDA #$40; STA $220A; CLI; loop: WAI; BRA loop
    Code code = {0xA9, 0x40, 0x8D, 0x0A, 0x22, 0x58, 0xCB, 0x80, 0xFD};
    code.resize(0x80, 0xEA);
    // $3280: LDA #$40; STA $220B (acknowledge); INC $3300; RTI
    code.insert(code.end(), {0xA9, 0x40, 0x8D, 0x0B, 0x22, 0xEE, 0x00, 0x33, 0x40});
    Shadow(0x2207) = 0x80;
    Shadow(0x2208) = 0x32;
    IRam()[0x300] = 0;
    SetMatch(0x03, 40, 3);
    StartSa1(code);
    Steps(10);
    EXPECT_EQ(SA1.Sa1Waiting, 1);
    EXPECT_EQ(SA1.Executing, 1) << "its interrupt can arrive: the SA-1 keeps stepping";
    At(3, 39);
    Steps(10);
    EXPECT_EQ(IRam()[0x300], 0);
    At(3, 41);
    Steps(10);
    EXPECT_EQ(IRam()[0x300], 1);
    Steps(10);
    EXPECT_EQ(IRam()[0x300], 1) << "once per match";
    At(LINES_PER_FRAME + 3, 40);
    Steps(10);
    EXPECT_EQ(IRam()[0x300], 2) << "the next frame";
}

// ---- NMI and the main CPU's vectors ----

TEST_F(Sa1Test, NmiIsTakenThroughItsVectorDespiteTheIFlag)
{
    // $3200: SEI; LDA #$10; STA $220A; loop: BRA loop
    Code code = {0x78, 0xA9, 0x10, 0x8D, 0x0A, 0x22, 0x80, 0xFE};
    code.resize(0x80, 0xEA);
    // $3280: INC $3301; LDA #$10; STA $220B; RTI
    code.insert(code.end(), {0xEE, 0x01, 0x33, 0xA9, 0x10, 0x8D, 0x0B, 0x22, 0x40});
    Shadow(0x2205) = 0x80;
    Shadow(0x2206) = 0x32;
    Shadow(0x2207) = 0x00; // the IRQ vector must not be used
    Shadow(0x2208) = 0x34;
    IRam()[0x301] = 0;
    Write(0x2200, 0x30); // held in reset, and before the SA-1 enables it: flagged only
    EXPECT_TRUE(Read(0x2301) & 0x10);
    EXPECT_EQ(SA1.NmiPending, 0);
    Write(0x220B, 0x10);
    StartSa1(code);
    Steps(5);
    Write(0x2200, 0x10);
    EXPECT_TRUE(Read(0x2301) & 0x10);
    Steps(5);
    EXPECT_EQ(IRam()[0x301], 1);
    EXPECT_FALSE(Read(0x2301) & 0x10) << "acknowledged through $220B";
    EXPECT_EQ(SA1.Registers.S, 0x01FF) << "RTI popped what the entry pushed";
}

struct VectorCase {
    const char* Name;
    uint8_t Switches; // $2209
    cpu65816::InterruptKind Kind;
    uint16_t Vector;
};

TEST_F(Sa1Test, MainCpuTakesNmiAndIrqVectorsFromTheSa1WhenSwitched)
{
    // The cartridge's native vectors: NMI $FFEA -> $8111, IRQ $FFEE -> $8222, BRK $FFE6 -> $8333.
    const std::pair<uint32_t, uint16_t> romVectors[] = {{0x7FEA, 0x8111}, {0x7FEE, 0x8222}, {0x7FE6, 0x8333}};
    for (const auto& [offset, vector] : romVectors) {
        MemoryMap.RomImage[offset] = vector & 0xFF;
        MemoryMap.RomImage[offset + 1] = vector >> 8;
    }
    Write(0x220C, 0x44);
    Write(0x220D, 0x94);
    Write(0x220E, 0x55);
    Write(0x220F, 0x95);
    const VectorCase cases[] = {
        {"NMI switched (bit 4)", 0x10, cpu65816::INTERRUPT_NMI, 0x9444},
        {"IRQ switched (bit 6)", 0x40, cpu65816::INTERRUPT_IRQ, 0x9555},
        {"bit 5 switches nothing", 0x20, cpu65816::INTERRUPT_NMI, 0x8111},
        {"NMI switch leaves IRQ", 0x10, cpu65816::INTERRUPT_IRQ, 0x8222},
        {"IRQ switch leaves NMI", 0x40, cpu65816::INTERRUPT_NMI, 0x8111},
        {"BRK is never switched", 0x50, cpu65816::INTERRUPT_BRK, 0x8333},
    };
    for (const VectorCase& c : cases) {
        Write(0x2209, c.Switches);
        EXPECT_EQ(cpu65816::InterruptVector(c.Kind, false, CPU), c.Vector) << c.Name;
        // The chip answers every read of those addresses, not only the vector fetch: absindx's
        // protection test reads $00:FFEE to learn the vector it was given.
        if (c.Kind == cpu65816::INTERRUPT_NMI) {
            EXPECT_EQ(KorReadWord(0x00FFEA, CPU), c.Vector) << c.Name;
        } else if (c.Kind == cpu65816::INTERRUPT_IRQ) {
            EXPECT_EQ(KorReadWord(0x00FFEE, CPU), c.Vector) << c.Name;
        }
    }
    EXPECT_EQ(MemoryMap.RomImage[0x7FEE], 0x22) << "the ROM image keeps its own vector";
    Write(0x2209, 0x00);
    EXPECT_EQ(KorReadWord(0x00FFEE, CPU), 0x8222);
}

// Each register belongs to one CPU; the other CPU's writes do not reach it (absindx's protection
// test, IDs 191-195). The DMA addresses are written from both sides.
TEST_F(Sa1Test, WritesFromTheOtherCpusSideAreDropped)
{
    const struct {
        const char* Name;
        bool MainCpu;
        uint16_t Address;
        bool Taken;
    } cases[] = {
        {"main CPU to CIWP", true, 0x222A, false},       {"main CPU to CBWE", true, 0x2227, false},
        {"SA-1 to SIWP", false, 0x2229, false},          {"SA-1 to SBWE", false, 0x2226, false},
        {"SA-1 to BWPA", false, 0x2228, false},          {"main CPU to SIWP", true, 0x2229, true},
        {"SA-1 to CIWP", false, 0x222A, true},           {"main CPU to the DMA source", true, 0x2232, true},
        {"SA-1 to the DMA source", false, 0x2232, true},
    };
    for (const auto& c : cases) {
        Shadow(c.Address) = 0x00;
        KorSA1WriteRegisterFrom(c.MainCpu, 0x5A, c.Address);
        EXPECT_EQ(Shadow(c.Address), c.Taken ? 0x5A : 0x00) << c.Name;
    }
}

// After the main CPU resets the SA-1, the SA-1's own I-RAM write enables read as all protected,
// while the main CPU's keep their value (absindx's protection test, IDs 219 and 221).
TEST_F(Sa1Test, Sa1ResetClearsItsOwnIRamWriteEnables)
{
    Write(0x2229, 0xAA);
    Write(0x222A, 0x33);
    IRam()[0x200] = 0xCB; // WAI
    Write(0x2203, 0x00);
    Write(0x2204, 0x32);
    Write(0x2200, 0x20);
    Write(0x2200, 0x00);
    EXPECT_EQ(Shadow(0x222A), 0x00);
    EXPECT_EQ(Shadow(0x2229), 0xAA);
    IRam()[0x10] = 0x11;
    KorSA1WriteByte(0x99, 0x000010);
    EXPECT_EQ(IRam()[0x10], 0x11) << "the SA-1 may not write I-RAM now";
}

// ---- write protection ----

enum class Who { Main, Sa1 };
enum class Memory { BwRam, IRam };

struct ProtectionCase {
    const char* Name;
    std::vector<std::pair<uint16_t, uint8_t>> Registers;
    Who Writer;
    uint32_t Address;
    Memory Target;
    uint32_t Offset; // in BW-RAM or I-RAM
    bool Allowed;
};

uint8_t* TargetByte(Memory target, uint32_t offset)
{
    return target == Memory::BwRam ? MemoryMap.BatteryRam + offset
                                   : MemoryMap.RegisterShadow + 0x3000 + offset;
}

TEST_F(Sa1Test, WriteProtectionRefusesWritesPerCpu)
{
    using R = std::vector<std::pair<uint16_t, uint8_t>>;
    const R mainOff = {{0x2226, 0x00}, {0x2228, 0x00}}; // the first 256 bytes protected from the main CPU
    const R sa1Off = {{0x2227, 0x00}, {0x2228, 0x00}};
    const ProtectionCase cases[] = {
        {"main, window, protected", mainOff, Who::Main, 0x006010, Memory::BwRam, 0x10, false},
        {"main, window, past the area", mainOff, Who::Main, 0x006110, Memory::BwRam, 0x110, true},
        {"main, bank $40, protected", mainOff, Who::Main, 0x400010, Memory::BwRam, 0x10, false},
        {"main, enabled", {{0x2226, 0x80}, {0x2228, 0x00}}, Who::Main, 0x400010, Memory::BwRam, 0x10, true},
        {"main, 1 KB area, last byte",
         {{0x2226, 0x00}, {0x2228, 0x02}},
         Who::Main,
         0x4003FF,
         Memory::BwRam,
         0x3FF,
         false},
        {"main, 1 KB area, next byte",
         {{0x2226, 0x00}, {0x2228, 0x02}},
         Who::Main,
         0x400400,
         Memory::BwRam,
         0x400,
         true},
        {"main, bank $41 under the largest area",
         {{0x2226, 0x00}, {0x2228, 0x0F}},
         Who::Main,
         0x410010,
         Memory::BwRam,
         0x10010,
         false},
        // On the console either CPU's enable opens the area for both (absindx's RAM protection
        // test, IDs 35 and 38).
        {"main, the SA-1's enable opens it too",
         {{0x2226, 0x00}, {0x2227, 0x80}, {0x2228, 0x00}},
         Who::Main,
         0x400010,
         Memory::BwRam,
         0x10,
         true},
        {"main, a mirror past the area is writable",
         {{0x2226, 0x00}, {0x2228, 0x09}}, // 128 KB: $40:0000-$41:FFFF; $42:0010 lies beyond
         Who::Main,
         0x420010,
         Memory::BwRam,
         0x10,
         true},
        {"main, a value above $0A protects 256 KB",
         {{0x2226, 0x00}, {0x2228, 0x0B}},
         Who::Main,
         0x430010,
         Memory::BwRam,
         0x10010,
         false},
        {"SA-1, window, protected", sa1Off, Who::Sa1, 0x006010, Memory::BwRam, 0x10, false},
        {"SA-1, bank $40, protected", sa1Off, Who::Sa1, 0x400010, Memory::BwRam, 0x10, false},
        {"SA-1, enabled", {{0x2227, 0x80}, {0x2228, 0x00}}, Who::Sa1, 0x006010, Memory::BwRam, 0x10, true},
        {"SA-1, the main CPU's enable opens it too",
         {{0x2226, 0x80}, {0x2227, 0x00}, {0x2228, 0x00}},
         Who::Sa1,
         0x400010,
         Memory::BwRam,
         0x10,
         true},
        // Reset values: $2226, $2227, $2229, $222A = 0 and $2228 = $FF (256 KB).
        {"main, I-RAM at power-on", {}, Who::Main, 0x003010, Memory::IRam, 0x10, false},
        {"SA-1, I-RAM at power-on", {}, Who::Sa1, 0x000010, Memory::IRam, 0x10, false},
        {"main, BW-RAM at power-on", {}, Who::Main, 0x41FFF0, Memory::BwRam, 0x1FFF0, false},
        {"SA-1, BW-RAM window at power-on", {}, Who::Sa1, 0x007FF0, Memory::BwRam, 0x1FF0, false},
        {"main, I-RAM page 1 off", {{0x2229, 0xFD}}, Who::Main, 0x003105, Memory::IRam, 0x105, false},
        {"main, I-RAM page 2 on", {{0x2229, 0xFD}}, Who::Main, 0x003205, Memory::IRam, 0x205, true},
        {"main, I-RAM in bank $80", {{0x2229, 0xFD}}, Who::Main, 0x803105, Memory::IRam, 0x105, false},
        {"main, only the SA-1's pages off",
         {{0x2229, 0xFF}, {0x222A, 0x00}},
         Who::Main,
         0x003105,
         Memory::IRam,
         0x105,
         true},
        {"SA-1, I-RAM at $0000", {{0x222A, 0xFD}}, Who::Sa1, 0x000105, Memory::IRam, 0x105, false},
        {"SA-1, I-RAM at $3000", {{0x222A, 0xFD}}, Who::Sa1, 0x003105, Memory::IRam, 0x105, false},
        {"SA-1, only the main CPU's pages off",
         {{0x2229, 0x00}, {0x222A, 0xFF}},
         Who::Sa1,
         0x003105,
         Memory::IRam,
         0x105,
         true},
    };
    for (const ProtectionCase& c : cases) {
        KorSA1Init();
        for (const auto& [address, value] : c.Registers)
            Write(address, value);
        uint8_t* target = TargetByte(c.Target, c.Offset);
        *target = 0x11;
        if (c.Writer == Who::Main)
            KorWriteByte(0x99, c.Address, CPU);
        else
            KorSA1WriteByte(0x99, c.Address);
        EXPECT_EQ(*target, c.Allowed ? 0x99 : 0x11) << c.Name;
        const uint8_t read = c.Writer == Who::Main ? KorReadByte(c.Address, CPU) : KorSA1ReadByte(c.Address);
        EXPECT_EQ(read, *target) << c.Name << ": reads are unaffected";
    }
}

TEST_F(Sa1Test, BitmapWritesAreProtectedToo)
{
    Write(0x2226, 0x00);
    Write(0x2227, 0x00);
    Write(0x2228, 0x00);
    MemoryMap.BatteryRam[0x20] = 0x11;
    KorSA1WriteByte(0x09, 0x600040); // 4 bpp: pixel $40 is the low half of byte $20
    EXPECT_EQ(MemoryMap.BatteryRam[0x20], 0x11);
    Write(0x2227, 0x80);
    KorSA1WriteByte(0x09, 0x600040);
    EXPECT_EQ(MemoryMap.BatteryRam[0x20], 0x19);
}

// Only blocks holding a protected byte leave the host-pointer path, and they return to it.
TEST_F(Sa1Test, UnprotectedBlocksKeepTheirHostPointers)
{
    const int iramBlock = BlockOf(0x003000);
    const int bankBlock = BlockOf(0x401000); // BW-RAM $1000-$1FFF
    EXPECT_EQ(MemoryMap.WriteMap[iramBlock], MemoryMap.ReadMap[iramBlock]) << "all pages enabled";
    Write(0x2229, 0xFE);
    Write(0x2226, 0x00);
    Write(0x2227, 0x00); // neither CPU's enable opens the area
    Write(0x2228, 0x03); // 2 KB
    EXPECT_EQ(MemoryMap.WriteMap[iramBlock], MAP_SA1RAM);
    EXPECT_EQ(MemoryMap.WriteMap[BlockOf(0x400000)], MAP_SA1RAM);
    EXPECT_EQ(MemoryMap.WriteMap[bankBlock], MemoryMap.ReadMap[bankBlock]) << "past the 2 KB";
    EXPECT_EQ(SA1.WriteMap[BlockOf(0x000000)], SA1.ReadMap[BlockOf(0x000000)])
        << "the SA-1's own pages are on";
    Write(0x2229, 0xFF);
    Write(0x2226, 0x80);
    EXPECT_EQ(MemoryMap.WriteMap[iramBlock], MemoryMap.ReadMap[iramBlock]);
    EXPECT_EQ(MemoryMap.WriteMap[BlockOf(0x400000)], MemoryMap.ReadMap[BlockOf(0x400000)]);
}

// ---- status registers ----

TEST_F(Sa1Test, StatusRegistersReadTheChipsBits)
{
    Write(0x2209, 0xF5); // IRQ to the main CPU (not enabled in $2201), both vector switches, message 5
    EXPECT_EQ(Read(0x2300), 0xD5) << "the flag shows whether or not $2201 enables it; bit 5 is not $2209's";
    Write(0x2202, 0x80);
    EXPECT_EQ(Read(0x2300), 0x55);
    Write(0x2200, 0xA3); // still held in reset; IRQ to the SA-1, message 3
    EXPECT_EQ(Read(0x2301), 0x83);
    EXPECT_EQ(Read(0x230E), 0x23) << "version";
}

TEST_F(Sa1Test, OverflowFlagShowsTheFortyBitSumOverflowed)
{
    Write(0x2250, 0x02);
    auto accumulate = [](uint16_t a, uint16_t b) {
        KorSA1WriteRegister(a & 0xFF, 0x2251);
        KorSA1WriteRegister(a >> 8, 0x2252);
        KorSA1WriteRegister(b & 0xFF, 0x2253);
        KorSA1WriteRegister(b >> 8, 0x2254);
    };
    // -32768 x -32768 = 2^30; 512 of them reach 2^39, one past the largest positive sum.
    for (int i = 0; i < 511; i++)
        accumulate(0x8000, 0x8000);
    EXPECT_EQ(Read(0x230B), 0x00);
    accumulate(0x8000, 0x8000);
    EXPECT_EQ(Read(0x230B), 0x80);
    std::vector<uint8_t> result;
    for (uint16_t a = 0x2306; a <= 0x230A; a++)
        result.push_back(Read(a));
    EXPECT_EQ(result, (std::vector<uint8_t>{0, 0, 0, 0, 0x80})) << "the sum wrapped to -2^39";
    accumulate(0, 0);
    EXPECT_EQ(Read(0x230B), 0x80) << "kept until the sum is cleared";
    Write(0x2250, 0x02);
    EXPECT_EQ(Read(0x230B), 0x00);
}

} // namespace
