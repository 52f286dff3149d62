// The S-DD1 decompressor. The stream starts with a header byte: bits 7-6 choose the bit-plane
// layout (2, 8, 4 planes, or 8 planes packed into each byte), bits 5-4 which earlier bits of a
// plane form the context; its low 4 bits are already data. Each context has a probability state
// (33 states) and a more probable bit; a state names a code size, and a code word of that size
// gives a run of more-probable bits, ended either by a less-probable bit (the state falls back and
// may flip the context's more-probable bit) or by the run's full length (the state moves on).
// Bits of planes 2n and 2n+1 are decoded in turn for 8 pixels: the first byte of a pair is the even
// plane's row, the next the odd plane's, as the console's tile format lays out bit planes.
// Simplification: the compressed bytes are read through the CPU's view of ROM, the address
// carrying into the next bank at the end of a bank.
#include "core/coproc/sdd1_decoder.h"

#include <cstring>

namespace {

constexpr int STATE_COUNT = 33;

// Code size of each probability state, and the state after a full run or a flipped bit.
constexpr uint8_t CODE_SIZE[STATE_COUNT] = {
    0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, //
    4, 4, 5, 5, 6, 6, 7, 7, 0, 1, 2, 3, 4, 5, 6, 7,
};
constexpr uint8_t NEXT_AFTER_MPS[STATE_COUNT] = {
    25, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, //
    18, 19, 20, 21, 22, 23, 24, 24, 26, 27, 28, 29, 30, 31, 32, 24,
};
constexpr uint8_t NEXT_AFTER_LPS[STATE_COUNT] = {
    25, 1,  1,  2,  3,  4,  5,  6,  7, 8, 9, 10, 11, 12, 13, 14, 15, //
    16, 17, 18, 19, 20, 21, 22, 23, 1, 2, 4, 8,  12, 16, 18, 22,
};

// Run lengths of the code words: the index holds the word's bits (most significant first) padded
// with ones to 7 bits; the value counts the more-probable bits plus the closing flipped bit.
constexpr uint8_t RUN_LENGTH[128] = {
    128, 64, 96, 32, 112, 48, 80, 16, 120, 56, 88, 24, 104, 40, 72, 8, //
    124, 60, 92, 28, 108, 44, 76, 12, 116, 52, 84, 20, 100, 36, 68, 4, //
    126, 62, 94, 30, 110, 46, 78, 14, 118, 54, 86, 22, 102, 38, 70, 6, //
    122, 58, 90, 26, 106, 42, 74, 10, 114, 50, 82, 18, 98,  34, 66, 2, //
    127, 63, 95, 31, 111, 47, 79, 15, 119, 55, 87, 23, 103, 39, 71, 7, //
    123, 59, 91, 27, 107, 43, 75, 11, 115, 51, 83, 19, 99,  35, 67, 3, //
    125, 61, 93, 29, 109, 45, 77, 13, 117, 53, 85, 21, 101, 37, 69, 5, //
    121, 57, 89, 25, 105, 41, 73, 9,  113, 49, 81, 17, 97,  33, 65, 1,
};

// Bit 7 of a run counter marks a run that ends without a flipped bit.
constexpr uint16_t FULL_RUN = 0x80;

uint16_t NextByteInto(Sdd1DecoderState& s, Sdd1ByteReader read)
{
    const uint8_t byte = read(s.SourceAddress);
    s.SourceAddress = (s.SourceAddress + 1) & 0xFFFFFF;
    return byte;
}

uint16_t ReadCodeWord(Sdd1DecoderState& s, int codeSize, Sdd1ByteReader read)
{
    if (s.ValidBits == 0) {
        s.InputBits = static_cast<uint16_t>(s.InputBits | NextByteInto(s, read));
        s.ValidBits = 8;
    }
    s.InputBits = static_cast<uint16_t>(s.InputBits << 1);
    s.ValidBits--;
    if (!(s.InputBits & 0x8000)) return static_cast<uint16_t>(FULL_RUN + (1 << codeSize));
    const int index = ((s.InputBits >> 8) & 0x7F) | (0x7F >> codeSize);
    s.InputBits = static_cast<uint16_t>(s.InputBits << codeSize);
    s.ValidBits -= codeSize;
    if (s.ValidBits < 0) {
        s.InputBits = static_cast<uint16_t>(s.InputBits | (NextByteInto(s, read) << -s.ValidBits));
        s.ValidBits += 8;
    }
    return RUN_LENGTH[index];
}

int ProbableBit(Sdd1DecoderState& s, int context, Sdd1ByteReader read)
{
    const uint8_t state = s.ContextStates[context];
    const int codeSize = CODE_SIZE[state];
    uint16_t& counter = s.RunCounters[codeSize];
    if ((counter & 0x7F) == 0) counter = ReadCodeWord(s, codeSize, read);
    int bit = s.ContextMps[context];
    counter--;
    if (counter == 0) {
        s.ContextStates[context] = NEXT_AFTER_LPS[state];
        bit ^= 1;
        if (state < 2) s.ContextMps[context] = static_cast<uint8_t>(bit);
    } else if (counter == FULL_RUN) {
        s.ContextStates[context] = NEXT_AFTER_MPS[state];
    }
    return bit;
}

void DecodeBit(Sdd1DecoderState& s, int plane, Sdd1ByteReader read)
{
    const uint16_t previous = s.PreviousBits[plane];
    const int context =
        ((plane & 1) << 4) | ((previous & s.HighContextBits) >> 5) | (previous & s.LowContextBits);
    const int bit = ProbableBit(s, context, read);
    s.PreviousBits[plane] = static_cast<uint16_t>((previous << 1) + bit);
    if (s.PlaneCount == 0) s.PackedByte = static_cast<uint8_t>((s.PackedByte >> 1) | (bit << 7));
}

} // namespace

