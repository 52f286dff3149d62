// BRR decoding of the sound DSP.
//
// Hardware: a block is a header byte (shift in bits 4-7, filter in bits 2-3, loop flag in bit 1,
// end flag in bit 0) and 8 bytes of 4-bit values, high nibble first. Each value is shifted left and
// added to a prediction from the two previous samples (filters 0-3). A 256-entry directory at
// DIR x 256 gives each sample's start and loop address.
// Simplifications: no clamping to 16 bits: samples are stored as their low 16 bits, and the newest
// filter input keeps its untruncated value as the filter arithmetic computed it (wrapping at 32 bits).
// A block that no longer fits below $10000 decodes as silence and ends the sample.
//
// Sound RAM is small, so instruments loop over a few blocks for as long as a note sounds. Decoded
// blocks are kept by address and filter history: a block whose nine bytes and incoming history
// are those of a kept one takes its samples from there instead of running the filter again.
#include "core/sound/brr.h"

#include <cstring>

#include "core/sound/apu.h"

namespace {

constexpr int32_t LAST_WHOLE_BLOCK = 0xFFF6;

// The prediction of filter 1-3 is Newer(P0) + Older(P1). The two parts are summed apart, so that
// the older one (known a sample ahead) stays off the chain from one sample to the next.
template <int Filter> inline uint32_t Newer(int32_t p0)
{
    const uint32_t twice = 2u * static_cast<uint32_t>(p0 & ~3);
    if constexpr (Filter == 1) {
        const int32_t q = static_cast<int16_t>(p0);
        return static_cast<uint32_t>(q - (q >> 4)); // 15/16 P0
    } else if constexpr (Filter == 2) {
        // 61/32 P0
        return twice - (static_cast<uint32_t>(p0 >> 5) + static_cast<uint32_t>(p0 >> 4));
    } else {
        // 115/64 P0
        return (twice - static_cast<uint32_t>(static_cast<int16_t>(p0) >> 6)) -
               (static_cast<uint32_t>(p0 >> 3) + static_cast<uint32_t>(p0 >> 4));
    }
}

template <int Filter> inline uint32_t Older(int32_t p1)
{
    if constexpr (Filter == 1) {
        return 0;
    } else if constexpr (Filter == 2) {
        return static_cast<uint32_t>(p1 >> 4) - static_cast<uint32_t>(p1); // -15/16 P1
    } else {
        // -13/16 P1
        return static_cast<uint32_t>(p1 >> 3) + static_cast<uint32_t>(p1 >> 4) - static_cast<uint32_t>(p1);
    }
}

// The sixteen signed nibbles of a block, high one of each byte first, shifted into place.
void Expand(const uint8_t* data, int shift, uint32_t values[16])
{
    for (int i = 0; i < 8; i++) {
        const uint32_t byte = data[i];
        values[2 * i] = static_cast<uint32_t>(static_cast<int32_t>(byte << 24) >> 28) << shift;
        values[2 * i + 1] = static_cast<uint32_t>(static_cast<int32_t>(byte << 28) >> 28) << shift;
    }
}

// The samples go to the voice and to the kept copy. Filter 0 takes the values as they are; the
// history keeps them truncated to 16 bits.
void DecodePlain(Voice& v, const uint32_t values[16], int16_t* kept)
{
    for (int i = 0; i < 16; i++)
        v.Block[i] = kept[i] = static_cast<int16_t>(values[i]);
    v.History[0] = static_cast<int16_t>(values[15]);
    v.History[1] = static_cast<int16_t>(values[14]);
}

template <int Filter> void DecodeFiltered(Voice& v, const uint32_t values[16], int16_t* kept)
{
    int32_t p0 = v.History[0];
    int32_t p1 = static_cast<int16_t>(v.History[1]);
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++) {
        // The filters add and subtract in 32 bits and wrap like the original arithmetic does.
        const int32_t s = static_cast<int32_t>((values[i] + Older<Filter>(p1)) + Newer<Filter>(p0));
        v.Block[i] = kept[i] = static_cast<int16_t>(s);
        p1 = static_cast<int16_t>(p0);
        p0 = s;
    }
    v.History[0] = p0;
    v.History[1] = p1;
}

// One decoded block. The zeroed table is already right: nine zero bytes at $0000 with a zero
// history decode to silence and leave the history zero.
struct DecodedBlock {
    int32_t Addr;
    int32_t HistoryIn[2];
    int32_t HistoryOut[2];
    int16_t Samples[16];
    uint8_t Bytes[9];
};

constexpr int DECODED_BLOCKS = 256;
DecodedBlock DecodedBlocks[DECODED_BLOCKS];

// By address and newest history value, so that voices playing one sample from different
// histories keep apart.
DecodedBlock& KeptBlock(int32_t addr, int32_t history)
{
    const uint32_t key =
        static_cast<uint32_t>(addr) * 0x9E3779B1u ^ static_cast<uint32_t>(history) * 0x85EBCA77u;
    return DecodedBlocks[key >> 24];
}

int32_t DirectoryWord(int source, int offset)
{
    const uint32_t entry =
        (APU.DspRegs[DSP_DIR] * 256u + static_cast<uint32_t>(source & 0xFF) * 4 + offset) & 0xFFFF;
    return SpcRam[entry] | SpcRam[(entry + 1) & 0xFFFF] << 8;
}

} // namespace

int32_t KorSampleStart(int source) { return DirectoryWord(source, 0); }
int32_t KorSampleLoop(int source) { return DirectoryWord(source, 2); }

void KorDecodeBlock(Voice& v)
{
    // Unsigned, so that a damaged address counts as past the end as well.
    if (static_cast<uint32_t>(v.BlockAddr) > LAST_WHOLE_BLOCK) {
        v.LastBlock = 1;
        v.Looping = 0;
        for (int16_t& s : v.Block)
            s = 0;
        return;
    }
    const uint8_t* block = SpcRam + v.BlockAddr;
    const int header = block[0];
    v.LastBlock = header & 1;
    if (v.LastBlock) v.Looping = (header >> 1) & 1;
    DecodedBlock& kept = KeptBlock(v.BlockAddr, v.History[0]);
    if (kept.Addr == v.BlockAddr && kept.HistoryIn[0] == v.History[0] && kept.HistoryIn[1] == v.History[1] &&
        std::memcmp(kept.Bytes, block, 9) == 0) {
        std::memcpy(v.Block, kept.Samples, sizeof v.Block);
        v.History[0] = kept.HistoryOut[0];
        v.History[1] = kept.HistoryOut[1];
    } else {
        kept.Addr = v.BlockAddr;
        kept.HistoryIn[0] = v.History[0];
        kept.HistoryIn[1] = v.History[1];
        std::memcpy(kept.Bytes, block, 9);
        uint32_t values[16];
        Expand(block + 1, header >> 4, values);
        switch ((header >> 2) & 3) {
        case 0: DecodePlain(v, values, kept.Samples); break;
        case 1: DecodeFiltered<1>(v, values, kept.Samples); break;
        case 2: DecodeFiltered<2>(v, values, kept.Samples); break;
        default: DecodeFiltered<3>(v, values, kept.Samples); break;
        }
        kept.HistoryOut[0] = v.History[0];
        kept.HistoryOut[1] = v.History[1];
    }
    v.BlockAddr += 9;
}
