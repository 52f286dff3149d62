// The play states and the menu commands, driven through the window messages with the core and the
// window replaced by recorders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/memory/memory_map.h"
#include "core/picture/renderer_context.h"
#include "core/settings.h"
#include "shell/audio_output.h"
#include "shell/commands.h"
#include "shell/key_map.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/settings_store.h"
#include "shell_fixture.h"

namespace {
using Steps = std::vector<std::string>;

// InstallRecorders puts recorders in place of the core and the window; their calls are logged as
// text in Calls and they answer from Answers. TearDown installs them again so that changed answers
// do not carry over.
class RunStateTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        // Settings are read from and written to a temporary folder per test.
        SettingsPath = folder.File("settings.ini");
    }
    void TearDown() override { InstallRecorders(); }

    // Load ROM with a chosen file, then forget the recorded steps.
    void StartGame(const std::string& path = "/games/Game One.smc")
    {
        // StartGame goes through the menu command and the chosen file as the user does, then
        // clears Calls so that each test sees only what follows.
        OnCommand(CMD_LOAD_ROM);
        CompleteLoadRom(path);
        ASSERT_EQ(RunState, STATE_RUNNING);
        Calls.clear();
    }

    TempFolder folder;
};

TEST_F(RunStateTest, LoadRomFromIdleStopsLoadsAndStartsInOrder)
{
    OnCommand(CMD_LOAD_ROM);
    // The file dialog's number tells the dialogs apart: 0 for Load ROM, and 1 and 2 for loading
    // and saving a position, as a later test shows.
    EXPECT_EQ(Calls, Steps{"file dialog 0"});
    EXPECT_EQ(RunState, STATE_IDLE) << "nothing happens until a file is chosen";
    Calls.clear();

    CompleteLoadRom("/games/Game One.smc");
    // Battery RAM is loaded from the cartridge's name with .srm, right after the cartridge. Sound
    // emulation is off here, so the sound stays muted with "mute 1".
    EXPECT_EQ(Calls, (Steps{"load /games/Game One.smc", "load srm /games/Game One.srm", "title", "menu 0",
                            "front", "init graphics", "mute 1", "repaint"}));
    EXPECT_EQ(RunState, STATE_RUNNING);
    ASSERT_NE(ScreenSurface.Pixels, nullptr);
    EXPECT_EQ(DrawContext.MainPixels, ScreenSurface.Pixels) << "the plain mode draws into the surface";
}

TEST_F(RunStateTest, CancelledOpenRomDoesNothing)
{
    OnCommand(CMD_LOAD_ROM);
    Calls.clear();
    CompleteLoadRom("");
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(RunState, STATE_IDLE);
}

TEST_F(RunStateTest, SoundEmulationOpensTheDeviceAndUnmutes)
{
    EmuSettings.SoundEmulation = 1;
    // The sound settings are set in memory and also written to the settings file, so they hold
    // whichever source the load path reads.
    EmuSettings.SoundQuality = 4;
    EmuSettings.Stereo = 1;
    WriteText(SettingsPath, "SoundEmulation=1\nSoundQuality=4\nStereo=1\n");
    StartGame();
    // Playing is stopped and the same game loaded again, so the sound calls checked are those of
    // one clean start.
    StopPlay();
    Calls.clear();
    CompleteLoadRom("/games/Game One.smc");
    const Steps sound = CallsStartingWith("sound init");
    // The recorded numbers are the quality and the stereo setting, and with sound on the start
    // unmutes instead of muting.
    EXPECT_EQ(sound, Steps{"sound init 4 1"});
    EXPECT_EQ(CallsStartingWith("mute"), Steps{"mute 0"});
    EXPECT_EQ(EmuSettings.ApuRunsAtReset, 1);
}

TEST_F(RunStateTest, FailedLoadResetsTheMachineAndStillRuns)
{
    // The cartridge load is answered as failed. The machine is then reset and still runs, and no
    // battery RAM file is read for the bad name.
    Answers.LoadCartridge = 0;
    CompleteLoadRom("/games/not a cartridge.txt");
    EXPECT_EQ(RunState, STATE_RUNNING);
    EXPECT_EQ(CallsStartingWith("reset"), Steps{"reset"});
    EXPECT_TRUE(CallsStartingWith("load srm").empty());
    // Battery RAM that belongs to no loaded file is never written anywhere.
    OnLeftButtonDown(100, 100);
    EXPECT_EQ(RunState, STATE_PAUSED);
    EXPECT_TRUE(CallsStartingWith("save srm").empty());
}

