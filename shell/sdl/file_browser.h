// The file dialogs as an ImGui window: "Open ROM", "Load State" and "Save State" with their filters.
// They start in the folder of the last cartridge, else the working directory; a typed name is used
// exactly as typed (relative names in the folder shown).
#pragma once
#include <string>

#include "shell/shell_hooks.h"

void OpenFileBrowser(FileDialogKind kind);
bool FileBrowserOpen();
// Draws the dialog inside an ImGui frame. When the user confirms or cancels, the dialog closes and
// `onChosen` receives the kind and the path ("" when cancelled).
void DrawFileBrowser(void (*onChosen)(FileDialogKind kind, const std::string& path));
