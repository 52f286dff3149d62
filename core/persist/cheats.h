// Cheat codes read from the cartridge's ".cht" file and written into memory after a load.
#pragma once

// Reads the cheat list; 1 when the file was read, 0 when it could not be opened.
int ReadCheatFile(const char* path);
// Writes every enabled cheat into memory once when cheats are switched on.
void WriteAllCheats();
// Writes one entry of the list.
void WriteCheat(int index);
