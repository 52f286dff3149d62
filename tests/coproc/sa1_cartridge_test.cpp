// Our SA-1 cartridges: the timer interrupting the SA-1 at a chosen line and dot, and the chip's
// version, NMI, vector switches, write protection and type-2 conversion; and a saved position taken
// while the timer runs, which must continue exactly as the machine it was taken from.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/cartridge/cartridge.h"
#include "core/persist/freeze.h"
#include "core/persist/freeze_fields.h"
#include "core/persist/freeze_sa1.h"
#include "shell/game_files.h"
#include "tests/coproc/sa1_fixture.h"

namespace {

const uint8_t* IRamBytes() { return MemoryMap.RegisterShadow + 0x3000; }

bool LoadSa1Cartridge(const char* name)
{
    const std::string rom = TestRomPath(name);
    if (!FileExists(rom)) return false;
    StartCoreForTest();
    return KorLoadCartridge(rom.c_str()) && EmuSettings.Sa1 == 1;
}

void RunFrames(int frames)
{
    for (int f = 0; f < frames; f++)
        KorEmulateFrame();
}

class Sa1CartridgeRun : public ::testing::Test {
  protected:
    void TearDown() override { EmuSettings.Sa1 = 0; }
};

TEST_F(Sa1CartridgeRun, TimerInterruptsTheSa1AtTheChosenLineAndDot)
{
    if (!LoadSa1Cartridge("sa1_timer")) GTEST_SKIP() << "sa1_timer.sfc not built";
    RunFrames(10);
    const uint8_t* iram = IRamBytes();
    // One interrupt per frame from the first frame on (the SA-1 starts during frame 0).
    EXPECT_GE(iram[0x302], 9);
    EXPECT_LE(iram[0x302], 10);
    EXPECT_EQ(iram[0x306] | (iram[0x307] << 8), 100) << "latched V";
    const int h = iram[0x304] | (iram[0x305] << 8);
    EXPECT_GE(h, 40) << "latched H: not before the match";
    EXPECT_LT(h, 60) << "latched H: within a few instructions of it";
    EXPECT_EQ(iram[0x308], 0) << "every latched V was 100";
    EXPECT_EQ(iram[0x310], 100) << "the main CPU saw it on line 100";
    EXPECT_EQ(iram[0x312], 0) << "and never on another line";
}

TEST_F(Sa1CartridgeRun, ChipRegistersAsTheChipDefinesThem)
{
    if (!LoadSa1Cartridge("sa1_chip")) GTEST_SKIP() << "sa1_chip.sfc not built";
    RunFrames(8);
    const uint8_t* iram = IRamBytes();
    const uint8_t* bwram = MemoryMap.BatteryRam;
    EXPECT_EQ(iram[0x300], 0xA5) << "the SA-1 finished";
    EXPECT_EQ(iram[0x340], 0x5A) << "the main CPU finished";
    EXPECT_EQ(iram[0x320], 0x23) << "version";
    EXPECT_EQ(iram[0x321], 1) << "one NMI on the SA-1, taken with I set";
    EXPECT_GE(iram[0x322], 2) << "main CPU NMIs through $220C";
    EXPECT_EQ(iram[0x323], 0) << "none through the ROM's NMI vector";
    EXPECT_EQ(iram[0x324], 1) << "main CPU IRQ through $220E";
    EXPECT_EQ(iram[0x325], 0) << "none through the ROM's IRQ vector";

    struct Written {
        const char* Name;
        const uint8_t* Byte;
        uint8_t Value;
    };
    const Written protection[] = {
        {"main, protected, window", bwram + 0x10, 0x00}, {"main, protected, bank $40", bwram + 0x20, 0x00},
        {"main, past the area", bwram + 0x110, 0xB1},    {"main, enabled", bwram + 0x11, 0xC1},
        {"main, I-RAM page 1 off", iram + 0x105, 0x00},  {"main, I-RAM page 2 on", iram + 0x205, 0xD1},
        {"SA-1, protected, window", bwram + 0x18, 0x00}, {"SA-1, protected, bank $40", bwram + 0x28, 0x00},
        {"SA-1, past the area", bwram + 0x118, 0xB2},    {"SA-1, enabled", bwram + 0x19, 0xC2},
        {"SA-1, I-RAM page 2 off", iram + 0x206, 0x00},  {"SA-1, I-RAM page 1 on", iram + 0x106, 0xD2},
    };
    for (const Written& w : protection)
        EXPECT_EQ(*w.Byte, w.Value) << w.Name;

    // Worked out by hand from the rows in the cartridge (see the unit test's table).
    const std::vector<uint8_t> tile2 = {0x5A, 0x3C, 0x55, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    std::vector<uint8_t> tile4(32, 0);
    tile4[0] = 0x45, tile4[1] = 0x4A, tile4[6] = 0x55, tile4[7] = 0x33;
    tile4[16] = 0x51, tile4[17] = 0x62, tile4[22] = 0x0F, tile4[23] = 0x00;
    EXPECT_EQ(std::vector<uint8_t>(iram + 0x600, iram + 0x610), tile2) << "2 bpp";
    EXPECT_EQ(std::vector<uint8_t>(iram + 0x640, iram + 0x660), tile4) << "4 bpp";
}

struct Sa1Snapshot {
    std::vector<uint8_t> IRam, BwRam, WorkRam;
    uint64_t TimerElapsedDots;
    uint32_t Sa1Pc, MainPc, ScanLine;
    int32_t CycleCount;
    uint8_t Sources, Waiting;

    bool operator==(const Sa1Snapshot&) const = default;
};

Sa1Snapshot TakeSa1Snapshot()
{
    KorSA1SyncRegisters();
    return {std::vector<uint8_t>(IRamBytes(), IRamBytes() + 0x800),
            std::vector<uint8_t>(MemoryMap.BatteryRam, MemoryMap.BatteryRam + BATTERY_RAM_BYTES),
            std::vector<uint8_t>(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES),
            KorSA1TimerElapsed(),
            SA1.Registers.PC,
            KorPcOffset(CPU),
            CPU.ScanLine,
            CPU.CycleCount,
            SA1.Sa1IrqSources,
            SA1.Sa1Waiting};
}

TEST_F(Sa1CartridgeRun, PositionTakenWhileTheTimerRunsContinuesExactly)
{
    if (!LoadSa1Cartridge("sa1_timer")) GTEST_SKIP() << "sa1_timer.sfc not built";
    const std::string path =
        (std::filesystem::temp_directory_path() / ("wren_sa1_timer_" + std::to_string(getpid()) + ".000"))
            .string();
    RunFrames(7);
    // Restart the count at line 50 so that it no longer follows the picture: the position must
    // carry the count itself.
    while (CPU.ScanLine < 50)
        ASSERT_TRUE(KorRunMainLoopPass());
    KorSA1WriteRegister(0, 0x2211);
    while (KorRunMainLoopPass()) {
    }
    RunFrames(3);
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    const uint64_t elapsedAtSave = SA1.TimerElapsedDots;
    RunFrames(6);
    const Sa1Snapshot straight = TakeSa1Snapshot();
    const uint8_t interrupts = IRamBytes()[0x302];

    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    EXPECT_EQ(SA1.TimerElapsedDots, elapsedAtSave);
    RunFrames(6);
    const Sa1Snapshot resumed = TakeSa1Snapshot();
    EXPECT_EQ(IRamBytes()[0x302], interrupts);
    EXPECT_TRUE(resumed == straight) << "the loaded position ran on differently";
    EXPECT_EQ(resumed.TimerElapsedDots, straight.TimerElapsedDots);
    EXPECT_EQ(resumed.IRam, straight.IRam);
    std::filesystem::remove(path);
}

// The SA1 block's fields after the arithmetic unit: in the filler older files leave as zeros.
TEST(Sa1FreezeBlock, NewFieldsFollowTheOldOnesBigEndian)
{
    Sa1FreezeRecord record{};
    record.Revision = 1;
    record.TimerElapsedDots = 0x0102030405060708ull;
    record.ConvertState = 5;
    record.BitPosition = 9;
    record.ConvertRows[127] = 0xAB;
    std::vector<uint8_t> packed(KorPackedBytes(Sa1FieldTable()));
    KorPackFields(&record, Sa1FieldTable(), packed.data());
    ASSERT_EQ(packed.size(), 163u);
    EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 24, packed.begin() + 35),
              (std::vector<uint8_t>{1, 1, 2, 3, 4, 5, 6, 7, 8, 5, 9}));
    EXPECT_EQ(packed[162], 0xAB);
}

// A file from before the write enables were in force reads revision 0: both CPUs stay free to
// write whatever its register shadow holds.
TEST_F(Sa1Test, OldFilesLeaveWriteProtectionOff)
{
    for (const uint8_t revision : {uint8_t{0}, uint8_t{1}}) {
        KorSA1Init();
        for (const uint16_t address : {0x2226, 0x2227, 0x2229, 0x222A})
            Shadow(address) = 0;
        Shadow(0x2228) = 0x0F;
        Sa1Freeze = {};
        Sa1Freeze.Revision = revision;
        Sa1FreezeRegs = {};
        KorRestoreSa1FromFreeze();
        MemoryMap.BatteryRam[0x10] = 0x11;
        KorWriteByte(0x99, 0x400010, CPU);
        EXPECT_EQ(MemoryMap.BatteryRam[0x10], revision ? 0x11 : 0x99) << int(revision);
    }
}

} // namespace
