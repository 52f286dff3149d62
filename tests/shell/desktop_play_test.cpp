// This platform's own play: its first-run defaults beside the handheld's, the picture's scaling rule,
// the slot keys and the other hotkeys with the game's buttons first, and the recent-games list.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/settings.h"
#include "shell/commands.h"
#include "shell/hotkeys.h"
#include "shell/key_map.h"
#include "shell/picture_fit.h"
#include "shell/run_state.h"
#include "shell/session.h"
#include "shell/settings_file.h"
#include "shell/settings_store.h"
#include "shell_fixture.h"

namespace {
// Each test starts from a known global state: recorders installed, EmuSettings zeroed, a settings
// path inside a fresh temporary folder, slot 0 and an empty recent list. The settings path names a
// file that does not exist yet, so a load with nothing written behaves as a first run. TearDown
// puts back the handheld table and unmutes the player, because Session and the mute flag outlive
// the test.
class DesktopPlayTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        // With every field at zero, any value checked after LoadSettings must have come from the
        // file or from the chosen default table, never from an earlier test.
        std::memset(&EmuSettings, 0, sizeof EmuSettings);
        SettingsPath = folder.File("settings.ini");
        CurrentSlot = 0;
        RecentGames.clear();
    }
    void TearDown() override
    {
        // Session.Defaults is shared by every suite, so it is put back to the handheld table that
        // the other tests assume.
        Session.Defaults = DefaultTable::Handheld;
        SetPlayerMuted(false);
        SettingsPath.clear();
        RecentGames.clear();
    }
    TempFolder folder;
};

// With no settings file, every value comes from the desktop table. The sound and frame-skip values
// checked first are the ones where the desktop table differs from the handheld table.
TEST_F(DesktopPlayTest, FirstRunTakesThisPlatformsSoundAndFrameSkipDefaults)
{
    Session.Defaults = DefaultTable::Desktop;
    LoadSettings(Session.Defaults);
    EXPECT_EQ(EmuSettings.SoundEmulation, 1);
    EXPECT_EQ(EmuSettings.SixteenBitSound, 1);
    EXPECT_EQ(EmuSettings.SoundQuality, 7); // 48000 Hz
    EXPECT_EQ(EmuSettings.Stereo, 1);
    EXPECT_EQ(EmuSettings.DisableSoundEcho, 0);
    EXPECT_EQ(EmuSettings.InterpolatedSound, 1);
    EXPECT_EQ(EmuSettings.FixFrequency, 1);
    EXPECT_EQ(ShellSettings.FrameSkip, 0u);
    EXPECT_EQ(ShellSettings.AutoSkip, 1);
    // The rest is the handheld's table.
    EXPECT_EQ(EmuSettings.Transparency, 1);
    EXPECT_EQ(EmuSettings.SoundSync, 1);
    EXPECT_EQ(ShellSettings.Cycles, 100);
    EXPECT_EQ(ShellSettings.LandscapeLeft, 1);
    EXPECT_EQ(ShellSettings.Fullscreen, 0);
    EXPECT_EQ(ShellSettings.PixelAspect, 0);
}

// One file holding four values is read under both tables in turn. The four stored values must hold
// under either table. A value the file lacks follows the table, so SoundEmulation reads 1 on the
// desktop and 0 on the handheld.
TEST_F(DesktopPlayTest, StoredValuesWinOverEitherDefault)
{
    WriteText(SettingsPath, "SoundQuality=3\nDisableSoundEcho=1\nFrameSkip=2\nFullscreen=1\n");
    for (const bool handheld : {false, true}) {
        Session.Defaults = handheld ? DefaultTable::Handheld : DefaultTable::Desktop;
        LoadSettings(Session.Defaults);
        EXPECT_EQ(EmuSettings.SoundQuality, 3);
        EXPECT_EQ(EmuSettings.DisableSoundEcho, 1);
        EXPECT_EQ(ShellSettings.FrameSkip, 2u);
        EXPECT_EQ(ShellSettings.Fullscreen, 1);
        // A missing value takes the chosen table's default.
        EXPECT_EQ(EmuSettings.SoundEmulation, handheld ? 0 : 1);
        EXPECT_EQ(EmuSettings.Stereo, handheld ? 0 : 1);
    }
}

