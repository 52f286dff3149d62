// Placeholder cheats: no list is read and nothing is written.
#include "core/persist/cheats.h"

int ReadCheatFile(const char*) { return 0; }
void WriteAllCheats() {}
void WriteCheat(int) {}
