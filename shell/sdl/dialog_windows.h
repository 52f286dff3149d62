// The six modal dialogs drawn as Dear ImGui popups over the models of shell/dialog_models.h.
#pragma once

void DialogWindowsInit();
// Opens the dialog of a menu command (ShellPlatform.OpenOptionsDialog).
void OpenDialogWindow(int command);
// Draws the open dialog inside an ImGui frame; OK and Cancel close it through CloseDialog.
void DrawDialogWindows();
// A key went down while a dialog is open (the Buttons dialog's capture takes it).
void DialogKeyDown(int keyCode);
