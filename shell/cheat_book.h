// The player's cheats for one game: codes with a name and an on/off switch, kept in a plain text
// file beside the battery RAM ("<game>.cheats", one cheat a line) and applied to the running game
// at once. They join the core's cheat list after the cartridge's own ".cht" entries; a cheat on RAM
// is written again after every frame (as the cheat devices rewrite work RAM at each V-blank), a
// cheat on ROM changes the loaded image and is taken back when switched off or removed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CheatBookEntry {
    std::string Code; // as typed: "7E0010:FF", "7E0010FF", "DD62-6DAD"
    std::string Name;
    bool Enabled = true;
};

// A cheat file's lines: "on <code> <name>" or "off <code> <name>" (the name may be empty and holds
// spaces); blank lines and lines starting with '#' are skipped silently.
struct CheatFileContents {
    std::vector<CheatBookEntry> Entries;
    std::vector<std::string> Problems; // one message per line skipped: "line 3: ..."
};
CheatFileContents ParseCheatText(const std::string& text);
std::string FormatCheatText(const std::vector<CheatBookEntry>& entries);

// The loaded game's cheats (what the Cheat dialog edits).
extern std::vector<CheatBookEntry> CheatBook;
// "<game>.cheats" beside the loaded cartridge.
std::string CheatFilePath();
// Reads the loaded game's file into CheatBook and applies it; the problems of skipped lines are
// returned (none when the file is missing).
std::vector<std::string> LoadCheatBook();
// Writes CheatBook to the game's file (temporary file, then rename; an empty book removes the file).
bool StoreCheatBook();
// Brings the core's cheat list in line with CheatBook: the previous entries are taken back, then
// every enabled cheat is written.
void ApplyCheatBook();
// Forgets the applied entries without touching memory (a new cartridge replaced it).
void DropAppliedCheats();
// After each frame: writes the enabled RAM cheats again. Nothing to do without cheats.
void RewriteRamCheats();
