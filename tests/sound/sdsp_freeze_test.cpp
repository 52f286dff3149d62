// The clocked DSP's freeze-file block: a position saved mid-song continues exactly, a short or
// damaged block cannot put the DSP out of range, and a file from before the block starts the DSP
// from the saved registers.
#include <string>
#include <utility>

#include "core/cartridge/cartridge.h"
#include "core/emulation.h"
#include "core/persist/freeze.h"
#include "core/persist/freeze_sdsp.h"
#include "core/platform.h"
#include "shell/game_files.h"
#include "tests/sound/sdsp_fixture.h"

namespace {

class SdspFreezeTest : public SdspFixture {
  protected:
    void StartSong()
    {
        PutSquare(0, 0x1000);
        PutSquare(1, 0x1100);
        Write(0x04, 0);
        Write(0x14, 1);
        Write(0x00, 0x60);
        Write(0x11, 0x50);
        Write(0x02, 0x34);
        Write(0x03, 0x0A);
        Write(0x12, 0x00);
        Write(0x13, 0x05);
        Write(0x05, 0x9A); // ADSR: attack 10, decay 1
        Write(0x06, 0x4C);
        Write(0x15, 0x00);
        Write(0x17, 0xDA); // GAIN bent increase
        Write(DSP_EVOLL, 0x30);
        Write(DSP_EVOLR, 0x30);
        Write(DSP_EFB, 0x40);
        Write(DSP_ESA, 0x80);
        Write(DSP_EDL, 2);
        Write(DSP_EON, 0x03);
        Write(DSP_PMON, 0x02);
        Write(0x0F, 0x40);
        Write(0x1F, 0x20);
        Write(DSP_FLG, 0x00);
        Write(DSP_KON, 0x03);
    }
};

TEST_F(SdspFreezeTest, SavedPositionContinuesExactly)
{
    StartSong();
    Run(3001); // an odd count: the KON poll is between its two samples
    const std::vector<uint8_t> image = KorPackSdsp();
    ASSERT_EQ(image.size(), KorSdspBlockBytes());
    const std::vector<uint8_t> ram(SpcRam, SpcRam + 0x10000);
    const std::vector<int16_t> straight = Run(4000);

    std::copy(ram.begin(), ram.end(), SpcRam);
    KorUnpackSdsp(image);
    EXPECT_EQ(Run(4000), straight);
}

// Any bytes at all: the DSP keeps running within its ranges (the sanitizer build checks the
// indexing) and a block cut short leaves the reset values for the rest.
TEST_F(SdspFreezeTest, DamagedBlockStaysInRange)
{
    StartSong();
    Run(100);
    std::vector<uint8_t> image = KorPackSdsp();
    for (size_t i = 0; i < image.size(); i++)
        image[i] = uint8_t(0xA5 ^ (i * 37));
    KorUnpackSdsp(image);
    Run(2000);
    image.resize(200);
    KorUnpackSdsp(image);
    Run(2000);
    SUCCEED();
}

} // namespace

namespace {

// Register reads catch the DSP up clock by clock, the SPC700's loop whole samples at a time: both
// give the same sound and the same registers.
TEST_F(SdspFreezeTest, ClockByClockMatchesWholeSamples)
{
    StartSong();
    const std::vector<uint8_t> image = KorPackSdsp();
    const std::vector<uint8_t> ram(SpcRam, SpcRam + 0x10000);
    const std::vector<int16_t> whole = Run(3000);
    const std::vector<uint8_t> wholeRegs(Sdsp.Regs, Sdsp.Regs + 128);

    std::copy(ram.begin(), ram.end(), SpcRam);
    KorUnpackSdsp(image);
    Sdsp.RingRead = Sdsp.RingWrite;
    const int64_t end = Sdsp.DoneCycle + 32 * 3000;
    while (Sdsp.DoneCycle < end) {
        SmpBus.Cycle = Sdsp.DoneCycle + 1;
        KorSdspRunTo(SmpBus.Cycle);
    }
    std::vector<int16_t> clocked;
    for (; Sdsp.RingRead != Sdsp.RingWrite; Sdsp.RingRead++) {
        clocked.push_back(Sdsp.Ring[(Sdsp.RingRead % SDSP_RING_FRAMES) * 2]);
        clocked.push_back(Sdsp.Ring[(Sdsp.RingRead % SDSP_RING_FRAMES) * 2 + 1]);
    }
    EXPECT_EQ(clocked, whole);
    EXPECT_EQ(std::vector<uint8_t>(Sdsp.Regs, Sdsp.Regs + 128), wholeRegs);
}

} // namespace