// Each row gives one setting name with its desktop and handheld default. Rows where both columns
// agree, such as AutoSkip, Cycles and Transparency, show the shared part of the tables. An unknown
// name yields 0 under both tables.
TEST_F(DesktopPlayTest, SettingDefaultFollowsTheChosenTable)
{
    struct Case {
        const char* Name;
        uint32_t Desktop, Handheld;
    };
    const Case cases[] = {
        {"SoundEmulation", 1, 0}, {"SixteenBitSound", 1, 0},  {"SoundQuality", 7, 1},
        {"Stereo", 1, 0},         {"DisableSoundEcho", 0, 1}, {"InterpolatedSound", 1, 0},
        {"FixFrequency", 1, 0},   {"FrameSkip", 0, 5},        {"AutoSkip", 1, 1},
        {"Cycles", 100, 100},     {"Transparency", 1, 1},     {"NoSuchValue", 0, 0},
    };
    for (const Case& c : cases) {
        Session.Defaults = DefaultTable::Desktop;
        // Session.Defaults is switched before each call, so both columns of one row are checked
        // against the same name.
        EXPECT_EQ(SettingDefault(c.Name, Session.Defaults), c.Desktop) << c.Name;
        Session.Defaults = DefaultTable::Handheld;
        EXPECT_EQ(SettingDefault(c.Name, Session.Defaults), c.Handheld) << c.Name;
    }
}