TEST_F(RunStateTest, LoadingAnotherGameSavesTheOldBatteryRamFirst)
{
    StartGame("/games/First.smc");
    OnLeftButtonDown(10, 10);
    Calls.clear();
    CompleteLoadRom("/games/Second.smc");
    EXPECT_EQ(CallsStartingWith("save srm"), Steps{"save srm /games/First.srm"});
    // The old game's battery RAM is written before the new cartridge is loaded, so the old data is
    // saved before it can be replaced.
    EXPECT_LT(std::find(Calls.begin(), Calls.end(), "save srm /games/First.srm"),
              std::find(Calls.begin(), Calls.end(), "load /games/Second.smc"));
    EXPECT_EQ(CallsStartingWith("load srm"), Steps{"load srm /games/Second.srm"});
}

TEST_F(RunStateTest, TapPausesAndTapResumes)
{
    StartGame();
    // The last picture the renderer drew into the surface (the plain mode).
    for (int i = 0; i < PAUSE_SNAPSHOT_WIDTH * PICTURE_LINES_NORMAL; ++i)
        ScreenSurface.Pixels[i] = static_cast<uint16_t>(i * 7 + 3);
    OnLeftButtonDown(320, 400);
    EXPECT_EQ(RunState, STATE_PAUSED);
    // 224 lines shown, centred on the canvas.
    EXPECT_EQ(Calls, (Steps{"blit 256x224 at 192,128", "menu 1", "save srm /games/Game One.srm", "mute 1",
                            "repaint"}));
    // The surface is released while paused, so the snapshot must hold its own copy of the picture.
    EXPECT_EQ(ScreenSurface.Pixels, nullptr);
    ASSERT_NE(PauseSnapshot, nullptr);
    ASSERT_EQ(PauseSnapshotLines, PICTURE_LINES_NORMAL);
    for (int i = 0; i < PAUSE_SNAPSHOT_WIDTH * PICTURE_LINES_NORMAL; ++i)
        ASSERT_EQ(PauseSnapshot[i], static_cast<uint16_t>(i * 7 + 3)) << "the pause screen keeps the game";
    Calls.clear();

    // Any tap resumes, even one in the corner at 0,0. The snapshot is dropped and a new surface is
    // taken.
    OnLeftButtonDown(0, 0);
    EXPECT_EQ(RunState, STATE_RUNNING);
    EXPECT_EQ(Calls, (Steps{"menu 0", "mute 0", "repaint"}));
    EXPECT_EQ(PauseSnapshot, nullptr);
    EXPECT_NE(ScreenSurface.Pixels, nullptr);
}

TEST_F(RunStateTest, TapOnTheStartScreenOpensTheWebPageOnlyInTheLinkBand)
{
    const StartScreenLayout layout = LayOutStartScreen(CANVAS_WIDTH, CANVAS_HEIGHT);
    // The link band runs from 324 up to, but not including, 480. Taps at 323 and 480 fall just
    // outside it, and 5,479 lies inside at the far edge.
    EXPECT_EQ(layout.Version.Top, 240);
    EXPECT_EQ(layout.Version.Bottom, 276);
    EXPECT_EQ(layout.BuildNote.Bottom, 324);
    EXPECT_EQ(layout.Link.Top, 324);
    EXPECT_EQ(layout.Link.Bottom, 480);
    struct Tap {
        int X, Y;
        bool Opens;
    };
    for (const Tap tap : {Tap{320, 100, false}, Tap{320, 323, false}, Tap{320, 324, true}, Tap{5, 479, true},
                          Tap{320, 480, false}}) {
        Calls.clear();
        OnLeftButtonDown(tap.X, tap.Y);
        // Any recorded call counts as opening the page, and the state stays idle in every case.
        EXPECT_EQ(!Calls.empty(), tap.Opens) << tap.X << "," << tap.Y;
        EXPECT_EQ(RunState, STATE_IDLE);
    }
}