void KorSdd1DecoderStart(Sdd1DecoderState& s, uint32_t address, Sdd1ByteReader read)
{
    std::memset(&s, 0, sizeof s);
    s.SourceAddress = address & 0xFFFFFF;
    const uint8_t header = static_cast<uint8_t>(NextByteInto(s, read));
    static constexpr uint8_t PLANES[4] = {2, 8, 4, 0};
    static constexpr uint16_t HIGH_BITS[4] = {0x1C0, 0x180, 0x0C0, 0x180};
    static constexpr uint16_t LOW_BITS[4] = {0x001, 0x001, 0x001, 0x003};
    s.PlaneCount = PLANES[header >> 6];
    s.HighContextBits = HIGH_BITS[(header >> 4) & 3];
    s.LowContextBits = LOW_BITS[(header >> 4) & 3];
    // The header's low 4 bits start the data: they land at bits 14-11, the next byte below them.
    s.InputBits = static_cast<uint16_t>((header << 11) | (NextByteInto(s, read) << 3));
    s.ValidBits = 5;
    s.Active = 1;
}

uint8_t KorSdd1DecoderNextByte(Sdd1DecoderState& s, Sdd1ByteReader read)
{
    if (s.PlaneCount == 0) {
        for (int plane = 0; plane < 8; plane++)
            DecodeBit(s, plane, read);
        return s.PackedByte;
    }
    if ((s.Plane & 1) == 0) {
        for (int i = 0; i < 8; i++) {
            DecodeBit(s, s.Plane, read);
            DecodeBit(s, s.Plane + 1, read);
        }
        return static_cast<uint8_t>(s.PreviousBits[s.Plane++]);
    }
    const auto byte = static_cast<uint8_t>(s.PreviousBits[s.Plane--]);
    if (++s.Row == 8) {
        s.Row = 0;
        s.Plane = static_cast<uint8_t>((s.Plane + 2) & (s.PlaneCount - 1));
    }
    return byte;
}

void KorSdd1DecoderCheckLoaded(Sdd1DecoderState& s)
{
    if (s.PlaneCount != 2 && s.PlaneCount != 4 && s.PlaneCount != 8) s.PlaneCount = 0;
    s.Plane &= 7;
    if (s.PlaneCount != 0) s.Plane &= s.PlaneCount - 1;
    s.Row &= 7;
    s.SourceAddress &= 0xFFFFFF;
    s.HighContextBits &= 0x1C0;
    s.LowContextBits &= 0x003;
    if (s.ValidBits < 0 || s.ValidBits > 8) s.ValidBits = 0;
    for (uint8_t& state : s.ContextStates)
        if (state >= STATE_COUNT) state = 0;
    for (uint8_t& mps : s.ContextMps)
        mps &= 1;
    for (uint16_t& counter : s.RunCounters)
        counter &= 0x1FF;
}
