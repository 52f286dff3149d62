// BRR decoding of the sound DSP.
//
// Hardware: a block is a header byte (shift in bits 4-7, filter in bits 2-3, loop flag in bit 1,
// end flag in bit 0) and 8 bytes of 4-bit values, high nibble first. Each value is shifted left and
// added to a prediction from the two previous samples (filters 0-3). A 256-entry directory at
// DIR x 256 gives each sample's start and loop address.
// Simplifications: no clamping to 16 bits: samples are stored as their low 16 bits, and the newest
// filter input keeps its untruncated value as the filter arithmetic computed it (wrapping at 32 bits).
// A block that no longer fits below $10000 decodes as silence and ends the sample.
#include "core/sound/brr.h"

#include "core/sound/apu.h"

namespace {

constexpr int32_t LAST_WHOLE_BLOCK = 0xFFF6;

// The filters add and subtract in 32 bits and wrap like the original arithmetic does.
inline int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

template <int Filter> inline int32_t Predict(int32_t p0, int32_t p1)
{
    if constexpr (Filter == 0) {
        return 0;
    } else if constexpr (Filter == 1) {
        const int32_t q = static_cast<int16_t>(p0);
        return q - (q >> 4); // 15/16
    } else if constexpr (Filter == 2) {
        // 61/32 P0 - 15/16 P1
        return Wrap(2u * static_cast<uint32_t>(p0 & ~3) - static_cast<uint32_t>(p0 >> 5) -
                    static_cast<uint32_t>(p0 >> 4) - static_cast<uint32_t>(p1) +
                    static_cast<uint32_t>(p1 >> 4));
    } else {
        // 115/64 P0 - 13/16 P1
        return Wrap(2u * static_cast<uint32_t>(p0 & ~3) - static_cast<uint32_t>(p0 >> 3) -
                    static_cast<uint32_t>(p0 >> 4) - static_cast<uint32_t>(static_cast<int16_t>(p0) >> 6) -
                    static_cast<uint32_t>(p1) + static_cast<uint32_t>(p1 >> 3) +
                    static_cast<uint32_t>(p1 >> 4));
    }
}

template <int Filter> void DecodeSamples(Voice& v, const uint8_t* data, int shift)
{
    int32_t p0 = v.History[0];
    int32_t p1 = static_cast<int16_t>(v.History[1]);
    for (int i = 0; i < 16; i++) {
        const int8_t packed = static_cast<int8_t>(data[i >> 1]);
        const int32_t nibble = (i & 1) ? static_cast<int8_t>(packed << 4) >> 4 : packed >> 4;
        const int32_t s = Wrap(static_cast<uint32_t>(nibble) * (1u << shift) +
                               static_cast<uint32_t>(Predict<Filter>(p0, p1)));
        v.Block[i] = static_cast<int16_t>(s);
        p1 = static_cast<int16_t>(p0);
        p0 = Filter == 0 ? static_cast<int16_t>(s) : s;
    }
    v.History[0] = p0;
    v.History[1] = p1;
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
    const int shift = header >> 4;
    switch ((header >> 2) & 3) {
    case 0: DecodeSamples<0>(v, block + 1, shift); break;
    case 1: DecodeSamples<1>(v, block + 1, shift); break;
    case 2: DecodeSamples<2>(v, block + 1, shift); break;
    default: DecodeSamples<3>(v, block + 1, shift); break;
    }
    v.BlockAddr += 9;
}
