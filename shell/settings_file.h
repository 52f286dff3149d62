// The settings file that stands in for the handheld's registry key: one "Name=value" line per value,
// in $XDG_CONFIG_HOME/wrenplayer/settings.ini (default ~/.config/wrenplayer/). Reading tolerates
// anything; writing replaces the file whole through a temporary file and a rename.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SettingsFile {
    // The lines as read, in order: a name and its value; a line without "=" keeps its text as the
    // name and has no value.
    struct Line {
        std::string Name;
        std::optional<std::string> Value;
    };
    std::vector<Line> Lines;

    // The text of a value (the last line of that name wins), or nothing when it is missing.
    std::optional<std::string> Find(const std::string& name) const;
    // A 32-bit value: decimal (optionally signed) or 0x hexadecimal; nothing when missing or not a
    // number that fits in 32 bits.
    std::optional<uint32_t> FindNumber(const std::string& name) const;
    // Sets a value in place (all lines of that name), or appends it.
    void Set(const std::string& name, const std::string& value);
};

// What is read of a settings file: the first 1 MB, of which the first 4096 lines (a run of blank
// lines counting as one). Ours is a few kilobytes; a larger one is damaged, and holding all of it
// would make start-up slow or fail.
constexpr size_t SETTINGS_FILE_READ_BYTES = 1 << 20;
constexpr size_t SETTINGS_FILE_LINES_KEPT = 4096;

// Where the settings live.
std::string SettingsFilePath();
// Reads a settings file; a missing or unreadable file gives an empty one.
SettingsFile ReadSettingsFile(const std::string& path);
// The same from the file's bytes (of which the first SETTINGS_FILE_READ_BYTES count).
SettingsFile ParseSettingsText(const char* text, size_t bytes);
// The file's bytes as WriteSettingsFile writes them.
std::string SettingsFileText(const SettingsFile& file);
// Writes the lines to a temporary file beside `path` and renames it over `path`, creating the
// folder when missing. Returns false (and leaves the old file as it was, errno saying why) on any
// failure.
bool WriteSettingsFile(const std::string& path, const SettingsFile& file);
