// Our Cx4 cartridge (tests/roms/cx4_loop.s): chipset byte $F3 under a title no Capcom game has.
// The header alone names the chip; the 65c816 runs the chip's RAM checksum over and over, polling
// the busy bit, and every result is the hand-worked $03FC00. A position saved while the chip runs
// goes on exactly as the machine it was taken from. Each test runs twice: with the checksum function
// run high-level (the default at its entry point) and with the processor running the ROM's program.
#include <string>

#include "core/cartridge/cartridge.h"
#include "core/persist/freeze.h"
#include "shell/game_files.h"
#include "tests/coproc/c4_fixture.h"
#include "tests/persist/freeze_fixture.h"

namespace {

bool LoadCx4Cartridge(bool highLevel)
{
    const std::string rom = TestRomPath("cx4_loop");
    if (!FileExists(rom)) return false;
    StartCoreForTest();
    KorC4SetHighLevel(highLevel);
    return KorLoadCartridge(rom.c_str()) != 0;
}

void RunCx4Frames(int frames)
{
    for (int f = 0; f < frames; f++)
        KorEmulateFrame();
}

uint32_t Cx4WorkRamWord(uint32_t at) { return MemoryMap.WorkRam[at] | MemoryMap.WorkRam[at + 1] << 8; }

class C4Cartridge : public ::testing::TestWithParam<bool> {
  protected:
    void TearDown() override
    {
        KorC4SetHighLevel(true);
        KorC4Reset();
        EmuSettings.C4 = 0;
    }
};

TEST_P(C4Cartridge, HeaderNamesTheChip)
{
    if (!LoadCx4Cartridge(GetParam())) GTEST_SKIP() << "cx4_loop.sfc not built";
    EXPECT_EQ(EmuSettings.C4, 1);
    EXPECT_NE(CartridgeInfoLine.find("Type: ROM+Cx4,"), std::string::npos) << CartridgeInfoLine;
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0x006000)], MAP_C4_REGS);
}

TEST_P(C4Cartridge, ChecksumRunsRepeatWithTheHandWorkedSum)
{
    if (!LoadCx4Cartridge(GetParam())) GTEST_SKIP() << "cx4_loop.sfc not built";
    RunCx4Frames(10);
    // About 18,400 chip instructions a run against 357,000 master cycles a frame: tens of runs.
    EXPECT_GT(Cx4WorkRamWord(0), 50u);
    EXPECT_EQ(Cx4WorkRamWord(2), 0u) << "runs with a wrong sum";
}

TEST_P(C4Cartridge, PositionSavedWhileTheChipRunsGoesOnTheSame)
{
    if (!LoadCx4Cartridge(GetParam())) GTEST_SKIP() << "cx4_loop.sfc not built";
    // Runs fill all but a few hundred of every ~18,800 master cycles, so most frames end during one;
    // which ones depends on the frame's length and the CPU's timing, so frames go on until one does.
    RunCx4Frames(3);
    for (int extra = 0; extra < 10 && !C4.Running; extra++)
        RunCx4Frames(1);
    ASSERT_TRUE(C4.Running) << "the frame should end while a run is under way";
    Bytes image(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(image.data(), image.size()), image.size());

    RunCx4Frames(5);
    const MachineSnapshot first = TakeSnapshot();
    const Bytes firstWindow(MemoryMap.RegisterShadow + 0x6000, MemoryMap.RegisterShadow + 0x8000);
    const uint32_t firstA = C4.A, firstPc = C4.Pc;

    ASSERT_EQ(KorLoadPositionFromMemory(image.data(), image.size()), 1);
    EXPECT_TRUE(C4.Running);
    RunCx4Frames(5);
    ExpectSameMachine(TakeSnapshot(), first);
    EXPECT_TRUE(Bytes(MemoryMap.RegisterShadow + 0x6000, MemoryMap.RegisterShadow + 0x8000) == firstWindow);
    EXPECT_EQ(C4.A, firstA);
    EXPECT_EQ(C4.Pc, firstPc);
    EXPECT_EQ(Cx4WorkRamWord(2), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, C4Cartridge, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "HighLevel" : "Processor"; });

} // namespace
