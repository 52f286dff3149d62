// The SPC7110 decompressor. Each decoded bit comes from a binary arithmetic coder: the interval
// [0, Range] is split by the probability of the less probable bit (one of 53 evolution states per
// context); a value above the split is the less probable bit, after which the state falls back
// and the context's more probable bit may flip; the interval is then doubled until its top is
// above 126, shifting in input bits. Mode 0 decodes nibbles through a 15-context binary tree and
// XORs each with the nibble two bytes back. Modes 1 and 2 decode the rank of a pixel in a
// move-to-front list of colours, ordered by the pixels to the left (a), above (b) and above-left
// (c), with contexts from how those three compare; rows come out as bit planes.
// Where the published description leaves a detail open or misprints it, the choice is checked
// against its 64-byte example in all three modes: after a less probable bit the value drops by
// the split point plus one.
#include "core/coproc/spc7110_decoder.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr int EVOLUTION_STATES = 53;

// Probability of the less probable bit (out of 256) and the next state after each kind of bit.
constexpr uint8_t EVOLUTION_PROBABILITY[EVOLUTION_STATES] = {
    90, 37, 17, 8,  3,  1,  90, 63, 44, 32, 23, 17, 12, 9,  7,  5, 4, 3, 2, //
    90, 72, 58, 46, 38, 31, 25, 21, 17, 14, 11, 9,  8,  7,  5,  4, 4, 3, 2, //
    2,  88, 77, 67, 59, 52, 46, 41, 37, 86, 79, 71, 65, 60, 55,
};
constexpr uint8_t EVOLUTION_NEXT_LPS[EVOLUTION_STATES] = {
    1,  6,  8,  10, 12, 15, 7,  19, 21, 22, 23, 25, 26, 28, 29, 31, 32, 34, 35, //
    20, 39, 40, 42, 44, 45, 46, 25, 26, 26, 27, 28, 29, 30, 31, 33, 33, 34, 35, //
    36, 39, 47, 48, 49, 50, 51, 44, 45, 47, 47, 48, 49, 50, 51,
};
constexpr uint8_t EVOLUTION_NEXT_MPS[EVOLUTION_STATES] = {
    1,  2,  3,  4,  5,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 5,  //
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, //
    5,  40, 41, 42, 43, 44, 45, 46, 24, 48, 49, 50, 51, 52, 43,
};
// Mode 2's fourth context from the third one (entries 0-2 are never used).
constexpr uint8_t MODE2_FOURTH_CONTEXT[15] = {0, 0, 0, 15, 17, 19, 21, 23, 25, 25, 25, 25, 25, 27, 29};

uint8_t TakeByte(Spc7110DecoderState& s, Spc7110ByteReader read)
{
    const uint8_t byte = read(s.SourceOffset);
    s.SourceOffset = (s.SourceOffset + 1) & 0xFFFFFF;
    return byte;
}

// Appends one bit of context `context` to `decoded`.
int DecodeBit(Spc7110DecoderState& s, int context, int decoded, Spc7110ByteReader read)
{
    decoded = (decoded << 1) ^ s.ContextInvert[context];
    const uint8_t state = s.ContextIndex[context];
    const uint8_t probability = EVOLUTION_PROBABILITY[state];
    int range = s.Range - probability;
    if ((s.CodeValue >> 8) > range) {
        s.CodeValue = static_cast<uint16_t>(s.CodeValue - ((range + 1) << 8));
        range = probability - 1;
        if (range > 79) s.ContextInvert[context] ^= 1;
        decoded ^= 1;
        s.ContextIndex[context] = EVOLUTION_NEXT_LPS[state];
    } else if (range <= 126) {
        s.ContextIndex[context] = EVOLUTION_NEXT_MPS[state];
    }
    while (range <= 126) {
        if (s.InputBitsLeft == 0) {
            s.CodeValue = static_cast<uint16_t>(s.CodeValue | TakeByte(s, read));
            s.InputBitsLeft = 8;
        }
        range = range * 2 + 1;
        s.CodeValue = static_cast<uint16_t>(s.CodeValue << 1);
        s.InputBitsLeft--;
    }
    s.Range = static_cast<uint8_t>(range);
    return decoded;
}

// How the left, upper and upper-left pixels compare.
int NeighbourContext(int a, int b, int c)
{
    if (a == b && b == c) return 0;
    if (a == b) return 1;
    if (b == c) return 2;
    if (a == c) return 3;
    return 4;
}

void MoveToFront(uint8_t* list, uint8_t value)
{
    uint8_t carried = value;
    for (int m = 0; m < 16; m++) {
        const uint8_t here = list[m];
        list[m] = carried;
        carried = here;
        if (carried == value) return;
    }
}

// The decoded rank picks a colour from the list reordered by c, b, a (a first); the list itself
// keeps every left pixel moved to its front.
void AppendPixel(Spc7110DecoderState& s, int a, int b, int bitsPerPixel, int rank)
{
    MoveToFront(s.PixelOrder, static_cast<uint8_t>(a));
    uint8_t order[16];
    std::memcpy(order, s.PixelOrder, sizeof order);
    const int colours = 1 << bitsPerPixel;
    for (const int x : {static_cast<int>(s.UpperLeftPixel), b, a}) {
        uint8_t carried = static_cast<uint8_t>(x);
        for (int m = 0; m < colours; m++) {
            const uint8_t here = order[m];
            order[m] = carried;
            carried = here;
            if (carried == x) break;
        }
    }
    s.OutputHistory = (s.OutputHistory << bitsPerPixel) + order[rank & (colours - 1)];
    s.UpperLeftPixel = static_cast<uint8_t>(b);
}

