/*
 * Moves the shell between idle, running and paused, and turns window messages and menu commands
 * into those moves. StartPlay, PausePlay, ResumePlay and StopPlay each set the menu bar, the
 * screen surface and the mute state in a fixed order before changing RunState. Battery RAM is
 * saved whenever play pauses or stops. A pause keeps a heap copy of the last picture in
 * PauseSnapshot, which is freed again when play resumes or stops. Loading a cartridge stops play,
 * loads it, starts play again and then tells the play features.
 */
#include "shell/run_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "core/settings.h"
#include "shell/audio_output.h"
#include "shell/commands.h"
#include "shell/game_files.h"
#include "shell/key_map.h"
#include "shell/play_features.h"
#include "shell/screen_output.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"
#include "shell/skin_list.h"
#include "shell/slot_picture.h"

int RunState = STATE_IDLE;
uint8_t AliveFlag = 1;
// Owned here: allocated with malloc on each pause and freed by ReleasePauseSnapshot; it is null
// with 0 lines when no snapshot is kept or the allocation failed.
uint16_t* PauseSnapshot;
int PauseSnapshotLines;
bool PlayerMuted;

const char* const VersionText = "Version 1.12.200 (H/PC Build)";
const char* const BuildNoteText = "Built " __DATE__ "\n"
                                  "Wrenplayer core 0.1\n"
                                  "Linux port with SDL2 and Dear ImGui";
const char* const WebPageAddress = "https://wrenplayer.example.org/";
const char* const PausedText = ">>> Paused <<<";

namespace {
void ReleasePauseSnapshot()
{
    std::free(PauseSnapshot);
    PauseSnapshot = nullptr;
    PauseSnapshotLines = 0;
}

// The game picture as it was last drawn, kept for the pause screen.
void KeepPauseSnapshot()
{
    ReleasePauseSnapshot();
    const int lines = GamePictureLines();
    PauseSnapshot = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * PAUSE_SNAPSHOT_WIDTH * lines));
    if (!PauseSnapshot) return;
    std::memcpy(PauseSnapshot, GamePicture(), sizeof(uint16_t) * PAUSE_SNAPSHOT_WIDTH * lines);
    PauseSnapshotLines = lines;
}

// Sound plays when it is emulated and the player has not muted it.
int MuteWanted() { return !EmuSettings.SoundEmulation || PlayerMuted ? 1 : 0; }

// Play could not start: the menu stays reachable.
int FailStart()
{
    FreeScreenSurface();
    ShellPlatform.ShowMenuBar(true);
    return 0;
}
} // namespace

int StartPlay()
{
    // The menu bar is hidden first, so a failed start below shows it again through FailStart.
    ShellPlatform.ShowMenuBar(false);
    ShellPlatform.BringToFront();
    if (!CreateScreenSurface()) return FailStart();
    if (EmuSettings.SoundEmulation) {
        EmuSettings.ApuRunsAtReset = EmuSettings.SoundEmulation;
        // A device that does not open is reported to the core's message hook only; play goes on.
        ShellCore.SoundInit(EmuSettings.SoundQuality, EmuSettings.Stereo, 0);
    }
    // The sound set up above is closed again before the surface is freed.
    if (!ShellCore.InitGraphics()) {
        AudioClose();
        return FailStart();
    }
    // InitGraphics runs first and the surface is attached after it, so in the plain mode the
    // renderer draws into the surface rather than into its own buffer.
    AttachScreenSurface();
    // For example, sound emulation on and not muted by the player gives 0 (sound plays); either
    // one off gives 1.
    ShellCore.SetMute(MuteWanted());
    FrameTiming.Frequency = ShellPlatform.ReadFrequency();
    ShellPlatform.Repaint();
    RunState = STATE_RUNNING;
    return 1;
}

