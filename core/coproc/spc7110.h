// The SPC7110: data ROM windows, direct data ROM reads, a decompressor and a multiply/divide unit
// behind $4800-$4842 (its registers live in the register shadow).
#pragma once
#include <cstdint>

#include "core/coproc/spc7110_decoder.h"

constexpr uint32_t SPC7110_PROGRAM_ROM_BYTES = 0x100000;

// What the chip keeps outside its registers.
struct Spc7110StateRecord {
    Spc7110DecoderState Decoder;
    // Bit 0: $4814 written, bit 1: $4815 written, since the last offset action.
    uint8_t OffsetWrittenMask;
};

extern Spc7110StateRecord Spc7110State;

// Registers to their power-on values, the data ROM windows mapped, the stream dropped.
void KorSpc7110Reset();
// After a freeze file was loaded: the windows and SRAM follow the restored registers.
void KorSpc7110Restore();
// $4800-$484F reads and writes.
uint8_t KorSpc7110Read(uint16_t address);
void KorSpc7110Write(uint8_t value, uint16_t address);
// A DMA reading the chip's ports ($4800 or $4810/$481A, as a game streams bytes): the bytes read in
// transfer order.
const uint8_t* KorSpc7110DmaSource(uint16_t address, uint32_t byteCount, int32_t step);
// A byte of the data ROM (the image after the first megabyte), wrapping inside it.
uint8_t KorSpc7110DataRomByte(uint32_t offset);
// Maps data ROM megabyte `value` into banks $D0 + 16 x window .. (window 0-2; $4831-$4833), and
// their mirrors in $50-$7D.
void KorSpc7110MapDataWindow(int window, uint8_t value);
