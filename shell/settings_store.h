// The user's settings: the shell's own record, and the mapping of every stored value to its field in
// EmuSettings or ShellSettings, with the load and store procedures and the core's start-up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ShellSettingsRecord {
    uint8_t Landscape;     // landscape play: turn the direction keys, no skin hit test
    uint8_t LandscapeLeft; // which quarter turn landscape uses
    uint8_t AutoSkip;      // automatic frame skip
    uint8_t Compat;        // stored and shown only
    uint8_t Widescreen;    // stored and shown only
    uint32_t FrameSkip;    // frames skipped between drawn frames
    int32_t Cycles;        // CPU speed in percent
    uint8_t ResumeAfterLoadState;
    uint8_t ResumeAfterSaveState;
    uint8_t Fullscreen;       // the window covers the screen
    uint8_t PixelAspect;      // the picture keeps the console's 8:7 pixel shape
    uint8_t Rewind;           // the states of past frames are kept, so the rewind key can go back
    uint32_t RewindKey;       // held: the game runs backwards
    uint32_t FrameAdvanceKey; // while paused: one frame runs
    uint32_t RunAheadFrames;  // 0-3 frames shown ahead of the real one
};

extern ShellSettingsRecord ShellSettings;

// Cycles outside this range would overflow or stall the line timing; a stored value outside it is
// pulled to the nearest end.
constexpr int32_t CYCLES_PERCENT_MIN = 1;
constexpr int32_t CYCLES_PERCENT_MAX = 1000;

// Where LoadSettings and StoreSettings read and write; SettingsFilePath() unless a test sets it.
extern std::string SettingsPath;

// The table a value missing from the file takes its default from: this platform's (sound on at
// 48000 Hz, 16-bit stereo with echo and interpolation, no fixed frame skip), or the handheld's own
// (--handheld-defaults). The front end chooses it when it opens the session (shell/session.h).
enum class DefaultTable : uint8_t { Desktop, Handheld };
// The default a missing value takes from `table`; 0 for a name that is not stored.
uint32_t SettingDefault(const char* name, DefaultTable table);

// The last cartridges opened, newest first ("Recent Game 1" ... in the settings file).
constexpr size_t RECENT_GAMES_KEPT = 8;
extern std::vector<std::string> RecentGames;
void RememberRecentGame(const std::string& path);
void ForgetRecentGame(const std::string& path);
// Writes one value's line only (a choice made outside the dialogs, such as fullscreen).
bool StoreValue(const char* name);
// Writes only the list into the settings file (a load must not wait for the next full store).
bool StoreRecentGames();

// Reads every value (in load order) into the records, refills DefaultKeyMap and sets the twelve
// bindings into an emptied ActiveKeyMap. A missing file, line or unreadable value gives the default.
void LoadSettings(DefaultTable table);
// Writes every value in store order, keeping the file's other lines; false when the file could not
// be written (the player is told: see shell/write_report.h).
bool StoreSettings();
// The two without the file, for the settings already read (LoadSettings) and the file's lines as
// they would be written over `old` (StoreSettings).
struct SettingsFile;
void LoadSettingsFrom(const SettingsFile& file, DefaultTable table);
SettingsFile StoredSettings(const SettingsFile& old);

// The core's start-up with the shell's start-up choices: clears EmuSettings, loads the settings,
// applies the start-up values and allocates the core. Returns 1 on success, 0 when memory is short.
int InitCore(int transparency, int soundEmulation, int sixteenBitSound, DefaultTable table);