TEST_F(RunStateTest, ResetGameOnlyWithAGame)
{
    // With no game loaded, Reset Game does nothing at all.
    OnCommand(CMD_RESET_GAME);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(RunState, STATE_IDLE);

    StartGame();
    OnLeftButtonDown(1, 1);
    Calls.clear();
    OnCommand(CMD_RESET_GAME);
    EXPECT_EQ(RunState, STATE_RUNNING);
    // Reset Game saves battery RAM first, then resets and runs the same start steps as a load, and
    // it resumes from pause.
    EXPECT_EQ(Calls, (Steps{"save srm /games/Game One.srm", "reset", "menu 0", "front", "init graphics",
                            "mute 1", "repaint"}));
}

TEST_F(RunStateTest, SlotCommandsNameTheirFilesAndDoNothingWhenIdle)
{
    // While idle, all nine load and all nine save slot commands do nothing.
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        OnCommand(LoadSlotCommands[slot]);
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        OnCommand(SaveSlotCommands[slot]);
    EXPECT_TRUE(Calls.empty());

    StartGame();
    OnLeftButtonDown(1, 1);
    Calls.clear();
    struct Case {
        int Command;
        const char* Expected;
    };
    // The command numbers are not in slot order; the menu table below maps 40035 to Slot #6 and
    // 40042 to Slot #4. The file suffix is the zero-based slot in three digits.
    const Case cases[] = {
        {40023, "load position /games/Game One.000"}, {40046, "load position /games/Game One.008"},
        {40035, "load position /games/Game One.005"}, {40031, "save position /games/Game One.000"},
        {40041, "save position /games/Game One.008"}, {40042, "save position /games/Game One.003"},
    };
    for (const Case& c : cases) {
        Calls.clear();
        OnCommand(c.Command);
        EXPECT_EQ(Calls, Steps{c.Expected});
        // The resume options are off, so a slot command leaves the game paused.
        EXPECT_EQ(RunState, STATE_PAUSED) << "resume options are off";
    }
    EXPECT_EQ(SlotSuffix(0), ".000");
    EXPECT_EQ(SlotSuffix(8), ".008");
}

TEST_F(RunStateTest, ResumeAfterSlotCommandsFollowsTheirOptionsAndFailures)
{
    StartGame();
    struct Case {
        bool Load;
        bool ResumeOption;
        int Succeeds;
        int StateAfter;
    };
    const Case cases[] = {
        {true, true, 1, STATE_RUNNING},  {true, false, 1, STATE_PAUSED},  {true, true, 0, STATE_PAUSED},
        {false, true, 1, STATE_RUNNING}, {false, false, 1, STATE_PAUSED}, {false, true, 0, STATE_PAUSED},
    };
    for (const Case& c : cases) {
        // A case that resumes leaves the game running, so the next case pauses it again first.
        if (RunState == STATE_RUNNING) OnLeftButtonDown(1, 1);
        ASSERT_EQ(RunState, STATE_PAUSED);
        // Only the option for the command under test is turned on, so the other option can never
        // cause the resume.
        ShellSettings.ResumeAfterLoadState = c.Load && c.ResumeOption;
        ShellSettings.ResumeAfterSaveState = !c.Load && c.ResumeOption;
        Answers.LoadPosition = Answers.SavePosition = c.Succeeds;
        OnCommand(c.Load ? LoadSlotCommands[0] : SaveSlotCommands[0]);
        // The game resumes only when the option is on and the load or save succeeds; a failure
        // always stays paused.
        EXPECT_EQ(RunState, c.StateAfter) << c.Load << c.ResumeOption << c.Succeeds;
    }
}

