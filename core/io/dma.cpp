// Placeholder DMA: no channel runs.
#include "core/io/dma.h"

uint8_t HdmaActiveMask;

void KorBeginHdmaFrame() {}
uint8_t KorRunHdmaLine(uint8_t) { return 0; }
void KorClearDmaChannels() { HdmaActiveMask = 0; }
