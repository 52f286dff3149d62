/*
 * Keeps the user's settings between runs. A table ties each stored name to a field in EmuSettings
 * or ShellSettings, with its kind, width and handheld default; loading and storing both walk that
 * table. A load reads numbers from the parsed file, turns flags into 0 or 1, clamps ranges, and
 * rebuilds the recent-game list and the keyboard and controller bindings. A store rereads the
 * current file, sets the values in store order, appends every old line it did not set, and saves
 * through Write. InitCore runs the core's settings init, then the load, then its start-up
 * overrides.
 */
#include "shell/settings_store.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "shell/key_map.h"
#include "shell/settings_file.h"
#include "shell/write_report.h"

// The live shell record; its fields are the targets of the StoredValues table below.
ShellSettingsRecord ShellSettings;
std::string SettingsPath;
// Newest first, at most RECENT_GAMES_KEPT entries, and never holds an empty path after a load.
std::vector<std::string> RecentGames;

namespace {
// A Flag is read back as 0 or 1 whenever the file holds a number; a Number keeps whatever the file
// holds.
enum class ValueKind { Flag, Number };

// A stored value and its field. Flags of EmuSettings are written back as 1 only when the field is
// exactly 1; the shell's flags as the field's low 8 bits.
struct StoredValue {
    // The line name in the settings file; FindValue matches it exactly and case-sensitively.
    const char* Name;
    ValueKind Kind;
    // The handheld default; DefaultOf replaces it with a DesktopDefaults entry of the same name
    // when the desktop table is chosen.
    uint32_t Default;
    // Raw address of the field, written and read through WriteField and ReadField by width alone,
    // so int32 and uint32 fields are handled the same way.
    void* Field;
    uint8_t FieldBytes; // 1 or 4
    bool InEmuSettings;
};

// Short names for the two global records, so the table below can hold the addresses of their
// fields and loads and stores act on those records directly.
EmuSettingsRecord& Emu = EmuSettings;
ShellSettingsRecord& Shell = ShellSettings;

// Load order.
const StoredValue StoredValues[] = {
    {"Transparency", ValueKind::Flag, 1, &Emu.Transparency, 4, true},
    {"Landscape", ValueKind::Flag, 0, &Shell.Landscape, 1, false},
    {"LandscapeLeft", ValueKind::Flag, 1, &Shell.LandscapeLeft, 1, false},
    {"AutoSkip", ValueKind::Flag, 1, &Shell.AutoSkip, 1, false},
    {"Compat", ValueKind::Flag, 0, &Shell.Compat, 1, false},
    {"Widescreen", ValueKind::Flag, 0, &Shell.Widescreen, 1, false},
    {"FrameSkip", ValueKind::Number, 5, &Shell.FrameSkip, 4, false},
    {"Cycles", ValueKind::Number, 100, &Shell.Cycles, 4, false},
    {"SoundEmulation", ValueKind::Flag, 0, &Emu.SoundEmulation, 4, true},
    {"SixteenBitSound", ValueKind::Flag, 0, &Emu.SixteenBitSound, 4, true},
    {"SoundQuality", ValueKind::Number, 1, &Emu.SoundQuality, 4, true},
    {"ResumeAfterLoadState", ValueKind::Flag, 0, &Shell.ResumeAfterLoadState, 1, false},
    {"ResumeAfterSaveState", ValueKind::Flag, 0, &Shell.ResumeAfterSaveState, 1, false},
    {"Display2xMode", ValueKind::Flag, 0, &Emu.Display2xMode, 4, true},
    {"DisplayScanline", ValueKind::Flag, 0, &Emu.DisplayScanline, 4, true},
    {"DisplayFrameRate", ValueKind::Flag, 0, &Emu.DisplayFrameRate, 4, true},
    {"DisableSoundEcho", ValueKind::Flag, 1, &Emu.DisableSoundEcho, 4, true},
    {"Stereo", ValueKind::Flag, 0, &Emu.Stereo, 4, true},
    {"ReverseStereo", ValueKind::Flag, 0, &Emu.ReverseStereo, 4, true},
    {"SoundSync", ValueKind::Flag, 1, &Emu.SoundSync, 4, true},
    {"InterpolatedSound", ValueKind::Flag, 0, &Emu.InterpolatedSound, 4, true},
    {"FixFrequency", ValueKind::Flag, 0, &Emu.FixFrequency, 4, true},
    {"AltSampleDecode", ValueKind::Flag, 0, &Emu.AltSampleDecode, 1, true},
    {"SoundEnvelopeHeightReading", ValueKind::Flag, 0, &Emu.SoundEnvelopeHeightReading, 4, true},
    {"Fullscreen", ValueKind::Flag, 0, &Shell.Fullscreen, 1, false},
    {"PixelAspect", ValueKind::Flag, 0, &Shell.PixelAspect, 1, false},
    {"Rewind", ValueKind::Flag, 1, &Shell.Rewind, 1, false},
    {"RewindKey", ValueKind::Number, 0x52, &Shell.RewindKey, 4, false},             // R
    {"FrameAdvanceKey", ValueKind::Number, 0xDC, &Shell.FrameAdvanceKey, 4, false}, // backslash
    {"RunAheadFrames", ValueKind::Number, 0, &Shell.RunAheadFrames, 4, false},
};

// A desktop machine plays sound from the first run at the output's own rate, and skips frames only
// when it cannot keep up; the handheld's table (above) is kept for --handheld-defaults.
struct DesktopDefault {
    const char* Name;
    uint32_t Value;
};
// Only these names differ on the desktop; any other value takes its handheld default under either
// table, e.g. "Cycles" gives 100 under both tables and "SoundQuality" gives 7 on the desktop and 1
// on the handheld.
const DesktopDefault DesktopDefaults[] = {
    {"SoundEmulation", 1}, {"SixteenBitSound", 1},  {"SoundQuality", 7},
    {"Stereo", 1},         {"DisableSoundEcho", 0}, {"InterpolatedSound", 1},
    {"FixFrequency", 1},   {"FrameSkip", 0},        {"AutoSkip", 1},
};

constexpr const char* RECENT_GAME_NAME = "Recent Game ";

// Store order; the twelve keys go in place of KEYS. "DisableSoundEcho" is stored twice with the same
// value, which leaves one line.
constexpr const char* KEYS = "";
// Every entry other than KEYS must name a StoredValues entry, because StoredSettings dereferences
// the FindValue result without a check.
const char* const StoreOrder[] = {
    "Transparency",
    "Landscape",
    "LandscapeLeft",
    "AutoSkip",
    "Compat",
    "Widescreen",
    "FrameSkip",
    "Cycles",
    "SoundEmulation",
    "SixteenBitSound",
    "SoundQuality",
    KEYS,
    "Display2xMode",
    "DisplayScanline",
    "DisplayFrameRate",
    "DisableSoundEcho",
    "ResumeAfterLoadState",
    "ResumeAfterSaveState",
    "Stereo",
    "ReverseStereo",
    "SoundSync",
    "InterpolatedSound",
    "DisableSoundEcho",
    "SoundEnvelopeHeightReading",
    "AltSampleDecode",
    "FixFrequency",
    "Fullscreen",
    "PixelAspect",
    "Rewind",
    "RewindKey",
    "FrameAdvanceKey",
    "RunAheadFrames",
};

// A 1-byte field keeps only the low 8 bits (300 becomes 44); a 4-byte field gets the bits copied
// as they are, so a stored 0xFFFFFFFF reads back as -1 in an int32 field.
void WriteField(const StoredValue& value, uint32_t number)
{
    if (value.FieldBytes == 1) {
        *static_cast<uint8_t*>(value.Field) = static_cast<uint8_t>(number);
    } else {
        std::memcpy(value.Field, &number, 4);
    }
}

uint32_t ReadField(const StoredValue& value)
{
    if (value.FieldBytes == 1) return *static_cast<const uint8_t*>(value.Field);
    uint32_t number;
    std::memcpy(&number, value.Field, 4);
    return number;
}

// Worked cases: an EmuSettings flag holding 2 is written as 0, a shell flag holding 2 is written
// as 2, and a Number holding 150 is written as 150.
uint32_t StoredForm(const StoredValue& value)
{
    const uint32_t field = ReadField(value);
    if (value.Kind == ValueKind::Number) return field;
    if (value.InEmuSettings) return field == 1 ? 1 : 0;
    return field & 0xFF;
}

// A linear search over about thirty entries; nullptr means the name is not stored by this table.
const StoredValue* FindValue(const char* name)
{
    for (const StoredValue& value : StoredValues) {
        if (std::strcmp(value.Name, name) == 0) return &value;
    }
    return nullptr;
}

// The desktop table only overrides; a name it lacks falls through to the handheld default.
uint32_t DefaultOf(const StoredValue& value, DefaultTable table)
{
    if (table == DefaultTable::Desktop) {
        for (const DesktopDefault& desktop : DesktopDefaults) {
            if (std::strcmp(desktop.Name, value.Name) == 0) return desktop.Value;
        }
    }
    return value.Default;
}

// The names are 1-based, so index 0 gives "Recent Game 1".
std::string RecentGameName(size_t index) { return RECENT_GAME_NAME + std::to_string(index + 1); }

// The list into `file`; entries `old` held beyond the list's end are emptied.
void SetRecentGames(SettingsFile& file, const SettingsFile& old)
{
    // Slots past the list's end are cleared only if the old file held them. Otherwise
    // StoredSettings would carry the old line over and a forgotten game would come back on the
    // next load; an empty value is skipped when loading.
    for (size_t i = 0; i < RECENT_GAMES_KEPT; ++i) {
        if (i < RecentGames.size()) {
            file.Set(RecentGameName(i), RecentGames[i]);
        } else if (old.Find(RecentGameName(i))) {
            file.Set(RecentGameName(i), "");
        }
    }
}

// Found once and cached, so a path placed in SettingsPath beforehand is used instead.
const std::string& Path()
{
    if (SettingsPath.empty()) SettingsPath = SettingsFilePath();
    return SettingsPath;
}

// Writes the settings file and tells the player when that fails; the next store tries again.
bool Write(const SettingsFile& file)
{
    // errno is passed on as WriteSettingsFile left it, so the report can say why a write failed.
    const bool written = WriteSettingsFile(Path(), file);
    ReportWriteResult(Path(), written, errno);
    return written;
}
} // namespace

