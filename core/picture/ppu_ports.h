// Shared by the picture register files: the reads of the data ports and the flush rule.
#pragma once
#include <cstdint>

#include "core/picture/render_state.h"
#include "core/picture/renderer.h"

// Lines the CPU has passed are drawn with the state they saw before a register they read changes.
inline void KorFlushIfPending()
{
    if (Render.LinesDone != Render.LineReached) KorFlushScanlines();
}

// $2139 / $213A, $2138, $213B.
uint8_t KorReadVram(bool highByte);
uint8_t KorReadOam();
uint8_t KorReadCgram();
// Address remapping of the VRAM port ($2115 bits 2-3) applied to a word address.
uint16_t KorRemapVramAddress(uint16_t wordAddress);
// Bytes to the VRAM data port in a row, starting at the low ($2118, firstOddByte 0) or high byte;
// `alternate` takes low and high bytes in turn, else every byte goes to the same one.
void KorWriteVramRun(const uint8_t* bytes, uint32_t count, uint32_t firstOddByte, bool alternate);
// The output colours of one palette entry from its 15-bit value.
void KorRecomputeColour(int index);

// Writes of $2100-$2133 (the registers the renderer reads, the ports and the latches).
void KorWritePictureRegister(uint8_t value, uint16_t address);