namespace {

// The blocks of a freeze image: tag and data ("TAG:NNNNNN:" headers after the 14-byte header line).
std::vector<std::pair<std::string, std::vector<uint8_t>>> Blocks(const std::vector<uint8_t>& image)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> blocks;
    size_t at = 14;
    while (at + 11 <= image.size()) {
        const std::string tag(image.begin() + long(at), image.begin() + long(at) + 3);
        const size_t length =
            std::stoul(std::string(image.begin() + long(at) + 4, image.begin() + long(at) + 10));
        at += 11;
        if (at + length > image.size()) break;
        blocks.emplace_back(
            tag, std::vector<uint8_t>(image.begin() + long(at), image.begin() + long(at + length)));
        at += length;
    }
    return blocks;
}

// The whole machine with the DSP on: a position saved while our echo cartridge plays, loaded and
// saved again, gives the same blocks, the DSP's included (the block mixer's blocks, APU and SOU, are
// brought into their normal form by a load, as the freeze round-trip tests allow).
TEST(SdspMachineFreeze, LoadedPositionSavesTheSameFile)
{
    const std::string rom = TestRomPath("dsp_echo");
    if (!FileExists(rom)) GTEST_SKIP() << "the test cartridge dsp_echo is not built";
    StartCoreForTest(1);
    KorResetPlatformHooks();
    KorSdspEnable(true);
    ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
    for (int f = 0; f < 40; f++)
        KorEmulateFrame();
    std::vector<uint8_t> first(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(first.data(), first.size()), first.size());
    ASSERT_EQ(KorLoadPositionFromMemory(first.data(), first.size()), 1);
    std::vector<uint8_t> second(first.size());
    ASSERT_EQ(KorSavePositionToMemory(second.data(), second.size()), second.size());
    const auto before = Blocks(first), after = Blocks(second);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_EQ(before.back().first, "SDP");
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_EQ(before[i].first, after[i].first);
        if (before[i].first == "APU" || before[i].first == "SOU") continue;
        EXPECT_TRUE(before[i].second == after[i].second) << "block " << before[i].first;
    }
    KorSdspEnable(false);
}

// A file from before the DSP's block (written with the block mixer) still loads: the DSP starts
// from the saved registers, and the next file carries its block.
TEST(SdspMachineFreeze, FileWithoutTheBlockLoads)
{
    const std::string rom = TestRomPath("dsp_echo");
    if (!FileExists(rom)) GTEST_SKIP() << "the test cartridge dsp_echo is not built";
    StartCoreForTest(1);
    KorResetPlatformHooks();
    ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
    for (int f = 0; f < 40; f++)
        KorEmulateFrame();
    std::vector<uint8_t> old(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(old.data(), old.size()), old.size());
    ASSERT_NE(Blocks(old).back().first, "SDP");
    const std::vector<uint8_t> saved(APU.DspRegs, APU.DspRegs + 128);

    KorSdspEnable(true);
    ASSERT_EQ(KorLoadPositionFromMemory(old.data(), old.size()), 1);
    for (int reg :
         {int(DSP_DIR), int(DSP_ESA), int(DSP_EDL), int(DSP_EON), int(DSP_FLG), int(DSP_MVOLL), 0x0F})
        EXPECT_EQ(Sdsp.Regs[reg], saved[reg]) << std::hex << reg;
    for (int f = 0; f < 10; f++)
        KorEmulateFrame();
    std::vector<uint8_t> next(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(next.data(), next.size()), next.size());
    EXPECT_EQ(Blocks(next).back().first, "SDP");
    KorSdspEnable(false);
}

} // namespace