void LoadSettings(DefaultTable table) { LoadSettingsFrom(ReadSettingsFile(Path()), table); }

void LoadSettingsFrom(const SettingsFile& file, DefaultTable table)
{
    // Goes in load order; a missing line or one that FindNumber rejects takes the default of the
    // chosen table.
    for (const StoredValue& value : StoredValues) {
        const std::optional<uint32_t> stored = file.FindNumber(value.Name);
        uint32_t number = stored.value_or(DefaultOf(value, table));
        // Only values from the file are normalised: "Landscape=5" loads as 1, while defaults go in
        // unchanged.
        if (stored && value.Kind == ValueKind::Flag) number = number != 0;
        WriteField(value, number);
    }
    // Cycles is signed, so a stored "-5" lands as -5 through the raw copy and is pulled up to
    // CYCLES_PERCENT_MIN.
    if (Shell.Cycles < CYCLES_PERCENT_MIN) Shell.Cycles = CYCLES_PERCENT_MIN;
    if (Shell.Cycles > CYCLES_PERCENT_MAX) Shell.Cycles = CYCLES_PERCENT_MAX;
    if (Shell.RunAheadFrames > 3) Shell.RunAheadFrames = 3;
    // An out-of-range key code falls back to the same code as the table default, not to the
    // default of the chosen table.
    if (Shell.RewindKey >= KEY_CODE_COUNT) Shell.RewindKey = 0x52;
    if (Shell.FrameAdvanceKey >= KEY_CODE_COUNT) Shell.FrameAdvanceKey = 0xDC;
    RecentGames.clear();
    // Empty or missing slots are skipped and the list closes up: slots 1 "a", 2 empty and 3 "c"
    // load as ["a", "c"].
    for (size_t i = 0; i < RECENT_GAMES_KEPT; ++i) {
        const std::optional<std::string> path = file.Find(RecentGameName(i));
        if (path && !path->empty()) RecentGames.push_back(*path);
    }

    FillDefaultKeyMap();
    // The file's bindings replace the map whole: a key bound by an earlier load stays otherwise, and
    // two buttons could end up on it.
    ActiveKeyMap.fill(0);
    for (const ButtonBinding& binding : ButtonBindings) {
        const int builtIn = KeyBoundTo(DefaultKeyMap, binding.Bit);
        const std::optional<uint32_t> stored = file.FindNumber(binding.SettingName);
        // A code the 256-entry map cannot hold is not a key: the built-in one is used.
        const uint32_t key = stored && *stored < KEY_CODE_COUNT ? *stored : static_cast<uint32_t>(builtIn);
        // When two bindings land on the same key, the later one in ButtonBindings owns it.
        ActiveKeyMap[key] = binding.Bit;
    }
    // Controller buttons chosen in the Buttons dialog ("Pad SNES A"); without any, the window adds
    // the usual layout at start-up.
    bool padChosen = false;
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        const std::optional<uint32_t> stored = file.FindNumber(PadSettingName(i));
        // "none", a code at or past PADBUTTON_COUNT, or a missing line all give -1, meaning
        // unbound.
        PadBindings[i] = stored && *stored < PADBUTTON_COUNT ? static_cast<int>(*stored) : -1;
        padChosen = padChosen || PadBindings[i] >= 0;
    }
    if (padChosen) ApplyControllerBindings(ActiveKeyMap);
}

