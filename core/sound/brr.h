// BRR sample decoding: 9-byte blocks in sound RAM that expand to 16 signed 16-bit samples.
#pragma once
#include <cstdint>

#include "core/sound/dsp.h"

// Decodes the block at BlockAddr into Block, updates History and moves BlockAddr to the next block.
void KorDecodeBlock(Voice& v);
// Start and loop address of sample `source` in the directory at DIR x 256.
int32_t KorSampleStart(int source);
int32_t KorSampleLoop(int source);