// FitPicture takes the largest whole factor n at which n times the picture still fits the window,
// and centres the result. For 800x600 with 256x224, 3x needs a height of 672, which exceeds 600,
// so 2x gives 512x448 at X = (800-512)/2 = 144 and Y = (600-448)/2 = 76. When even 1x does not
// fit, the picture is shrunk with its shape kept: 200x175 is 256x224 times 0.78125.
TEST(PictureFit, LargestWholeFactorCentredElseShrunkInShape)
{
    struct Case {
        int WindowWidth, WindowHeight, PictureWidth, PictureHeight;
        bool Aspect;
        PictureRect Expected;
    };
    // The factor applies to the picture size passed in, so a 512x448 surface at 2x lands on the
    // same 1024x896 as 256x224 at 4x. With Aspect, the width becomes height times 8/7: 3x gives
    // 878x672, so X = (1024-878)/2 = 73. A window of zero width yields an empty rectangle.
    const Case cases[] = {
        {768, 672, 256, 224, false, {0, 0, 768, 672}},       // the opening size: exactly 3x
        {800, 600, 256, 224, false, {144, 76, 512, 448}},    // 2x fits, 3x does not (height)
        {1920, 1080, 256, 224, false, {448, 92, 1024, 896}}, // 4x: held by the height (1080 / 224 = 4.8)
        {1920, 1080, 256, 239, false, {448, 62, 1024, 956}}, // the overscan picture
        {1920, 1080, 512, 448, false, {448, 92, 1024, 896}}, // the 2x surface: 2x of it, the same size
        {200, 175, 256, 224, false, {0, 0, 200, 175}},       // smaller than 1x: shrunk, shape kept
        {1024, 768, 256, 224, true, {73, 48, 878, 672}},     // 8:7 at 3x: 256 * 3 * 8 / 7 = 877.7 wide
        {0, 480, 256, 224, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PictureRect r =
            FitPicture(c.WindowWidth, c.WindowHeight, c.PictureWidth, c.PictureHeight, c.Aspect);
        // The window size is streamed with each check so that a failure names its row.
        EXPECT_EQ(r.X, c.Expected.X) << c.WindowWidth << "x" << c.WindowHeight;
        EXPECT_EQ(r.Y, c.Expected.Y) << c.WindowWidth << "x" << c.WindowHeight;
        EXPECT_EQ(r.Width, c.Expected.Width) << c.WindowWidth << "x" << c.WindowHeight;
        EXPECT_EQ(r.Height, c.Expected.Height) << c.WindowWidth << "x" << c.WindowHeight;
    }
}

// The opening window is 3x the 256x224 picture when the screen holds it, otherwise the largest
// whole factor that fits, and never below 1x. For example, 100x100 still gets 256x224, and 800x600
// gets 2x because 672 exceeds 600. With Aspect at 2x, the width is 512*8/7 = 585.1, which becomes
// 585.
TEST(PictureFit, WindowOpensAtThreeTimesWhenTheScreenAllows)
{
    struct Case {
        int ScreenWidth, ScreenHeight;
        bool Aspect;
        int Width, Height;
    };
    const Case cases[] = {
        {1920, 1050, false, 768, 672}, {1280, 1000, false, 768, 672}, {800, 600, false, 512, 448},
        {320, 240, false, 256, 224},   {100, 100, false, 256, 224},   {1920, 1050, true, 878, 672},
        {800, 600, true, 585, 448},
    };
    for (const Case& c : cases) {
        const WindowSize size = OpeningWindowSize(c.ScreenWidth, c.ScreenHeight, 256, 224, c.Aspect);
        EXPECT_EQ(size.Width, c.Width) << c.ScreenWidth << "x" << c.ScreenHeight;
        EXPECT_EQ(size.Height, c.Height) << c.ScreenWidth << "x" << c.ScreenHeight;
    }
}

// Slots run from 0 to 8, and a step wraps modulo nine: 8+1 gives 0, and 0-1 gives 8.
TEST(SlotKeys, StepWrapsAroundTheNineSlots)
{
    EXPECT_EQ(StepSlot(0, 1), 1);
    EXPECT_EQ(StepSlot(7, 1), 8);
    EXPECT_EQ(StepSlot(8, 1), 0);
    EXPECT_EQ(StepSlot(0, -1), 8);
    EXPECT_EQ(StepSlot(5, -1), 4);
}

// F7 steps forward and F6 steps back, with notes showing the slot one-based, so index 2 is "Slot
// 3". F2 saves the current index and F4 loads it. The position file takes the game's path with its
// extension replaced by the index in three digits, as in .002.
TEST_F(DesktopPlayTest, SlotKeysSaveAndLoadTheCurrentSlotWithANote)
{
    CompleteLoadRom("/games/Game One.smc");
    // The calls made by loading the game are dropped, so only the calls made by the hotkeys are
    // compared.
    Calls.clear();
    EXPECT_TRUE(OnHotkey(KEY_F1 + 6, false)); // F7
    EXPECT_TRUE(OnHotkey(KEY_F1 + 6, false));
    EXPECT_TRUE(OnHotkey(KEY_F1 + 1, false)); // F2
    EXPECT_TRUE(OnHotkey(KEY_F1 + 5, false)); // F6
    EXPECT_TRUE(OnHotkey(KEY_F1 + 3, false)); // F4
    EXPECT_EQ(Calls,
              (std::vector<std::string>{"note Slot 2", "note Slot 3", "save position /games/Game One.002",
                                        "note Saved position 3", "note Slot 2",
                                        "load position /games/Game One.001", "note Loaded position 2"}));
    EXPECT_EQ(RunState, STATE_RUNNING) << "the keys do not pause";
    // With the recorded load reporting failure, F4 gives only the not-found note for the current
    // index 1, which is shown as slot 2.
    Answers.LoadPosition = 0;
    Calls.clear();
    OnHotkey(KEY_F1 + 3, false);
    EXPECT_EQ(CallsStartingWith("note"), std::vector<std::string>{"note No position in slot 2"});
}

// OnHotkey returns false for a key it leaves to the game, either as a pad button or as no hotkey
// at all. The key map is checked before the hotkey table, so binding P or F2 to a pad button
// removes its hotkey meaning entirely.
TEST_F(DesktopPlayTest, GameButtonsComeBeforeHotkeys)
{
    CompleteLoadRom("/games/Game One.smc");
    // Letter key codes are KEY_LETTER_A plus the letter's offset from 'A'.
    const int p = KEY_LETTER_A + ('P' - 'A');
    const int f2 = KEY_F1 + 1;
    EXPECT_FALSE(OnHotkey(KEY_LETTER_A + ('X' - 'A'), false)) << "X is the A button, not a hotkey";
    EXPECT_FALSE(OnHotkey(KEY_LETTER_A + ('Q' - 'A'), false)) << "not a hotkey at all";
    // Bound in the Buttons dialog, P and F2 belong to the game.
    ActiveKeyMap[p] = PAD_START;
    ActiveKeyMap[f2] = PAD_SELECT;
    Calls.clear();
    EXPECT_FALSE(OnHotkey(p, false));
    EXPECT_FALSE(OnHotkey(f2, false));
    EXPECT_EQ(RunState, STATE_RUNNING);
    // No call at all: unbound, F2 would have saved a position.
    EXPECT_TRUE(Calls.empty());
    // Unbound again, they are hotkeys: P pauses and resumes, Esc only pauses.
    ActiveKeyMap[p] = 0;
    EXPECT_TRUE(OnHotkey(p, false));
    EXPECT_EQ(RunState, STATE_PAUSED);
    EXPECT_TRUE(OnHotkey(p, false));
    EXPECT_EQ(RunState, STATE_RUNNING);
    EXPECT_TRUE(OnHotkey(KEY_ESCAPE, false));
    EXPECT_EQ(RunState, STATE_PAUSED);
    // A second Esc leaves play paused; only P toggles back to running.
    EXPECT_TRUE(OnHotkey(KEY_ESCAPE, false));
    EXPECT_EQ(RunState, STATE_PAUSED);
}

// The second argument of OnHotkey carries Control, so R with it resets. F9 toggles the player's
// mute. ResumePlay applies the mute again rather than clearing it, so a pause does not bring the
// sound back.
TEST_F(DesktopPlayTest, ControlRResetsAndF9MutesOverPauses)
{
    // Loading the game reads the settings file again, so sound is on for this game.
    WriteText(SettingsPath, "SoundEmulation=1\nSoundQuality=7\n");
    CompleteLoadRom("/games/Game One.smc");
    Calls.clear();
    EXPECT_TRUE(OnHotkey(KEY_LETTER_A + ('R' - 'A'), true));
    EXPECT_EQ(CallsStartingWith("reset"), std::vector<std::string>{"reset"});
    EXPECT_EQ(Calls.back(), "note Reset");
    Calls.clear();
    EXPECT_TRUE(OnHotkey(KEY_F1 + 8, false)); // F9
    EXPECT_EQ(Calls, (std::vector<std::string>{"mute 1", "note Sound off"}));
    // Pausing and resuming keep the player's mute.
    PausePlay();
    Calls.clear();
    ResumePlay();
    EXPECT_EQ(CallsStartingWith("mute"), std::vector<std::string>{"mute 1"});
    OnHotkey(KEY_F1 + 8, false);
    EXPECT_EQ(Calls.back(), "note Sound on");
    EXPECT_FALSE(PlayerMuted);
}

// Screenshots go into a subfolder of XDG_PICTURES_DIR, and no file is written while no game is
// loaded. The picture has the native size, not the window's size.
TEST_F(DesktopPlayTest, ScreenshotGoesToThePicturesFolderAsAPng)
{
    setenv("XDG_PICTURES_DIR", folder.Path().c_str(), 1);
    EXPECT_EQ(ScreenshotFolder(), folder.Path() + "/wrenplayer");
    EXPECT_EQ(WriteScreenshot(), "") << "nothing to take without a game";
    CompleteLoadRom("/games/Game One.smc");
    const std::string path = WriteScreenshot();
    // The variable is cleared before the assertions, so a failing ASSERT cannot leave it set for
    // later tests.
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(folder.Path() + "/wrenplayer/", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
    const std::string bytes = ReadText(path);
    ASSERT_GT(bytes.size(), 24u);
    // A PNG file starts with an 8-byte signature whose bytes 1 to 3 spell PNG. The IHDR chunk
    // follows, with its width at offset 16 and its height at offset 20, both big-endian.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height in the header: the native picture, 256 x 224.
    const auto big = [&](size_t at) {
        return static_cast<uint32_t>(
            static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
            static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    };
    EXPECT_EQ(big(16), 256u);
    EXPECT_EQ(big(20), 224u);
}

// After g1 to g10 are loaded, the list holds g10 down to g3. Reloading g5 takes it out of the
// middle and puts it in front, which gives g5, g10, g9, g8, g7, g6, g4, g3. The size stays at
// RECENT_GAMES_KEPT.
TEST_F(DesktopPlayTest, RecentGamesKeepTheLastEightNewestFirst)
{
    const std::string games = folder.File("games");
    std::filesystem::create_directories(games);
    for (int i = 1; i <= 10; ++i) {
        // Each game file is created on disk, because OpenRecentGame checks that the file exists.
        WriteText(games + "/g" + std::to_string(i) + ".sfc", "x");
        CompleteLoadRom(games + "/g" + std::to_string(i) + ".sfc");
    }
    CompleteLoadRom(games + "/g5.sfc"); // again: moves to the front, not listed twice
    ASSERT_EQ(RecentGames.size(), RECENT_GAMES_KEPT);
    EXPECT_EQ(RecentGames.front(), games + "/g5.sfc");
    EXPECT_EQ(RecentGames[1], games + "/g10.sfc");
    EXPECT_EQ(RecentGames.back(), games + "/g3.sfc");
    // Kept in the settings file at once, read back by the next load of the settings.
    RecentGames.clear();
    LoadSettings(Session.Defaults);
    ASSERT_EQ(RecentGames.size(), RECENT_GAMES_KEPT);
    EXPECT_EQ(RecentGames.front(), games + "/g5.sfc");

    // A file that is gone is dropped, with a note, and nothing is loaded.
    std::filesystem::remove(games + "/g10.sfc");
    Calls.clear();
    // Entry 1 is g10, which was just removed, so it is dropped from the list and from the file,
    // and nothing is loaded.
    OpenRecentGame(1);
    EXPECT_EQ(CallsStartingWith("load "), std::vector<std::string>{});
    EXPECT_EQ(CallsStartingWith("note"), std::vector<std::string>{"note Not found: " + games + "/g10.sfc"});
    EXPECT_EQ(RecentGames.size(), RECENT_GAMES_KEPT - 1);
    RecentGames.clear();
    LoadSettings(Session.Defaults);
    EXPECT_EQ(RecentGames.size(), RECENT_GAMES_KEPT - 1) << "dropped from the file too";
    // A game that is there loads.
    Calls.clear();
    OpenRecentGame(0);
    // The prefix "load /" matches ROM loads only, not "load position" calls.
    EXPECT_EQ(CallsStartingWith("load /"), std::vector<std::string>{"load " + games + "/g5.sfc"});
}
} // namespace