// Rereads the file first, so the lines the program does not own are kept as they are now.
bool StoreSettings() { return Write(StoredSettings(ReadSettingsFile(Path()))); }

SettingsFile StoredSettings(const SettingsFile& old)
{
    SettingsFile file;
    for (const char* name : StoreOrder) {
        if (name == KEYS) {
            for (const ButtonBinding& binding : ButtonBindings) {
                // A keyboard key is preferred; when that call gives 0, any key bound to the bit is
                // written instead.
                const int keyboard = KeyboardKeyBoundTo(ActiveKeyMap, binding.Bit);
                file.Set(binding.SettingName,
                         std::to_string(keyboard ? keyboard : KeyBoundTo(ActiveKeyMap, binding.Bit)));
            }
            for (int i = 0; i < BUTTON_COUNT; ++i) {
                // A cleared binding is written as "none" only if the old file had that line.
                // Otherwise the old line would be carried over below and would bring the binding
                // back on load.
                if (PadBindings[i] >= 0 || old.Find(PadSettingName(i)))
                    file.Set(PadSettingName(i),
                             PadBindings[i] >= 0 ? std::to_string(PadBindings[i]) : "none");
            }
            continue;
        }
        const StoredValue* value = FindValue(name);
        file.Set(name, std::to_string(StoredForm(*value)));
    }
    SetRecentGames(file, old);
    // What the program does not write ("Skins Path", "UseGameFolders", anything unknown) stays.
    std::vector<std::string> written;
    // Every name set above, used to drop the old lines that were rewritten.
    for (const SettingsFile::Line& line : file.Lines)
        written.push_back(line.Name);
    for (const SettingsFile::Line& line : old.Lines) {
        bool isStored = false;
        // Lines without "=" are always kept. A valued old line is kept only if its name was not
        // written, and all duplicates of an unwritten name survive in their order.
        if (line.Value) {
            for (const std::string& name : written)
                isStored = isStored || name == line.Name;
        }
        if (!isStored) file.Lines.push_back(line);
    }
    return file;
}