void PausePlay()
{
    // The order matters: the surface is shown and copied while it still exists, because
    // GamePicture reads the surface in the plain mode and FreeScreenSurface empties it.
    BlitSurface();
    KeepPauseSnapshot();
    FreeScreenSurface();
    ShellPlatform.ShowMenuBar(true);
    SaveSessionBatteryRam();
    ShellCore.SetMute(1);
    RunState = STATE_PAUSED;
    ShellPlatform.Repaint();
}

int ResumePlay()
{
    // Only a paused game resumes; any other state gives 0, so LoadSlot and SaveSlot can call this
    // while running and nothing happens.
    if (RunState != STATE_PAUSED) return 0;
    ReleasePauseSnapshot();
    ShellPlatform.ShowMenuBar(false);
    if (!CreateScreenSurface()) return FailStart();
    ShellCore.SetMute(PlayerMuted ? 1 : 0);
    ShellPlatform.Repaint();
    RunState = STATE_RUNNING;
    return 1;
}

void StopPlay()
{
    // A paused game has already freed its surface and shown the menu, so only running play does
    // that below; from idle, only the snapshot is released.
    if (RunState == STATE_RUNNING || RunState == STATE_PAUSED) {
        SaveSessionBatteryRam();
        AudioClose();
    }
    if (RunState == STATE_RUNNING) {
        FreeScreenSurface();
        ShellPlatform.ShowMenuBar(true);
    }
    ReleasePauseSnapshot();
    RunState = STATE_IDLE;
}

void SaveBatteryRamNow() { SaveSessionBatteryRam(); }

void OnKeyDown(int keyCode) { ShellKeyDown(keyCode); }
void OnKeyUp(int keyCode) { ShellKeyUp(keyCode); }

void OnLeftButtonDown(int x, int y)
{
    // The shell attaches no picture to the skins' hit test, so in practice it claims no tap and
    // every tap while running pauses. Every tap the window receives lies in the window.
    switch (RunState) {
    case STATE_RUNNING:
        if (!SkinHitTest(x, y, true)) PausePlay();
        break;
    case STATE_PAUSED: ResumePlay(); break;
    default: {
        // Idle: a tap anywhere across the canvas width inside the link band opens the web page.
        const StartScreenLayout layout = LayOutStartScreen(CANVAS_WIDTH, CANVAS_HEIGHT);
        if (x >= 0 && x < CANVAS_WIDTH && y >= layout.Link.Top && y < layout.Link.Bottom)
            ShellPlatform.OpenWebPage();
        break;
    }
    }
}

void OnLeftButtonUp(int x, int y)
{
    if (RunState == STATE_RUNNING) SkinHitTest(x, y, false);
}

void OnDestroy()
{
    StopPlay();
    AliveFlag = 0;
}

bool LoadSlot(int slot)
{
    // Slots need a loaded game, so idle refuses them; resuming after the load only changes a
    // paused game.
    if (RunState == STATE_IDLE) return false;
    if (!LoadSessionPosition(SlotPath(slot).c_str())) return false;
    if (ShellSettings.ResumeAfterLoadState) ResumePlay();
    return true;
}

bool SaveSlot(int slot)
{
    if (RunState == STATE_IDLE) return false;
    if (!SaveSessionPosition(SlotPath(slot).c_str())) return false;
    if (!WriteSlotPicture(slot)) std::remove(SlotPicturePath(slot).c_str()); // no stale picture
    if (ShellSettings.ResumeAfterSaveState) ResumePlay();
    return true;
}

void SetPlayerMuted(bool muted)
{
    PlayerMuted = muted;
    // While paused, the sound stays muted; ResumePlay applies the player's choice when play goes
    // on.
    if (RunState == STATE_RUNNING) ShellCore.SetMute(MuteWanted());
}

void OpenDroppedFile(const std::string& path) { CompleteLoadRom(path); }

