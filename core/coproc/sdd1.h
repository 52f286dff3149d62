// The S-DD1's bank windows and decompression request log.
#pragma once
#include <cstdint>

void KorSdd1Reset();
// Frees the decompression buffers and nulls their pointers.
void KorSdd1ClearPointers();
// The decompression request log in the cartridge's ".dat" side file.
void KorSdd1SaveLog();
void KorSdd1LoadLog();
// Maps the 1 MB ROM window `value` (0-7) into banks $C0 + 16 x quarter .. $CF + 16 x quarter
// (the $4804-$4807 writes).
void KorSdd1MapWindow(int quarter, uint8_t value);
// A general DMA from a fixed source while $4801 asks for decompression: records the request and
// returns the decompressed bytes in transfer order, or nullptr when the ROM bytes are moved as they
// are.
const uint8_t* KorSdd1DmaSource(uint8_t bank, uint16_t address, uint32_t byteCount, uint32_t decrement);
