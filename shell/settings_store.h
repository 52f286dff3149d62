// The user's settings: the shell's own record, and the mapping of every stored value to its field in
// EmuSettings or ShellSettings, with the load and store procedures and the core's start-up.
#pragma once
#include <cstdint>
#include <string>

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
    uint8_t UseGameFolders; // read, never used, never written
};

extern ShellSettingsRecord ShellSettings;

// Cycles outside this range would overflow or stall the line timing; a stored value outside it is
// pulled to the nearest end.
constexpr int32_t CYCLES_PERCENT_MIN = 1;
constexpr int32_t CYCLES_PERCENT_MAX = 1000;

// Where LoadSettings and StoreSettings read and write; SettingsFilePath() unless a test sets it.
extern std::string SettingsPath;

// Reads every value (in load order) into the records, refills DefaultKeyMap and sets the twelve
// bindings over ActiveKeyMap. A missing file, line or unreadable value gives the default.
void LoadSettings();
// Writes every value in store order, keeping the file's other lines; false when the file could not
// be written (nothing is reported to the user).
bool StoreSettings();

// The core's start-up with the shell's start-up choices: clears EmuSettings, loads the settings,
// applies the start-up values and allocates the core. Returns 1 on success, 0 when memory is short.
int InitCore(int transparency, int soundEmulation, int sixteenBitSound);
