// Rewind, run-ahead and movies on the real core with the demo cartridge, through the shell's own
// play path (Load ROM, then one PlayOneFrame per frame as the window runs them). Every expected
// value is the straight run's: a replayed movie ends on the recorded run's picture, work RAM and
// battery RAM; a rewind followed by the same input again ends where the run without the rewind
// ended; run-ahead shows the straight run's picture from frames later and keeps the real machine on
// the straight run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/platform.h"
#include "shell/core_binding.h"
#include "shell/headless/press_script.h"
#include "shell/key_map.h"
#include "shell/movie_file.h"
#include "shell/play_features.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"
#include "tests/support/test_support.h"

namespace {
namespace fs = std::filesystem;

// Walk, jump, chirp and take off: the demo's picture and sound change all the time.
constexpr const char* PLAY_SCRIPT =
    "30:start,60-200:right,90:a,120:b,150:b,210:select,260-380:up,280-330:right,"
    "400:l,430:select,460-560:left,520:x,570:b";

struct Snapshot {
    std::vector<uint16_t> Picture;
    std::vector<uint8_t> WorkRam, BatteryRam;
    bool operator==(const Snapshot&) const = default;
};

class PlayFeaturesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!FileExists(WRENPLAYER_DEMO_ROM)) GTEST_SKIP() << "the demo cartridge is not built";
        folder = fs::temp_directory_path() / ("wrenplayer_play_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::string error;
        ASSERT_TRUE(ParsePressScript(PLAY_SCRIPT, script, error)) << error;
        ResetShellHooks();
        BindShellToCore();
        SettingsPath = (folder / "settings.ini").string();
        Session.Defaults = DefaultTable::Desktop;
        ASSERT_EQ(InitCore(1, 1, 1, Session.Defaults), 1);
        InstallCoreHooks();
        Platform.AudioOpen = [](int, int) { return 0; }; // no device: sound is emulated, not played
        coreStarted = true;
    }
    void TearDown() override
    {
        if (coreStarted) {
            StopMovie();
            StopPlay();
            KorStopCore();
        }
        ShellSettings.RunAheadFrames = 0;
        RewindHeld = false;
        ClearRewind();
        KorResetPlatformHooks();
        ResetShellHooks();
        SettingsPath.clear();
        PadState = 0;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // A fresh copy of the demo (no battery RAM file yet) loaded as Load ROM does.
    void LoadFreshDemo(const std::string& name)
    {
        fs::create_directories(folder / name);
        const fs::path rom = folder / name / "demo.sfc";
        fs::copy_file(WRENPLAYER_DEMO_ROM, rom, fs::copy_options::overwrite_existing);
        CompleteLoadRom(rom.string());
        ASSERT_EQ(RunState, STATE_RUNNING);
        ShellSettings.AutoSkip = 0;
        ShellSettings.FrameSkip = 0;
    }

    void PlayFrames(int first, int last)
    {
        for (int frame = first; frame < last; ++frame) {
            PadState = PressScriptButtons(script, frame);
            PlayOneFrame();
        }
    }

    static Snapshot Take()
    {
        Snapshot shot;
        shot.Picture.assign(GamePicture(), GamePicture() + FRAME_WIDTH_PIXELS * GamePictureLines());
        shot.WorkRam.assign(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES);
        shot.BatteryRam.assign(MemoryMap.BatteryRam, MemoryMap.BatteryRam + 0x2000);
        return shot;
    }

    static constexpr int FRAME_WIDTH_PIXELS = 256;
    fs::path folder;
    PressScript script;
    bool coreStarted = false;
};

TEST_F(PlayFeaturesTest, ARecordedMovieReplaysToTheSameFrameAndBatteryRam)
{
    LoadFreshDemo("movie");
    ShellSettings.Rewind = 0;
    PlayFrames(0, 45); // played a little before: the recording starts from a power-on reset
    ASSERT_TRUE(StartMovieRecording(true));
    PlayFrames(0, 600);
    const Snapshot recorded = Take();
    EXPECT_NE(StopMovie().find("600 frames"), std::string::npos);
    ASSERT_TRUE(FileExists(MoviePath()));

    // Somewhere else entirely, with other buttons held, then the movie.
    for (int frame = 0; frame < 100; ++frame) {
        PadState = PAD_LEFT | PAD_B;
        PlayOneFrame();
    }
    ASSERT_NE(Take(), recorded);
    std::string message;
    ASSERT_TRUE(StartMoviePlayback(MoviePath(), message)) << message;
    for (int frame = 0; frame < 600; ++frame) {
        PadState = PAD_RIGHT | PAD_A | PAD_Y; // the movie's buttons win over the live ones
        PlayOneFrame();
    }
    const Snapshot replayed = Take();
    EXPECT_EQ(replayed.Picture, recorded.Picture);
    EXPECT_EQ(replayed.WorkRam, recorded.WorkRam);
    EXPECT_EQ(replayed.BatteryRam, recorded.BatteryRam);
    PlayOneFrame();
    EXPECT_EQ(MovieMode, MOVIE_NONE) << "the movie ends after its last frame";
}

