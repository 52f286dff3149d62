/*
 * Turns key presses that no game button claims into player actions: Ctrl+R resets, the function
 * keys save, load and step the slot, write a screenshot and toggle sound, and P and Esc pause.
 * OnHotkey is the single entry point. It checks RunState so that actions needing a game do nothing
 * while idle, and it reports each outcome as a short note. CurrentSlot is the shared state: F6/F7
 * move it through StepSlot, and F2/F4 use it.
 */
#include "shell/hotkeys.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "shell/commands.h"
#include "shell/key_map.h"
#include "shell/png_writer.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/shell_hooks.h"

// Zero-based; as a global it starts at 0, which the notes show as slot 1.
int CurrentSlot;

namespace {
// Function keys are consecutive codes after KEY_F1, so F9 is 0x70 + 8 = 0x78.
constexpr int KEY_F2 = KEY_F1 + 1;
constexpr int KEY_F4 = KEY_F1 + 3;
constexpr int KEY_F6 = KEY_F1 + 5;
constexpr int KEY_F7 = KEY_F1 + 6;
constexpr int KEY_F8 = KEY_F1 + 7;
constexpr int KEY_F9 = KEY_F1 + 8;
// Letters follow 'A' in order, so P is 0x41 + 15 = 0x50.
constexpr int KEY_P = KEY_LETTER_A + ('P' - 'A');
constexpr int KEY_R = KEY_LETTER_A + ('R' - 'A');

void Note(const std::string& text) { ShellPlatform.ShowNote(text.c_str()); }

// The slot as the menu names it.
std::string SlotNumber(int slot) { return std::to_string(slot + 1); }

// A file name made of the game's name: letters, digits, '-' and '_' kept, the rest '_'.
std::string FileNamePart(const std::string& name)
{
    std::string part;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        part += plain ? c : '_';
    }
    // Only an empty name falls back; "Mario's" becomes "Mario_s", and a name of only symbols
    // becomes underscores.
    return part.empty() ? "wrenplayer" : part;
}

// While idle neither branch runs, so the key is still taken but does nothing.
void TogglePause()
{
    if (RunState == STATE_RUNNING) {
        PausePlay();
    } else if (RunState == STATE_PAUSED) {
        ResumePlay();
    }
}
} // namespace

// C++ % keeps the sign of the left operand, so adding SLOT_COUNT and taking % again wraps negative
// steps; with nine slots, slot 0 stepped by -1 gives (-1 % 9 + 9) % 9 = 8.
int StepSlot(int slot, int step) { return ((slot + step) % SLOT_COUNT + SLOT_COUNT) % SLOT_COUNT; }

std::string ScreenshotFolder()
{
    // An empty variable counts as unset, and with no usable HOME the folder is relative to the
    // working directory.
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (pictures && *pictures) return std::string(pictures) + "/wrenplayer";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/Pictures/wrenplayer";
}

std::string WriteScreenshot()
{
    if (RunState == STATE_IDLE) return "";
    // The snapshot is used only when paused and when one exists; otherwise the live picture and
    // its line count are used.
    const bool paused = RunState == STATE_PAUSED && PauseSnapshot;
    const uint16_t* pixels = paused ? PauseSnapshot : GamePicture();
    const int lines = paused ? PauseSnapshotLines : GamePictureLines();
    const std::string folder = ScreenshotFolder();
    std::error_code ignored;
    // Errors are ignored here; if the folder is missing, the PNG write fails and "" is returned.
    std::filesystem::create_directories(folder, ignored);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The stamp has the form YYYYMMDD-HHMMSS. Name clashes are retried with suffixes -2 up to -99.
    std::string path = folder + "/" + FileNamePart(GameName()) + "-" + stamp + ".png";
    // Two pictures in the same second get their own names.
    for (int n = 2; std::filesystem::exists(path, ignored) && n < 100; ++n)
        path = folder + "/" + FileNamePart(GameName()) + "-" + stamp + "-" + std::to_string(n) + ".png";
    // Width and row stride are both PAUSE_SNAPSHOT_WIDTH pixels, so rows are packed with no
    // padding.
    return WritePng565(path.c_str(), pixels, PAUSE_SNAPSHOT_WIDTH, lines, PAUSE_SNAPSHOT_WIDTH) ? path : "";
}

bool OnHotkey(int keyCode, bool control)
{
    if (control) {
        // Every Ctrl combination except Ctrl+R goes on to the game. While idle, Ctrl+R is consumed
        // without a reset.
        if (keyCode != KEY_R) return false;
        if (RunState == STATE_IDLE) return true;
        OnCommand(CMD_RESET_GAME);
        Note("Reset");
        return true;
    }
    // A key with any button bits in the current map belongs to the game, so binding F2 as a button
    // turns off saving. Codes outside 0-255 also pass through.
    if (keyCode < 0 || keyCode >= KEY_CODE_COUNT || (*CurrentKeyMap)[keyCode] != 0) return false;
    switch (keyCode) {
    case KEY_F2:
        if (RunState != STATE_IDLE)
            Note(SaveSlot(CurrentSlot) ? "Saved position " + SlotNumber(CurrentSlot) : "Position not saved");
        return true;
    case KEY_F4:
        if (RunState != STATE_IDLE)
            Note(LoadSlot(CurrentSlot) ? "Loaded position " + SlotNumber(CurrentSlot)
                                       : "No position in slot " + SlotNumber(CurrentSlot));
        return true;
    case KEY_F6:
    case KEY_F7:
        CurrentSlot = StepSlot(CurrentSlot, keyCode == KEY_F6 ? -1 : 1);
        Note("Slot " + SlotNumber(CurrentSlot));
        return true;
    case KEY_F8:
        if (RunState != STATE_IDLE)
            Note(WriteScreenshot().empty() ? "Screenshot failed" : "Screenshot saved");
        return true;
    case KEY_F9:
        // Muting works even with no game running.
        SetPlayerMuted(!PlayerMuted);
        Note(PlayerMuted ? "Sound off" : "Sound on");
        return true;
    case KEY_P: TogglePause(); return true;
    // Esc only pauses. When already paused it is still consumed, so the game never sees it.
    case KEY_ESCAPE:
        if (RunState == STATE_RUNNING) PausePlay();
        return true;
    default: return false;
    }
}
