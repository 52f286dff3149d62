// The shell's side of the cartridge chips' files: coprocessor programs found beside the cartridge
// or in the firmware folder, and the MSU-1's files beside the cartridge, opened for the core.
#pragma once
#include <string>

// $XDG_DATA_HOME/wrenplayer/firmware (default ~/.local/share/wrenplayer/firmware).
std::string FirmwareFolder();
// Points the core's CartMedia hooks at the files.
void InstallCartMediaFiles();
