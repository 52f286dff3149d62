// The SPC7110's decompressor: a binary arithmetic decoder with 32 adaptive contexts, in three modes
// (0: bytes as two nibbles, 1: 2-bit pixels of a 2-plane tile row, 2: 4-bit pixels of a 4-plane
// tile row). It streams: one call gives the next output byte.
#pragma once
#include <cstdint>

constexpr int SPC7110_CONTEXT_COUNT = 32;

// Everything the decompressor keeps between two output bytes (frozen mid-stream).
struct Spc7110DecoderState {
    uint32_t SourceOffset;  // data ROM offset of the next compressed byte
    uint32_t OutputHistory; // the last nibbles (mode 0) or pixels (modes 1, 2), newest lowest
    uint32_t ByteIndex;     // output bytes given since the start
    uint16_t CodeValue;     // the coder's value: high byte compared with Range, next input below
    uint8_t Range;          // top of the coder's interval (127 < Range <= 255 between bits)
    uint8_t InputBitsLeft;  // bits of the low byte of CodeValue not yet shifted up
    uint8_t Mode;           // 0, 1 or 2
    uint8_t UpperLeftPixel; // the pixel above the previous one (c)
    uint8_t PendingPlane1;  // a decoded row's second plane, given as the next byte
    uint8_t Active;         // 1 from the start until the stream is dropped
    uint8_t PixelOrder[16];
    uint8_t ContextIndex[SPC7110_CONTEXT_COUNT];
    uint8_t ContextInvert[SPC7110_CONTEXT_COUNT];
    uint8_t PlaneBuffer[16]; // mode 2: planes 2 and 3 of eight rows, given after planes 0 and 1
};

// Reads one compressed byte at a data ROM offset.
using Spc7110ByteReader = uint8_t (*)(uint32_t offset);

// Starts a stream of `mode` (0-2; 3 is taken as 2) at data ROM offset `source`.
void KorSpc7110DecoderStart(Spc7110DecoderState& state, uint8_t mode, uint32_t source,
                            Spc7110ByteReader read);
// The next decompressed byte.
uint8_t KorSpc7110DecoderNextByte(Spc7110DecoderState& state, Spc7110ByteReader read);
// After a freeze file was loaded: values that index tables are brought into range.
void KorSpc7110DecoderCheckLoaded(Spc7110DecoderState& state);