TEST_F(RunStateTest, ExitAndCtrlQStopPlayAndEndTheLoopFromEveryState)
{
    for (int command : {CMD_EXIT, CMD_QUIT}) {
        for (int state : {STATE_IDLE, STATE_RUNNING, STATE_PAUSED}) {
            // Recorders are installed again for each pair, so each exit starts from a fresh idle,
            // running or paused shell.
            InstallRecorders();
            if (state != STATE_IDLE) StartGame();
            if (state == STATE_PAUSED) OnLeftButtonDown(1, 1);
            Calls.clear();
            OnCommand(command);
            EXPECT_EQ(AliveFlag, 0) << command << " " << state;
            EXPECT_EQ(RunState, STATE_IDLE);
            EXPECT_EQ(CallsStartingWith("close").size(), 1u);
            // Battery RAM is written exactly once when a game is loaded, whether it was running or
            // paused, and never from idle.
            EXPECT_EQ(CallsStartingWith("save srm").size(), state == STATE_IDLE ? 0u : 1u)
                << "battery RAM written once on the way out";
            EXPECT_EQ(ScreenSurface.Pixels, nullptr);
        }
    }
}

TEST_F(RunStateTest, StartFailureKeepsTheStateAndTheMenu)
{
    Answers.InitGraphics = 0;
    CompleteLoadRom("/games/Game One.smc");
    EXPECT_EQ(RunState, STATE_IDLE);
    // A graphics start failure leaves the state idle and re-enables the menu as the last step,
    // with no surface kept.
    EXPECT_EQ(Calls.back(), "menu 1");
    EXPECT_EQ(ScreenSurface.Pixels, nullptr);
}

TEST_F(RunStateTest, DialogCommandsAndDisabledEntries)
{
    for (int command : {CMD_DISPLAY, CMD_SOUND, CMD_SYSTEM, CMD_BUTTONS, CMD_SKIN_CHOOSER, CMD_CREDITS}) {
        Calls.clear();
        OnCommand(command);
        // Each dialog command is recorded with its own command number.
        EXPECT_EQ(Calls, Steps{"dialog " + std::to_string(command)});
    }
    for (int command : {CMD_RECENT_BLANK, CMD_CHEAT, CMD_NETPLAY}) {
        Calls.clear();
        OnCommand(command);
        // These three entries produce no calls at all.
        EXPECT_TRUE(Calls.empty());
    }
    Calls.clear();
    OnCommand(CMD_LOAD_STATE_FILE);
    OnCommand(CMD_SAVE_STATE_FILE);
    // Load and save position ask for a file with dialogs 1 and 2; the paths chosen are handled
    // later.
    EXPECT_EQ(Calls, (Steps{"file dialog 1", "file dialog 2"}));
    Calls.clear();
    CompleteSaveState("/tmp/my.pss");
    CompleteLoadState("/tmp/other");
    EXPECT_EQ(Calls, (Steps{"save position /tmp/my.pss", "load position /tmp/other"}))
        << "names used as typed";
}

TEST_F(RunStateTest, KeysReachThePadInEveryState)
{
    ActiveKeyMap = DefaultKeyMap;
    OnKeyDown(0x26);
    // Key 0x26 is bound to PAD_UP in the default map, so 0x0800 is that bit. The key reaches the
    // pad while idle with no game, and its release while paused.
    EXPECT_EQ(PadState, 0x0800u);
    StartGame();
    OnLeftButtonDown(1, 1);
    OnKeyUp(0x26);
    EXPECT_EQ(PadState, 0u);
}

