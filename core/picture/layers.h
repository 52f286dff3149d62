// Background layers BG1-BG4 of modes 0-6: walk the tile map with the scroll captured per line, cut
// each line into the layer's visible spans and hand whole or partial tile rows to the plotters.
#pragma once
#include <cstdint>

// Draws one background for DrawContext.FirstLine..LastLine into the pass's target with the
// installed plotters; tiles without and with their priority bit use depthLow and depthHigh.
void KorDrawLayer(int mode, int layer, uint8_t depthLow, uint8_t depthHigh);
// The variants KorDrawLayer chooses between.
void KorDrawLayerPlain(int layer, uint8_t depthLow, uint8_t depthHigh);
void KorDrawLayerOffset(int mode, int layer, uint8_t depthLow, uint8_t depthHigh);
void KorDrawLayerMosaic(int layer, uint8_t depthLow, uint8_t depthHigh);