uint32_t SettingDefault(const char* name, DefaultTable table)
{
    const StoredValue* value = FindValue(name);
    return value ? DefaultOf(*value, table) : 0;
}

void RememberRecentGame(const std::string& path)
{
    // Moves an existing entry to the front instead of repeating it: [a, b, c] plus b gives [b, a,
    // c]; a ninth distinct path drops the oldest.
    std::erase(RecentGames, path);
    RecentGames.insert(RecentGames.begin(), path);
    if (RecentGames.size() > RECENT_GAMES_KEPT) RecentGames.resize(RECENT_GAMES_KEPT);
}

void ForgetRecentGame(const std::string& path) { std::erase(RecentGames, path); }

bool StoreValue(const char* name)
{
    // An unknown name returns false and leaves the file untouched.
    const StoredValue* value = FindValue(name);
    if (!value) return false;
    // Only this one line changes; other values changed in memory stay unstored until a full store.
    SettingsFile file = ReadSettingsFile(Path());
    file.Set(name, std::to_string(StoredForm(*value)));
    return Write(file);
}

bool StoreRecentGames()
{
    SettingsFile file = ReadSettingsFile(Path());
    // The file serves as both target and old copy, so slots past the list are emptied only where
    // they already exist.
    SetRecentGames(file, file);
    return Write(file);
}

int InitCore(int transparency, int soundEmulation, int sixteenBitSound, DefaultTable table)
{
    // Must come first, because the load below writes into the EmuSettings fields that this call
    // clears.
    KorInitSettings(soundEmulation, sixteenBitSound, transparency);
    LoadSettings(table);
    EmuSettingsRecord& s = EmuSettings;
    // The start-up arguments override the values just loaded for transparency, sound emulation,
    // sixteen-bit sound and sound sync.
    s.CyclesPercent = Shell.Cycles;
    s.SoundEmulation = soundEmulation;
    s.ApuRunsAtReset = soundEmulation;
    s.SoundSync = soundEmulation;
    // With soundEmulation 1 this gives 0 and with 0 it gives 1, so the arguments are taken as 0 or
    // 1.
    s.DspSilent = 1 - soundEmulation;
    s.SixteenBitSound = sixteenBitSound;
    s.Transparency = transparency;
    KorApplyCyclesPercent();
    // Its result (1 or 0 per the header) is returned as is.
    return KorStartCore();
}