uint8_t NextMode0(Spc7110DecoderState& s, Spc7110ByteReader read)
{
    for (int base : {0, 15}) {
        int decoded = DecodeBit(s, base, 0, read);
        decoded = DecodeBit(s, base + 1 + decoded, decoded, read);
        decoded = DecodeBit(s, base + 3 + decoded, decoded, read);
        decoded = DecodeBit(s, base + 7 + decoded, decoded, read);
        // Each nibble is stored XORed with the one two bytes before it.
        s.OutputHistory = (s.OutputHistory << 4) ^ (((s.OutputHistory >> 12) ^ decoded) & 0xF);
    }
    return static_cast<uint8_t>(s.OutputHistory);
}

// Bit `firstBit` and every `stride`-th bit below it, eight of them, as one byte (first = bit 7).
uint8_t GatherPlane(uint32_t pixels, int firstBit, int stride)
{
    uint8_t plane = 0;
    for (int i = 0; i < 8; i++)
        plane = static_cast<uint8_t>(plane << 1 | ((pixels >> (firstBit - stride * i)) & 1));
    return plane;
}

uint8_t NextMode1(Spc7110DecoderState& s, Spc7110ByteReader read)
{
    if (s.ByteIndex & 1) return s.PendingPlane1;
    for (int pixel = 0; pixel < 8; pixel++) {
        // As published and checked against its example: the pixel two to the left stands for a.
        const int a = (s.OutputHistory >> 2) & 3;
        const int b = (s.OutputHistory >> 14) & 3;
        const int context = NeighbourContext(a, b, s.UpperLeftPixel);
        int decoded = DecodeBit(s, context, 0, read);
        decoded = DecodeBit(s, context * 2 + 5 + decoded, decoded, read);
        AppendPixel(s, a, b, 2, decoded);
    }
    s.PendingPlane1 = GatherPlane(s.OutputHistory, 14, 2);
    return GatherPlane(s.OutputHistory, 15, 2);
}

uint8_t NextMode2(Spc7110DecoderState& s, Spc7110ByteReader read)
{
    const uint32_t index = s.ByteIndex;
    if (index & 0x10) return s.PlaneBuffer[index & 0xF];
    if (index & 1) return s.PendingPlane1;
    for (int pixel = 0; pixel < 8; pixel++) {
        const int a = s.OutputHistory & 0xF;
        const int b = (s.OutputHistory >> 28) & 0xF;
        int decoded = DecodeBit(s, 0, 0, read);
        int context = decoded + 1;
        decoded = DecodeBit(s, context, decoded, read);
        context = context == 2 ? decoded + 11 : NeighbourContext(a, b, s.UpperLeftPixel) + 3 + decoded * 5;
        decoded = DecodeBit(s, context, decoded, read);
        context = MODE2_FOURTH_CONTEXT[context] + (decoded & 1);
        decoded = DecodeBit(s, context, decoded, read);
        AppendPixel(s, a, b, 4, decoded);
    }
    s.PlaneBuffer[index & 0xF] = GatherPlane(s.OutputHistory, 29, 4);
    s.PlaneBuffer[(index & 0xF) + 1] = GatherPlane(s.OutputHistory, 28, 4);
    s.PendingPlane1 = GatherPlane(s.OutputHistory, 30, 4);
    return GatherPlane(s.OutputHistory, 31, 4);
}

} // namespace

void KorSpc7110DecoderStart(Spc7110DecoderState& s, uint8_t mode, uint32_t source, Spc7110ByteReader read)
{
    std::memset(&s, 0, sizeof s);
    s.Mode = mode > 2 ? 2 : mode;
    s.SourceOffset = source & 0xFFFFFF;
    s.Range = 255;
    s.CodeValue = static_cast<uint16_t>(TakeByte(s, read) << 8);
    for (int i = 0; i < 16; i++)
        s.PixelOrder[i] = static_cast<uint8_t>(i);
    s.Active = 1;
}

uint8_t KorSpc7110DecoderNextByte(Spc7110DecoderState& s, Spc7110ByteReader read)
{
    uint8_t byte = 0;
    switch (s.Mode) {
    case 0: byte = NextMode0(s, read); break;
    case 1: byte = NextMode1(s, read); break;
    default: byte = NextMode2(s, read); break;
    }
    s.ByteIndex++;
    return byte;
}

void KorSpc7110DecoderCheckLoaded(Spc7110DecoderState& s)
{
    if (s.Mode > 2) s.Mode = 2;
    s.SourceOffset &= 0xFFFFFF;
    if (s.InputBitsLeft > 8) s.InputBitsLeft = 0;
    if (s.Range < 127) s.Range = 255;
    for (uint8_t& state : s.ContextIndex)
        if (state >= EVOLUTION_STATES) state = 0;
    for (uint8_t& invert : s.ContextInvert)
        invert &= 1;
    s.UpperLeftPixel &= 0xF;
    // The move-to-front list must hold each colour once, or a search could run past it.
    bool seen[16] = {};
    bool valid = true;
    for (uint8_t& colour : s.PixelOrder) {
        colour &= 0xF;
        valid = valid && !seen[colour];
        seen[colour] = true;
    }
    if (!valid)
        for (int i = 0; i < 16; i++)
            s.PixelOrder[i] = static_cast<uint8_t>(i);
}
