// The Cheat dialog's model: the game's cheats as a list to switch on and off, rename and remove,
// and two edits to add one. Every change is applied to the running game and stored at once.
#pragma once
#include <cstddef>
#include <string>

constexpr int CHEAT_CODE_EDIT_BYTES = 24;
constexpr int CHEAT_NAME_EDIT_BYTES = 48;

struct CheatDialogModel {
    char CodeText[CHEAT_CODE_EDIT_BYTES];
    char NameText[CHEAT_NAME_EDIT_BYTES];
    std::string Message; // the outcome of the last step, shown under the edits
};
extern CheatDialogModel CheatDialog;

void OpenCheatDialog();
// Adds the typed code with the typed name (switched on); the edits empty on success. False with the
// reason in Message for a code of no known form or a full list.
bool AddTypedCheat(CheatDialogModel& model);
void SetCheatEnabled(CheatDialogModel& model, size_t index, bool enabled);
void RenameCheat(CheatDialogModel& model, size_t index, const std::string& name);
void RemoveCheat(CheatDialogModel& model, size_t index);
