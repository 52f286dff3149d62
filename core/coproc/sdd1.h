// The S-DD1's bank windows and decompression request log.
#pragma once

void KorSdd1Reset();
// Frees the decompression buffers and nulls their pointers.
void KorSdd1ClearPointers();