// The menu bar as the user sees it: every text, in order, with the disabled entries.
TEST(MenuTable, TextsOrderAndDisabledEntries)
{
    std::string outline;
    int depth = 0;
    for (size_t i = 0; i < MenuItemCount; ++i) {
        const MenuItem& item = MenuItems[i];
        // The end of a popup prints nothing and only closes one level, so the indent follows
        // nesting: two spaces a level.
        if (item.ItemKind == MenuItem::POPUP_END) {
            --depth;
            continue;
        }
        outline.append(depth * 2, ' ').append("[").append(item.Text).append("]");
        if (!item.Enabled) outline.append(" (disabled)");
        // Command numbers are printed only for command entries; popups show just their text.
        if (item.ItemKind == MenuItem::COMMAND) outline.append(" ").append(std::to_string(item.CommandId));
        outline += "\n";
        if (item.ItemKind == MenuItem::POPUP) ++depth;
    }
    // A depth of zero at the end shows that every popup is closed.
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(outline, "[Tools]\n"
                       "  [Load ROM] 40004\n"
                       "  [Recent Games]\n"
                       "    [(blank)] (disabled) 40044\n"
                       "  [Load Position ]\n"
                       "    [Slot #1] 40023\n    [Slot #2] 40024\n    [Slot #3] 40025\n"
                       "    [Slot #4] 40026\n    [Slot #5] 40027\n    [Slot #6] 40035\n"
                       "    [Slot #7] 40036\n    [Slot #8] 40045\n    [Slot #9] 40046\n"
                       "    [Load...] 40015\n"
                       "  [Save Position]\n"
                       "    [Slot #1] 40031\n    [Slot #2] 40032\n    [Slot #3] 40033\n"
                       "    [Slot #4] 40042\n    [Slot #5] 40043\n    [Slot #6] 40038\n"
                       "    [Slot #7] 40039\n    [Slot #8] 40040\n    [Slot #9] 40041\n"
                       "    [Save...] 40016\n"
                       "  [Reset Game] 40022\n"
                       "  [Movie]\n"
                       "    [Record from Power-on] 40060\n    [Record from Here] 40061\n"
                       "    [Play] 40062\n    [Stop] 40063\n"
                       "  [Exit] 40008\n"
                       "[Options]\n"
                       "  [Display...] 40017\n"
                       "  [Sound...] 40018\n"
                       "  [System...] 40049\n"
                       "  [Buttons...] 40013\n"
                       "  [Skin Chooser...] (disabled) 40010\n"
                       "[Cheat] 40050\n"
                       "[NetPlay] (disabled) 40053\n"
                       "[Help]\n"
                       "  [Credits...] 40014\n");
}
} // namespace

namespace {

TEST_F(RunStateTest, AFailedBatteryRamSaveIsToldAndTriedAgainAtEverySavePoint)
{
    StartGame();
    MemoryMap.BatteryRamSizeCode = 3; // the cartridge has 8 KB of battery RAM
    Answers.SaveBatteryRam = 0;
    Answers.SaveBatteryRamError = EROFS; // the game's folder is read-only
    const Steps failed = {"save srm /games/Game One.srm",
                          "note Not saved: Game One.srm (the folder is read-only)"};
    // Two rounds show that the failure is reported at every save point, not only the first.
    for (int round = 0; round < 2; ++round) {
        testing::internal::CaptureStderr();
        OnLeftButtonDown(320, 400); // pause: a save point
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(RunState, STATE_PAUSED);
        // Each pause gives exactly one save attempt and one note.
        EXPECT_EQ(CallsStartingWith("save srm").size() + CallsStartingWith("note").size(), 2u);
        // std::search needs the save and its note together and in that order, wherever they fall
        // among the pause's other steps.
        EXPECT_NE(std::search(Calls.begin(), Calls.end(), failed.begin(), failed.end()), Calls.end())
            << round;
        // The same failure also goes to standard error, naming the full path and the reason.
        EXPECT_EQ(err, "wrenplayer: cannot write /games/Game One.srm: the folder is read-only\n");
        OnLeftButtonDown(320, 400); // resume
        Calls.clear();
    }
    // The folder is writable again: the next save point writes, and says so once.
    Answers.SaveBatteryRam = 1;
    testing::internal::CaptureStderr();
    // Two saves after the folder recovers give one "again" message, so the recovery is reported
    // once and not at every later save.
    SaveBatteryRamNow();
    SaveBatteryRamNow();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "wrenplayer: wrote /games/Game One.srm again\n");
    EXPECT_EQ(CallsStartingWith("note"), Steps{"note Saved Game One.srm again"});
}

TEST_F(RunStateTest, ACartridgeWithoutBatteryRamHasNothingToTell)
{
    StartGame();
    Answers.SaveBatteryRam = 0; // the core writes nothing: there is no RAM
    Answers.SaveBatteryRamError = 0;
    SaveBatteryRamNow();
    // A failed save with no error code is taken to mean no RAM, so only the save attempt is
    // recorded and no note is given.
    EXPECT_EQ(Calls, Steps{"save srm /games/Game One.srm"});
}

} // namespace
