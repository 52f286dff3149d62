// The keys desktop players expect, beside the game's buttons: F2/F4 save and load the position of the
// current slot, F6/F7 step the slot, F8 writes a screenshot, F9 mutes, P pauses and resumes, Esc
// pauses (the menu shows), Ctrl+R resets. A key bound to a game button in the Buttons dialog stays
// the game's. Each action leaves a short note over the picture.
#pragma once
#include <string>

// The slot F2 and F4 use (0-8, shown to the player as the menu's "Slot #1" to "Slot #9").
extern int CurrentSlot;
// The slot `step` places away from `slot`, wrapping around 0-8.
int StepSlot(int slot, int step);

// A key pressed: true when it was taken as a hotkey (it then does not reach the game).
bool OnHotkey(int keyCode, bool control);

// Where F8 puts its pictures: $XDG_PICTURES_DIR/wrenplayer, else $HOME/Pictures/wrenplayer.
std::string ScreenshotFolder();
// The game picture at its native size as a PNG in ScreenshotFolder(), named after the game and the
// time; the path written, or "" on failure.
std::string WriteScreenshot();