void OpenRecentGame(size_t index)
{
    if (index >= RecentGames.size()) return;
    // The path is copied because ForgetRecentGame may change the list that the index points into.
    const std::string path = RecentGames[index];
    struct stat info;
    // Anything but an existing regular file counts as gone.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        ForgetRecentGame(path);
        StoreRecentGames();
        ShellPlatform.ShowNote(("Not found: " + path).c_str());
        return;
    }
    CompleteLoadRom(path);
}

std::string GameName() { return SessionGameName(); }

void CompleteLoadRom(const std::string& path)
{
    // An empty path is a cancelled dialog.
    if (path.empty()) return;
    // The running game's battery RAM goes to its own file before the new image replaces it.
    StopPlay();
    if (LoadSessionCartridge(path.c_str())) {
        LoadSessionBatteryRam(true);
    } else {
        ShellCore.Reset();
        // A cartridge chip without its program file: say which file it needs.
        if (!SessionLoadProblem().empty()) ShellPlatform.ShowNote(SessionLoadProblem().c_str());
    }
    // Settings load after either outcome, and play starts even when the cartridge failed, over the
    // reset machine.
    LoadSettings(Session.Defaults);
    if (Session.CartridgeLoaded) {
        RememberRecentGame(path);
        StoreRecentGames();
    }
    ShellPlatform.GameChanged();
    StartPlay();
    // The play features hear of the game only after play has started.
    OnGameLoaded();
}

// Unlike the slots, these do not check RunState and never resume play.
void CompleteLoadState(const std::string& path) { LoadSessionPosition(path.c_str()); }

void CompleteSaveState(const std::string& path) { SaveSessionPosition(path.c_str()); }

void OnCommand(int command)
{
    // Slot commands are matched first, so they need no case in the switch.
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (command == LoadSlotCommands[slot]) {
            LoadSlot(slot);
            return;
        }
        if (command == SaveSlotCommands[slot]) {
            SaveSlot(slot);
            return;
        }
    }
    switch (command) {
    case CMD_LOAD_ROM: ShellPlatform.OpenFileDialog(DIALOG_OPEN_ROM); break;
    case CMD_LOAD_STATE_FILE: ShellPlatform.OpenFileDialog(DIALOG_LOAD_STATE); break;
    case CMD_SAVE_STATE_FILE: ShellPlatform.OpenFileDialog(DIALOG_SAVE_STATE); break;
    case CMD_RESET_GAME:
        // A reset goes through StopPlay and StartPlay: battery RAM is saved, sound is closed and
        // play is started afresh, so a paused game comes back running.
        if (RunState != STATE_IDLE) {
            StopPlay();
            ShellCore.Reset();
            StartPlay();
        }
        break;
    // Exit stops play and ends the loop here; Quit below only closes the window.
    case CMD_EXIT:
        StopPlay();
        ShellPlatform.CloseWindow();
        AliveFlag = 0;
        break;
    case CMD_QUIT: ShellPlatform.CloseWindow(); break;
    case CMD_DISPLAY:
    case CMD_SOUND:
    case CMD_SYSTEM:
    case CMD_BUTTONS:
    case CMD_SKIN_CHOOSER:
    case CMD_CREDITS: ShellPlatform.OpenOptionsDialog(command); break;
    case CMD_CHEAT: // the cheats of the loaded game
        if (RunState != STATE_IDLE) ShellPlatform.OpenOptionsDialog(command);
        break;
    // Any other command goes to the Movie menu, which ignores what it does not know.
    default: OnMovieCommand(command); break;
    }
}

// With a client height of 320, middle is 160: the version band runs 160 to 196, the build note 196
// to 244 and the link 244 to 320. The width is not used.
StartScreenLayout LayOutStartScreen(int clientWidth, int clientHeight)
{
    (void)clientWidth;
    const int middle = clientHeight / 2;
    StartScreenLayout layout;
    layout.SplashX = 0;
    layout.SplashY = 8;
    layout.Version = {middle, middle + 36};
    layout.BuildNote = {middle + 36, middle + 84};
    layout.Link = {middle + 84, clientHeight};
    return layout;
}
