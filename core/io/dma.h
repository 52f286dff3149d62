// General-purpose DMA and H-blank DMA over the eight channels.
#pragma once
#include <cstdint>

void KorBeginHdmaFrame();
// Runs one line of HDMA for the channels in `activeMask`; returns the channels still active.
uint8_t KorRunHdmaLine(uint8_t activeMask);
void KorClearDmaChannels();

// Channels with HDMA running this frame.
extern uint8_t HdmaActiveMask;
