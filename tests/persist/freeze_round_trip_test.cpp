// A position saved at frame N and loaded again later continues exactly as the machine did from
// frame N: same picture, memories, sound RAM, DSP registers and CPU registers.
#include <algorithm>

#include "core/picture/ppu_state.h"
#include "shell/game_files.h"
#include "tests/persist/freeze_fixture.h"

namespace {

struct RoundTripCase {
    const char* Rom;
    int Sound;
    int FramesBefore;
    int FramesAfter;
};

class FreezeRoundTrip : public FreezeTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(FreezeRoundTrip, ContinuesExactly)
{
    const RoundTripCase& c = GetParam();
    if (!Load(c.Rom, c.Sound)) GTEST_SKIP() << "the test cartridge " << c.Rom << " is not built";
    Run(c.FramesBefore);
    const std::string path = PathOf("game.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    std::vector<MachineSnapshot> straight;
    for (int f = 0; f < c.FramesAfter; f++) {
        Run(1);
        straight.push_back(TakeSnapshot());
    }

    // Something else runs in between: more frames of the same game.
    Run(7);
    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    EXPECT_EQ(EmuSettings.SoundEmulation, c.Sound);
    for (int f = 0; f < c.FramesAfter; f++) {
        SCOPED_TRACE("frame " + std::to_string(f + 1) + " after the load");
        Run(1);
        ExpectSameMachine(straight[f], TakeSnapshot());
    }
    EXPECT_TRUE(Messages.empty()) << Messages.front().Text;
}

// Loading and saving again reproduces the file. The sound unit brings a few loaded values into its
// own normal form (a timer period of 0 reads as 256, voices decode their block afresh), so its two
// blocks are compared from the second round on.
TEST_P(FreezeRoundTrip, SavingTheLoadedPositionGivesTheSameFile)
{
    const RoundTripCase& c = GetParam();
    if (!Load(c.Rom, c.Sound)) GTEST_SKIP() << "the test cartridge " << c.Rom << " is not built";
    Run(c.FramesBefore);
    const std::string paths[3] = {PathOf("first.000"), PathOf("second.000"), PathOf("third.000")};
    ASSERT_EQ(KorSavePosition(paths[0].c_str()), 1);
    for (int round = 1; round < 3; round++) {
        Run(3);
        ASSERT_EQ(KorLoadPosition(paths[round - 1].c_str()), 1);
        ASSERT_EQ(KorSavePosition(paths[round].c_str()), 1);
    }
    const FreezeImage files[3] = {ParseFreeze(ReadStream(paths[0])), ParseFreeze(ReadStream(paths[1])),
                                  ParseFreeze(ReadStream(paths[2]))};
    // Nine blocks, four more with sound, two more on an SA-1 cartridge.
    ASSERT_EQ(files[0].Blocks.size(), (c.Sound ? 14u : 9u) + (EmuSettings.Sa1 ? 2u : 0u));
    for (int round = 1; round < 3; round++) {
        ASSERT_EQ(files[round].Blocks.size(), files[0].Blocks.size());
        for (size_t i = 0; i < files[0].Blocks.size(); i++) {
            const FreezeBlock& before = files[round - 1].Blocks[i];
            const FreezeBlock& after = files[round].Blocks[i];
            EXPECT_EQ(before.Tag, after.Tag);
            if (round == 1 && (before.Tag == "APU" || before.Tag == "SOU")) continue;
            EXPECT_TRUE(before.Data == after.Data) << "block " << before.Tag << " differs in round " << round;
        }
    }
}

// A position saved right after a reset, between frames (as a movie from power-on starts), holds the
// SPC700 where the reset put it: at the start of its boot ROM, $FFC0 (the ROM's reset vector at
// $FFFE). Loaded later, it continues as the machine did, the sound program uploaded and running.
TEST_F(FreezeTest, APositionSavedJustAfterAResetContinuesExactly)
{
    REQUIRE_ROM("dsp_tone");
    ASSERT_TRUE(Load("dsp_tone", 1));
    Run(10);
    KorReset();
    const std::string path = PathOf("reset.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    FreezeImage image = ParseFreeze(ReadStream(path));
    const FreezeBlock* registers = image.Find("ARE");
    ASSERT_NE(registers, nullptr);
    EXPECT_EQ(BigEndian(registers->Data, 5, 2), 0xFFC0u) << "the SPC700's PC in the file";

    std::vector<MachineSnapshot> straight;
    for (int f = 0; f < 40; f++) {
        Run(1);
        straight.push_back(TakeSnapshot());
    }
    Run(7);
    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    for (int f = 0; f < 40; f++) {
        SCOPED_TRACE("frame " + std::to_string(f + 1) + " after the load");
        Run(1);
        ExpectSameMachine(straight[f], TakeSnapshot());
    }
}

// With sound off, port_noise shows each frame what the sound ports answered; the answers come from a
// generator whose state a position carries, so a run from a loaded position sees the same ones. They
// must vary from frame to frame (about half of them are the port's last written byte), or its round trip
// would prove nothing about them.
TEST_F(FreezeTest, PortNoiseAnswersVaryFromFrameToFrame)
{
    REQUIRE_ROM("port_noise");
    ASSERT_TRUE(Load("port_noise", 0));
    std::vector<uint16_t> backdrops;
    for (int f = 0; f < 8; f++) {
        Run(1);
        backdrops.push_back(PPU.Cgram[0]);
    }
    std::sort(backdrops.begin(), backdrops.end());
    EXPECT_GE(std::unique(backdrops.begin(), backdrops.end()) - backdrops.begin(), 3);
}

// pad_colour counts frames in work and battery RAM; mode7_hdma changes the Mode 7 matrix by HDMA
// on every line from the frame's first H-blank; io_frame_log takes V-timer IRQs and logs HDMA
// bytes; the dsp_* programs keep the SPC700 and DSP busy.
INSTANTIATE_TEST_SUITE_P(
    Cartridges, FreezeRoundTrip,
    ::testing::Values(RoundTripCase{"pad_colour", 0, 20, 10}, RoundTripCase{"mode7_hdma", 0, 12, 5},
                      RoundTripCase{"io_frame_log", 0, 30, 12}, RoundTripCase{"sprites_many", 0, 5, 3},
                      RoundTripCase{"dsp_tone", 1, 40, 20}, RoundTripCase{"dsp_echo", 1, 30, 40},
                      RoundTripCase{"dsp_adsr", 1, 25, 30}, RoundTripCase{"sa1_compute", 0, 1, 10},
                      RoundTripCase{"port_noise", 0, 5, 10}),
    [](const auto& info) { return std::string(info.param.Rom); });

} // namespace
