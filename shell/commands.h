// The command numbers of the menu and the accelerator, and the menu itself as data: the window
// layer draws the menu bar from this table, so texts and order live in one place.
#pragma once
#include <cstddef>

enum Command : int {
    CMD_QUIT = 1, // Ctrl+Q
    CMD_LOAD_ROM = 40004,
    CMD_EXIT = 40008,
    CMD_SKIN_CHOOSER = 40010,
    CMD_BUTTONS = 40013,
    CMD_CREDITS = 40014,
    CMD_LOAD_STATE_FILE = 40015,
    CMD_SAVE_STATE_FILE = 40016,
    CMD_DISPLAY = 40017,
    CMD_SOUND = 40018,
    CMD_RESET_GAME = 40022,
    CMD_RECENT_BLANK = 40044,
    CMD_SYSTEM = 40049,
    CMD_CHEAT = 40050,
    CMD_NETPLAY = 40053,
    CMD_MOVIE_RECORD_POWER_ON = 40060,
    CMD_MOVIE_RECORD_HERE = 40061,
    CMD_MOVIE_PLAY = 40062,
    CMD_MOVIE_STOP = 40063,
};

// Slot commands in slot order ("Slot #1" is slot 0); the numbers are not in menu order.
constexpr int SLOT_COUNT = 9;
constexpr int LoadSlotCommands[SLOT_COUNT] = {40023, 40024, 40025, 40026, 40027, 40035, 40036, 40045, 40046};
constexpr int SaveSlotCommands[SLOT_COUNT] = {40031, 40032, 40033, 40042, 40043, 40038, 40039, 40040, 40041};

// One menu entry: a command, or a popup whose entries follow it up to its end marker.
struct MenuItem {
    enum Kind { COMMAND, POPUP, POPUP_END } ItemKind;
    const char* Text;
    int CommandId; // 0 for popups
    bool Enabled;
};

// The menu bar, top level first: "Tools", "Options", "Cheat", "NetPlay", "Help".
extern const MenuItem MenuItems[];
extern const size_t MenuItemCount;
