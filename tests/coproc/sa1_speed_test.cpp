// The SA-1's speed with the main CPU busy on one kind of memory (tests/roms/sa1_speed.s), against
// the figures measured on the console: the SA-1 alone on ROM or I-RAM 10.74 MHz, reading ROM while
// the main CPU also reads ROM about 5.4 MHz, on BW-RAM 5.37 MHz, on I-RAM while the main CPU also
// uses I-RAM about 3.7 MHz, reading ROM during a main-CPU DMA from ROM about 5.4 MHz. Each must
// come within 3 %.
//
// One turn of the SA-1's counting loop, in SA-1 clocks as the 65c816 counts them (16-bit A):
//   32 x LDA abs      32 x (opcode + 2 operand bytes + 2 data bytes) = 160
//   INC dp            opcode + operand + 2 reads + 1 internal + 2 writes =   7
//   BRA (taken)       opcode + operand + 1 internal, + 1 for the SA-1's jump =   4
//                                                                   total 171
// so the speed is turns x 171 clocks over the measured time. The cartridge counts turns over 8
// frames (NMI to NMI); a frame lasts (lines per frame x master cycles per line) master cycles of
// 21.477 MHz.
#include <cstdio>

#include "core/cartridge/cartridge.h"
#include "shell/game_files.h"
#include "tests/coproc/sa1_fixture.h"

namespace {

constexpr int SPEED_CASES = 6;
constexpr uint32_t SPEED_RESULTS_OFFSET = 0x0200; // WRAM: turns of each case, 16 bits
constexpr uint32_t SPEED_FINISHED_OFFSET = 0x0210;
constexpr double CLOCKS_PER_TURN = 171;
constexpr double MEASURED_FRAMES = 8;
constexpr double NTSC_MASTER_HZ = 21477272.7;

struct SpeedCase {
    const char* Name;
    double ConsoleMhz;
};

constexpr SpeedCase SpeedCases[SPEED_CASES] = {
    {"SA-1 on ROM, main CPU idle", 10.74},      {"SA-1 on I-RAM, main CPU idle", 10.74},
    {"SA-1 on ROM, main CPU reading ROM", 5.4}, {"SA-1 on BW-RAM, main CPU idle", 5.37},
    {"SA-1 on I-RAM, main CPU on I-RAM", 3.7},  {"SA-1 on ROM, main CPU's DMA from ROM", 5.4},
};

double FrameSeconds()
{
    const double masterCycles = static_cast<double>(KorLastScanLine() + 1) * EmuSettings.CyclesPerLine;
    return masterCycles / NTSC_MASTER_HZ;
}

TEST(Sa1Speed, MatchesTheConsoleWithinThreePercent)
{
    const std::string rom = TestRomPath("sa1_speed");
    if (!FileExists(rom)) GTEST_SKIP() << "sa1_speed.sfc not built";
    StartCoreForTest();
    ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
    ASSERT_EQ(EmuSettings.Sa1, 1);
    for (int frame = 0; frame < 120 && MemoryMap.WorkRam[SPEED_FINISHED_OFFSET] != 0xA5; frame++)
        KorEmulateFrame();
    ASSERT_EQ(MemoryMap.WorkRam[SPEED_FINISHED_OFFSET], 0xA5)
        << "the cartridge did not finish its cases (case " << int(MemoryMap.WorkRam[8] / 2) << ", frame "
        << int(MemoryMap.WorkRam[0]) << ")";
    const double seconds = MEASURED_FRAMES * FrameSeconds();
    for (int i = 0; i < SPEED_CASES; i++) {
        const uint8_t* turnsAt = MemoryMap.WorkRam + SPEED_RESULTS_OFFSET + 2 * i;
        const int turns = turnsAt[0] | (turnsAt[1] << 8);
        const double mhz = turns * CLOCKS_PER_TURN / seconds / 1e6;
        const double offPercent = 100 * (mhz - SpeedCases[i].ConsoleMhz) / SpeedCases[i].ConsoleMhz;
        std::printf("%-40s %6.2f MHz (console %5.2f, %+.1f %%)\n", SpeedCases[i].Name, mhz,
                    SpeedCases[i].ConsoleMhz, offPercent);
        EXPECT_NEAR(mhz, SpeedCases[i].ConsoleMhz, 0.03 * SpeedCases[i].ConsoleMhz) << SpeedCases[i].Name;
    }
    EmuSettings.Sa1 = 0;
}

} // namespace
