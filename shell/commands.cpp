/*
 * Lays out the main menu as one flat array that is read in order. A POPUP item opens a submenu,
 * the items after it belong to it until the matching POPUP_END, and popups can nest inside popups.
 * MenuItemCount gives the array's length for walking it. Items built with enabled false carry that
 * flag in the table.
 */
#include "shell/commands.h"

namespace {
// Popups carry command 0; only COMMAND items carry a command.
constexpr MenuItem Popup(const char* text, bool enabled = true)
{
    return {MenuItem::POPUP, text, 0, enabled};
}
// An End has no text and closes the innermost open popup; each Popup needs one, or the items after
// it are read as part of it.
constexpr MenuItem End() { return {MenuItem::POPUP_END, nullptr, 0, true}; }
// Items are enabled unless told otherwise, and the literal numbers in the slot entries are stored
// as the command unchanged.
constexpr MenuItem Item(const char* text, int command, bool enabled = true)
{
    return {MenuItem::COMMAND, text, command, enabled};
}
} // namespace

// clang-format off: the nesting shows the menu's own structure
const MenuItem MenuItems[] = {
    Popup("Tools"),
    Item("Load ROM", CMD_LOAD_ROM),
    Popup("Recent Games"),
    Item("(blank)", CMD_RECENT_BLANK, false),
    End(),
    Popup("Load Position "),
    Item("Slot #1", 40023),
    Item("Slot #2", 40024),
    Item("Slot #3", 40025),
    Item("Slot #4", 40026),
    Item("Slot #5", 40027),
    Item("Slot #6", 40035),
    Item("Slot #7", 40036),
    Item("Slot #8", 40045),
    Item("Slot #9", 40046),
    Item("Load...", CMD_LOAD_STATE_FILE),
    End(),
    Popup("Save Position"),
    Item("Slot #1", 40031),
    Item("Slot #2", 40032),
    Item("Slot #3", 40033),
    Item("Slot #4", 40042),
    Item("Slot #5", 40043),
    Item("Slot #6", 40038),
    Item("Slot #7", 40039),
    Item("Slot #8", 40040),
    Item("Slot #9", 40041),
    Item("Save...", CMD_SAVE_STATE_FILE),
    End(),
    Item("Reset Game", CMD_RESET_GAME),
    Popup("Movie"),
    Item("Record from Power-on", CMD_MOVIE_RECORD_POWER_ON),
    Item("Record from Here", CMD_MOVIE_RECORD_HERE),
    Item("Play", CMD_MOVIE_PLAY),
    Item("Stop", CMD_MOVIE_STOP),
    End(),
    Item("Exit", CMD_EXIT),
    End(),
    Popup("Options"),
    Item("Display...", CMD_DISPLAY),
    Item("Sound...", CMD_SOUND),
    Item("System...", CMD_SYSTEM),
    Item("Buttons...", CMD_BUTTONS),
    Item("Skin Chooser...", CMD_SKIN_CHOOSER, false),
    End(),
    Item("Cheat", CMD_CHEAT),
    Item("NetPlay", CMD_NETPLAY, false),
    Popup("Help"),
    Item("Credits...", CMD_CREDITS),
    End(),
};
// clang-format on
const size_t MenuItemCount = sizeof MenuItems / sizeof MenuItems[0];
