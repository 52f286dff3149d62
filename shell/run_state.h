// The shell's state machine: idle (start screen), running (one frame per pass of the message loop)
// and paused (menu shown). The play operations, the window's messages and the menu commands live
// here, free of any window system; the window layer turns its events into these calls.
#pragma once
#include <cstdint>
#include <string>

#include "shell/session.h"

enum RunStateValue : int {
    STATE_IDLE = 0,
    STATE_RUNNING = 1,
    STATE_PAUSED = 2,
};
extern int RunState;
// 1 from start; the message loop ends when it is 0.
extern uint8_t AliveFlag;

// The pause screen's picture: the last game picture (256 RGB565 pixels a line, PauseSnapshotLines
// lines), kept when play pauses and shown dimmed under the menu.
constexpr int PAUSE_SNAPSHOT_WIDTH = 256;
constexpr int PAUSE_SNAPSHOT_MAX_LINES = 239;
extern uint16_t* PauseSnapshot;
extern int PauseSnapshotLines;

// F9: sound muted by the player, over any play state.
extern bool PlayerMuted;
void SetPlayerMuted(bool muted);

int StartPlay();
void PausePlay();
int ResumePlay();
void StopPlay();

// Window messages.
void OnKeyDown(int keyCode);
void OnKeyUp(int keyCode);
void OnLeftButtonDown(int x, int y); // canvas coordinates
void OnLeftButtonUp(int x, int y);
void OnCommand(int command);
// The window is closed or destroyed: play stops and the loop ends.
void OnDestroy();

// The answers of the file dialogs (nothing happens when a dialog is cancelled).
void CompleteLoadRom(const std::string& path);
void CompleteLoadState(const std::string& path);
void CompleteSaveState(const std::string& path);

// True when the position was loaded or saved.
bool LoadSlot(int slot);
bool SaveSlot(int slot);

// A cartridge dropped on the window or chosen from Recent Games: loaded as Load ROM does. A recent
// game whose file is gone is dropped from the list with a note instead.
void OpenDroppedFile(const std::string& path);
void OpenRecentGame(size_t index);
// The loaded game's name from its header, trimmed; "" when none is loaded.
std::string GameName();

// The core asks for the battery RAM file at a frame end.
void SaveBatteryRamNow();

// The start screen, in canvas coordinates: the picture at (0, 8) and three text bands below the
// middle; the last band is the link that a tap opens.
struct Band {
    int Top, Bottom;
};
struct StartScreenLayout {
    int SplashX, SplashY;
    Band Version, BuildNote, Link;
};
StartScreenLayout LayOutStartScreen(int clientWidth, int clientHeight);

// Texts the start and pause screens show.
extern const char* const VersionText;
extern const char* const BuildNoteText;
extern const char* const WebPageAddress;
extern const char* const PausedText;
