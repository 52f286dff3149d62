// Placeholder: no position can be saved or loaded yet.
#include "core/persist/freeze.h"

int KorSavePosition(const char*) { return 0; }
int KorLoadPosition(const char*) { return 0; }
