// Placeholder loader: no image can be loaded yet.
#include "core/memory/cartridge.h"

std::string CartridgeInfoLine;

int KorLoadCartridge(const char*) { return 0; }
int KorSetupCartridge(MemoryMapRecord&, int) { return 0; }
void KorRetryGd24Order() {}
