/*
 * Each step in the Cheat dialog changes CheatBook and then goes through Commit. Commit applies the
 * whole book to the running game again, stores the file and leaves the outcome in the model's
 * Message. Renaming stores the file without applying the book again. An index past the end of the
 * book is ignored.
 */
#include "shell/cheat_dialog.h"

#include <cstdint>
#include <cstring>

#include "core/persist/cheats.h"
#include "shell/cheat_book.h"
#include "shell/cheat_codes.h"

CheatDialogModel CheatDialog;

namespace {
// Applied, then stored; the message says when the file could not be written.
void Commit(CheatDialogModel& model, const std::string& done)
{
    // Because the book is applied before it is stored, a file that cannot be written still leaves
    // the game with the change, and the message says so.
    ApplyCheatBook();
    model.Message = StoreCheatBook() ? done : done + " (the cheat file could not be written)";
}

std::string Trim(const char* text)
{
    std::string out(text);
    const size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}
} // namespace

// Empties both edits and the message.
void OpenCheatDialog() { CheatDialog = CheatDialogModel{}; }

bool AddTypedCheat(CheatDialogModel& model)
{
    std::string code;
    for (const char* c = model.CodeText; *c; ++c) {
        // Spaces and tabs are dropped, so "7E00 10FF" is decoded and stored as "7E0010FF".
        if (*c != ' ' && *c != '\t') code += *c;
    }
    uint32_t address;
    uint8_t value;
    if (!DecodeCheatCode(code.c_str(), address, value)) {
        model.Message = "\"" + code + "\" is not a Game Genie, Pro Action Replay or 7E0010:FF code";
        return false;
    }
    // The book is checked against CHEAT_CAPACITY, the size of the core's list; the cartridge's own
    // entries can still leave some book cheats unapplied.
    if (CheatBook.size() >= static_cast<size_t>(CHEAT_CAPACITY)) {
        model.Message = "The cheat list is full";
        return false;
    }
    CheatBook.push_back({code, Trim(model.NameText), true});
    model.CodeText[0] = 0;
    model.NameText[0] = 0;
    Commit(model, "Added " + code);
    return true;
}

void SetCheatEnabled(CheatDialogModel& model, size_t index, bool enabled)
{
    if (index >= CheatBook.size()) return;
    CheatBook[index].Enabled = enabled;
    Commit(model, (enabled ? "On: " : "Off: ") + CheatBook[index].Code);
}

void RenameCheat(CheatDialogModel& model, size_t index, const std::string& name)
{
    // An unchanged name writes nothing and leaves Message as it was.
    if (index >= CheatBook.size() || CheatBook[index].Name == name) return;
    CheatBook[index].Name = name;
    model.Message = StoreCheatBook() ? "" : "The cheat file could not be written";
}

void RemoveCheat(CheatDialogModel& model, size_t index)
{
    if (index >= CheatBook.size()) return;
    // The code is copied before the erase because the entry's string goes with it.
    const std::string code = CheatBook[index].Code;
    CheatBook.erase(CheatBook.begin() + static_cast<std::ptrdiff_t>(index));
    Commit(model, "Removed " + code);
}