TEST_F(PlayFeaturesTest, AMovieOfAnotherCartridgeIsRefusedWithItsName)
{
    LoadFreshDemo("other");
    ASSERT_TRUE(StartMovieRecording(false));
    PlayFrames(0, 10);
    StopMovie();
    MovieRecord movie;
    std::string error;
    ASSERT_TRUE(ReadMovieFile(MoviePath(), movie, error)) << error;
    movie.Cartridge = "SOME OTHER GAME";
    ASSERT_TRUE(WriteMovieFile(MoviePath(), movie));
    const Snapshot before = Take();
    std::string message;
    EXPECT_FALSE(StartMoviePlayback(MoviePath(), message));
    EXPECT_NE(message.find("SOME OTHER GAME"), std::string::npos) << message;
    EXPECT_EQ(MovieMode, MOVIE_NONE);
    EXPECT_TRUE(Take() == before) << "the game is left as it was";
}

TEST_F(PlayFeaturesTest, RewindingTenSecondsAndReplayingTheSameInputEndsOnTheStraightRunsFrame)
{
    LoadFreshDemo("straight");
    ShellSettings.Rewind = 1;
    PlayFrames(0, 900);
    const Snapshot straight = Take();

    LoadFreshDemo("rewound");
    ShellSettings.Rewind = 1;
    PlayFrames(0, 900);
    RewindHeld = true;
    for (int step = 0; step < 600; ++step)
        PlayOneFrame();
    RewindHeld = false;
    EXPECT_NE(Take().WorkRam, straight.WorkRam);
    PlayFrames(300, 900);
    EXPECT_TRUE(Take() == straight) << "ten seconds back, then the same buttons again";
}

TEST_F(PlayFeaturesTest, AMinuteOfTheDemoFitsTheRewindBudget)
{
    LoadFreshDemo("minute");
    ShellSettings.Rewind = 1;
    PlayFrames(0, 3600);
    EXPECT_EQ(Rewind.Count(), 3600u) << "no state of the minute was dropped";
    EXPECT_LE(Rewind.BytesHeld(), REWIND_BUDGET_BYTES);
    std::printf("rewind: %zu states of the demo in %zu bytes\n", Rewind.Count(), Rewind.BytesHeld());
}

TEST_F(PlayFeaturesTest, RunAheadShowsTheFrameLaterAndKeepsTheRealRun)
{
    constexpr int FRAMES = 240;
    LoadFreshDemo("plain");
    ShellSettings.Rewind = 0;
    std::vector<std::vector<uint16_t>> pictures;
    for (int frame = 0; frame < FRAMES + 3; ++frame) {
        PlayFrames(frame, frame + 1);
        pictures.push_back(Take().Picture);
    }
    for (const uint32_t ahead : {1u, 3u}) {
        LoadFreshDemo("ahead" + std::to_string(ahead));
        ShellSettings.Rewind = 0;
        ShellSettings.RunAheadFrames = ahead;
        for (int frame = 0; frame < FRAMES; ++frame) {
            PlayFrames(frame, frame + 1);
            // The frames ahead run with the newest buttons: compare where the script holds them.
            bool steady = true;
            for (uint32_t k = 1; k <= ahead; ++k)
                steady = steady && PressScriptButtons(script, frame + static_cast<int>(k)) ==
                                       PressScriptButtons(script, frame);
            if (steady) {
                ASSERT_EQ(Take().Picture, pictures[frame + ahead]) << "frame " << frame << ", " << ahead;
            }
        }
        ShellSettings.RunAheadFrames = 0;
        PlayFrames(FRAMES, FRAMES + 1);
        EXPECT_EQ(Take().Picture, pictures[FRAMES]) << "the real run went on unchanged";
    }
}
} // namespace
