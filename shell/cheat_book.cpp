/*
 * Keeps CheatBook, reads and writes its text file, and mirrors the book's enabled entries into the
 * core's CheatList. ApplyCheatBook appends the book's cheats after the entries already in the list
 * and records where they start in FirstBookCheat. A later apply uses that index to put back the
 * ROM bytes it changed and to cut the list back before appending again. RewriteRamCheats rewrites
 * only the non-ROM entries after each frame, and does nothing while RamCheatsApplied is false.
 * LoadCheatBook and DropAppliedCheats forget that record without writing memory.
 */
#include "shell/cheat_book.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/cheats.h"
#include "core/persist/file_layer.h"
#include "core/persist/side_files.h"
#include "shell/cheat_codes.h"

std::vector<CheatBookEntry> CheatBook;

namespace {
// Core cheat-list entries from this index on are the book's; -1 while none are applied.
int FirstBookCheat = -1;
// Whether any applied cheat lies outside ROM (and so needs rewriting after frames).
bool RamCheatsApplied;

std::string Trimmed(const std::string& text)
{
    // Carriage returns count as blanks, so files with CRLF line ends parse like LF ones.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool HoldsRom(uint32_t address)
{
    // A block counts as ROM only when it is flagged as holding ROM and its ReadMap entry is not
    // below MAP_TYPE_COUNT, the form ApplyCheatBook passes to HostByte.
    const int block = BlockOf(address);
    return MemoryMap.BlockHoldsRom[block] && MemoryMap.ReadMap[block] >= MAP_TYPE_COUNT;
}
} // namespace

CheatFileContents ParseCheatText(const std::string& text)
{
    CheatFileContents contents;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Blank and comment lines are counted too, so messages give the file's own line numbers.
    while (std::getline(lines, line)) {
        ++number;
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::istringstream words(trimmed);
        std::string state, code;
        // The first two words are the state and the code; whatever follows, spaces included,
        // becomes the name.
        words >> state >> code;
        std::string name;
        std::getline(words, name);
        name = Trimmed(name);
        uint32_t address;
        uint8_t value;
        const auto problem = [&](const std::string& why) {
            contents.Problems.push_back("line " + std::to_string(number) + ": " + why);
        };
        // A bad line is reported and skipped, and the other lines still load: "maybe 7E0010FF"
        // gives a "does not start with" message.
        if (state != "on" && state != "off") {
            problem("does not start with \"on\" or \"off\"");
        } else if (code.empty() || !DecodeCheatCode(code.c_str(), address, value)) {
            problem("\"" + code + "\" is not a cheat code");
        } else {
            // The code is kept as typed; the decoded address and value only validate it here.
            contents.Entries.push_back({code, name, state == "on"});
        }
    }
    return contents;
}

std::string FormatCheatText(const std::vector<CheatBookEntry>& entries)
{
    std::string text = "# Wrenplayer cheats: on|off, the code, its name\n";
    for (const CheatBookEntry& entry : entries) {
        std::string name;
        for (const char c : entry.Name)
            name += c == '\n' || c == '\r' ? ' ' : c; // one cheat a line
        // An enabled "7E0010:FF" named "Lives" becomes "on 7E0010:FF Lives"; without a name it
        // becomes "on 7E0010:FF", and ParseCheatText reads both back.
        text += (entry.Enabled ? "on " : "off ") + entry.Code + (name.empty() ? "" : " " + name) + "\n";
    }
    return text;
}

std::string CheatFilePath() { return BuildSiblingPath(".cheats"); }

std::vector<std::string> LoadCheatBook()
{
    DropAppliedCheats();
    CheatBook.clear();
    std::ifstream file(CheatFilePath(), std::ios::binary);
    // A missing or unreadable file leaves an empty book, applies nothing and reports no problems.
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    CheatFileContents contents = ParseCheatText(text.str());
    CheatBook = std::move(contents.Entries);
    ApplyCheatBook();
    return contents.Problems;
}

bool StoreCheatBook()
{
    const std::string path = CheatFilePath();
    std::error_code ignored;
    // An empty book answers true even when the removal fails.
    if (CheatBook.empty()) {
        std::filesystem::remove(path, ignored);
        return true;
    }
    const std::string text = FormatCheatText(CheatBook);
    return ReplaceFileWhole(path.c_str(), text.data(), text.size()) == 1;
}

void DropAppliedCheats()
{
    FirstBookCheat = -1;
    RamCheatsApplied = false;
}

void ApplyCheatBook()
{
    // Without WorkRam nothing is written, and FirstBookCheat keeps its value.
    if (!MemoryMap.WorkRam) return;
    // The take-back is skipped when the list has shrunk below the recorded start since the last
    // apply.
    if (FirstBookCheat >= 0 && FirstBookCheat <= CheatList.Count) {
        // Latest first, so that two cheats on one ROM byte give back the byte from before both.
        for (int i = CheatList.Count - 1; i >= FirstBookCheat; i--) {
            const CheatEntry& cheat = CheatList.Entries[i];
            if (cheat.Saved && HoldsRom(cheat.Address))
                *HostByte(MemoryMap.ReadMap[BlockOf(cheat.Address)], cheat.Address) = cheat.SavedByte;
        }
        CheatList.Count = FirstBookCheat;
    }
    // On the first apply this is the current end of the list, after the cartridge's own entries;
    // later applies start again at the same index.
    FirstBookCheat = CheatList.Count;
    RamCheatsApplied = false;
    for (const CheatBookEntry& book : CheatBook) {
        uint32_t address;
        uint8_t value;
        // Disabled and undecodable codes are skipped silently, and once the list reaches
        // CHEAT_CAPACITY the rest of the book is skipped.
        if (!book.Enabled || CheatList.Count >= CHEAT_CAPACITY ||
            !DecodeCheatCode(book.Code.c_str(), address, value))
            continue;
        CheatEntry& entry = CheatList.Entries[CheatList.Count++];
        entry = CheatEntry{};
        // The address is masked before the ROM test, so HoldsRom and the rewrite both see the
        // stored address.
        entry.Address = address & CHEAT_ADDRESS_MASK;
        entry.Value = value;
        entry.Enabled = 1;
        // A long name is cut to fit Name and always ends with a zero.
        std::snprintf(entry.Name, sizeof entry.Name, "%s", book.Name.c_str());
        // A single non-ROM entry is enough to turn on the per-frame rewrite.
        RamCheatsApplied = RamCheatsApplied || !HoldsRom(entry.Address);
        WriteCheatBetweenFrames(CheatList.Count - 1);
    }
}

void RewriteRamCheats()
{
    // Returns at once when nothing is applied or every applied entry lies on ROM.
    if (!RamCheatsApplied || FirstBookCheat < 0) return;
    for (int i = FirstBookCheat; i < CheatList.Count; i++) {
        if (!HoldsRom(CheatList.Entries[i].Address)) WriteCheatBetweenFrames(i);
    }
}
