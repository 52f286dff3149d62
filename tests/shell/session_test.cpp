// The session the front ends share: the picture-height rule, sound paced by emulated time, and a
// cartridge given as bytes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/settings.h"
#include "shell/session.h"
#include "shell/shell_hooks.h"
#include "shell_fixture.h"

namespace {

TEST(SessionPicture, TheConsoleShows224LinesOr239WithOverscan)
{
    // $2133 bit 2 chooses 239 visible lines instead of 224; the console has no other count, so any
    // other height a record might hold shows the normal 224.
    const struct {
        uint32_t OutputHeight;
        int Lines;
    } cases[] = {{224, 224}, {239, 239}, {0, 224},   {1, 224},
                 {225, 224}, {238, 224}, {240, 224}, {0xFFFFFFFF, 224}};
    for (const auto& c : cases)
        EXPECT_EQ(PictureLinesOf(c.OutputHeight), c.Lines) << c.OutputHeight;
}

// Stereo samples the paced sound mixed, the value each carried (a running count, so order shows),
// and what reached the sink.
uint64_t PacedMixed;
std::vector<int16_t> PacedSunk;
uint32_t PacedRateSet;

void CountingFill(uint8_t* buffer, int values, int)
{
    auto* samples = reinterpret_cast<int16_t*>(buffer);
    for (int i = 0; i < values / 2; i++, PacedMixed++)
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(PacedMixed);
}
void NoteRate(uint32_t rate) { PacedRateSet = rate; }
int OpenThroughPlatform(int quality, int stereo, int) { return Platform.AudioOpen(quality, stereo); }
void SinkPaced(const int16_t* interleaved, size_t stereoSamples)
{
    PacedSunk.insert(PacedSunk.end(), interleaved, interleaved + stereoSamples * 2);
}

class SessionSoundTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        ShellCore.FillSoundBuffer = CountingFill;
        ShellCore.SetPlaybackRate = NoteRate;
        ShellCore.SoundInit = OpenThroughPlatform; // as the core's KorSoundInit opens the output
        PacedMixed = 0;
        PacedSunk.clear();
        PacedRateSet = 0;
    }
    void TearDown() override
    {
        KorResetPlatformHooks();
        EmuSettings.Pal = 0;
        ResetShellHooks();
    }
    static void RunLines(int lines)
    {
        for (int line = 0; line < lines; line++)
            Platform.AudioPump();
    }
};

TEST_F(SessionSoundTest, TwoFramesOweTheirExactShareOfASecond)
{
    // Two NTSC frames (2 x 262 lines) last 2 x 262 x 1364 - 4 = 714,732 master cycles of a
    // 236.25 / 11 MHz clock: 32000 x 714,732 x 11 / 236,250,000 = 1064.91 stereo samples, so 1064
    // are due. Two PAL frames (2 x 312 lines) last 851,136 cycles of 21,281,370 Hz:
    // 32000 x 851,136 / 21,281,370 = 1279.82, so 1279.
    const struct {
        uint8_t Pal;
        int Lines;
        uint64_t Due;
    } cases[] = {{0, 2 * 262, 1064}, {1, 2 * 312, 1279}};
    for (const auto& c : cases) {
        EmuSettings.Pal = c.Pal;
        PacedMixed = 0;
        PacedSunk.clear();
        StartPacedSound(32000, 64, false, SinkPaced);
        EXPECT_EQ(PacedRateSet, 32000u);
        EXPECT_EQ(Calls.back(), "mute 0");
        RunLines(c.Lines);
        MixOwedSound(); // the frame's end takes the rest
        EXPECT_EQ(PacedMixed, c.Due) << "PAL " << int(c.Pal);
        ASSERT_EQ(PacedSunk.size(), c.Due * 2);
        for (size_t i = 0; i < PacedSunk.size(); i += 2)
            ASSERT_EQ(PacedSunk[i], static_cast<int16_t>(i / 2)) << "samples reach the sink in order";
    }
}

TEST_F(SessionSoundTest, WholePiecesLeaveTheRestOwed)
{
    // 1064 samples due after two NTSC frames (worked out above): four whole 256-sample blocks are
    // mixed, 40 stay owed however often MixOwedSound is called.
    StartPacedSound(32000, 256, true, nullptr);
    RunLines(2 * 262);
    MixOwedSound();
    EXPECT_EQ(PacedMixed, 1024u);
    EXPECT_EQ(SoundPace.Owed, 40u);
    EXPECT_TRUE(PacedSunk.empty()); // no sink: mixed and dropped
}

// The cartridge a bytes load hands to the loader, read back while it exists.
TEST(SessionCartridge, BytesWithoutACoreByteLoaderAreRefusedWithoutAFile)
{
    InstallRecorders();
    ShellCore.LoadCartridgeBytes = nullptr;
    const uint8_t image[3] = {1, 2, 3};
    EXPECT_FALSE(LoadSessionCartridge(image, sizeof image));
    EXPECT_FALSE(Session.CartridgeLoaded);
    EXPECT_TRUE(CallsStartingWith("load ").empty()); // no temporary file handed to the file loader
    EXPECT_FALSE(LoadSessionCartridge(nullptr, 0));
    ResetShellHooks();
}

size_t BytesHandedOver;
int TakeBytes(const uint8_t*, size_t byteCount)
{
    BytesHandedOver = byteCount;
    return 0; // a loader that refuses the image
}

TEST(SessionCartridge, ACoreByteLoaderTakesTheBytesWithoutAFile)
{
    InstallRecorders();
    ShellCore.LoadCartridgeBytes = TakeBytes;
    const uint8_t image[3] = {1, 2, 3};
    EXPECT_FALSE(LoadSessionCartridge(image, sizeof image));
    EXPECT_EQ(BytesHandedOver, sizeof image);
    EXPECT_FALSE(Session.CartridgeLoaded);
    EXPECT_TRUE(CallsStartingWith("load ").empty()); // the file loader was not asked
    ResetShellHooks();
}

} // namespace
