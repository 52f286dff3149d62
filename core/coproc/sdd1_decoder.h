// The S-DD1's decompressor: a bit-plane coder with 32 adaptive contexts whose bits come from runs of
// Golomb-like code words. It streams: one call gives the next output byte.
#pragma once
#include <cstdint>

constexpr int SDD1_CONTEXT_COUNT = 32;
constexpr int SDD1_PLANE_SLOTS = 8;

// Everything the decompressor keeps between two output bytes (frozen with a transfer in progress).
struct Sdd1DecoderState {
    uint32_t SourceAddress; // 24-bit address of the next compressed byte
    uint16_t InputBits;     // the bit window; the next bit to take sits at bit 14
    int32_t ValidBits;      // shifts left before the low byte of InputBits needs the next byte
    uint16_t HighContextBits, LowContextBits;
    uint8_t PlaneCount;                     // 2, 4 or 8 bit planes; 0 = eight planes packed into each byte
    uint8_t Plane;                          // plane of the next byte (planes are decoded in pairs)
    uint8_t Row;                            // row of the 8-row tile being decoded
    uint8_t PackedByte;                     // the byte being assembled when PlaneCount is 0
    uint16_t RunCounters[SDD1_PLANE_SLOTS]; // per code size; bit 7 set: the run ends without a flip
    uint16_t PreviousBits[SDD1_PLANE_SLOTS];
    uint8_t ContextStates[SDD1_CONTEXT_COUNT];
    uint8_t ContextMps[SDD1_CONTEXT_COUNT]; // the more probable bit of each context
    uint8_t Active;                         // 1 from the header read until the transfer ends
};

// Reads one compressed byte at a 24-bit address (the cartridge's ROM as the chip sees it).
using Sdd1ByteReader = uint8_t (*)(uint32_t address);

// Reads the header byte at `address` and the first data byte, and clears the model.
void KorSdd1DecoderStart(Sdd1DecoderState& state, uint32_t address, Sdd1ByteReader read);
// The next decompressed byte.
uint8_t KorSdd1DecoderNextByte(Sdd1DecoderState& state, Sdd1ByteReader read);
// After a freeze file was loaded: values that index tables are brought into range.
void KorSdd1DecoderCheckLoaded(Sdd1DecoderState& state);
