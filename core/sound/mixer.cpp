// The sound mixer: voices into PCM blocks, with the echo unit.
//
// Hardware: the DSP sums the eight voices at 32 kHz into the main output and, for the voices
// enabled in EON, into the echo input; the echo unit delays its input by 16 ms x EDL, filters
// what comes back through an 8-tap FIR (COEF), mixes it into the output at EVOL and back into the
// delay at EFB; MVOL scales the voices.
// Simplifications: the mixer is pulled a block at a time by the platform's audio pump, at the
// output rate instead of 32 kHz, in 32-bit integers: voice output = sample x level / 128, output =
// voices x master + echo x echo volume, then / 128 (16-bit) or / 32768 (8-bit) with clamping. The
// echo ring is host memory (ESA is ignored), sized for the output rate; the FIR is skipped when
// the taps are the identity. Values fed back into the ring are held within +-2^20 so that an
// unstable filter saturates instead of overflowing.
#include "core/sound/mixer.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/voice.h"

MixerStateRecord MixerState = {255, 0, 1, 1, 0, 0};

// One spare entry each: a stereo request of an odd number of values mixes a whole last frame.
int32_t MixAccum[MIX_MAX_VALUES + 1];
int32_t EchoAccum[MIX_MAX_VALUES + 1];
int32_t EchoDiscard[MIX_MAX_VALUES + 1];
int32_t ModWave[MIX_MAX_VALUES];
int32_t EchoRing[ECHO_RING_ENTRIES];
int32_t FirTaps[8] = {127, 0, 0, 0, 0, 0, 0, 0};
int32_t FirHistory[16];
uint32_t FirIndex;

namespace {

constexpr int32_t ECHO_RING_LIMIT = 1 << 20;

// x / 128 rounded toward zero (KorDiv128) without a select, so that the loops vectorise.
inline int32_t Div128(int32_t x) { return (x + static_cast<int32_t>(static_cast<uint32_t>(x >> 31) >> 25)) >> 7; }

// x / 32768 rounded toward zero.
inline int32_t Div32768(int32_t x) { return (x + static_cast<int32_t>(static_cast<uint32_t>(x >> 31) >> 17)) >> 15; }

int32_t Clamp(int32_t x, int32_t low, int32_t high) { return x < low ? low : x > high ? high : x; }

// The echo unit's input in time order: the filter history (HISTORY entries, oldest first), then
// the values read from the ring in this pass.
constexpr int HISTORY = 16;
int32_t EchoIn[HISTORY + MIX_MAX_VALUES];

// The filter's output of the pass.
int32_t EchoFiltered[MIX_MAX_VALUES];

// One stretch of the ring without a wrap: values [from, to) read EchoRing[pos...], are filtered
// into `echo` and fed back into the same entries. The ring is read before it is written and no
// entry twice, so the stretch works a step at a time in separate loops.
template <bool Stereo, bool Filter>
void EchoStretch(int from, int to, int32_t* __restrict ring, const int32_t taps[8], int32_t feedback)
{
    int32_t* __restrict in = EchoIn + HISTORY;
    const int n = to - from;
    for (int i = 0; i < n; i++)
        in[from + i] = ring[i];
    const int32_t* echo = in;
    if (Filter) {
        constexpr int stride = Stereo ? 2 : 1;
        const int32_t t0 = taps[0], t1 = taps[1], t2 = taps[2], t3 = taps[3];
        const int32_t t4 = taps[4], t5 = taps[5], t6 = taps[6], t7 = taps[7];
        int32_t* __restrict filtered = EchoFiltered;
        for (int j = from; j < to; j++) {
            const int32_t* e = in + j;
            const int32_t sum = e[0] * t0 + e[-stride] * t1 + e[-2 * stride] * t2 + e[-3 * stride] * t3 +
                                e[-4 * stride] * t4 + e[-5 * stride] * t5 + e[-6 * stride] * t6 +
                                e[-7 * stride] * t7;
            filtered[j] = Div128(sum);
        }
        echo = filtered;
    }
    const int32_t* __restrict accum = EchoAccum;
    for (int i = 0; i < n; i++)
        ring[i] = Clamp(Div128(echo[from + i] * feedback) + accum[from + i], -ECHO_RING_LIMIT, ECHO_RING_LIMIT);
}

// Runs the echo unit over the pass; returns its output (the filtered echo of value j at [j]), or
// null when the unit is off.
template <bool Stereo> const int32_t* MixEcho(int values)
{
    DspStateRecord& d = DspState;
    if (d.EchoOn == 0 || d.EchoLength == 0) return nullptr;
    const bool filter = d.EchoFilterOff == 0;
    // Stereo keeps the two channels' histories interleaved in 16 entries (mono: 8), the newest at
    // FirIndex - 1; EchoIn holds them in time order.
    constexpr uint32_t period = Stereo ? 16 : 8;
    for (uint32_t i = 0; i < period; i++)
        EchoIn[HISTORY - 1 - i] = FirHistory[(FirIndex - 1 - i) & (period - 1)];
    const int32_t length = d.EchoLength;
    int32_t pos = d.EchoPos;
    for (int from = 0; from < values;) {
        // A position at or past the length (only from a damaged state) is used once, then wraps.
        const int room = pos < length ? length - pos : 1;
        const int to = values - from < room ? values : from + room;
        int32_t* ring = EchoRing + pos;
        if (filter)
            EchoStretch<Stereo, true>(from, to, ring, FirTaps, d.EchoFeedback);
        else
            EchoStretch<Stereo, false>(from, to, ring, FirTaps, d.EchoFeedback);
        pos += to - from;
        if (pos >= length) pos = 0;
        from = to;
    }
    d.EchoPos = pos;
    if (!filter) return EchoIn + HISTORY;
    FirIndex += static_cast<uint32_t>(values);
    for (uint32_t i = 0; i < period; i++)
        FirHistory[(FirIndex - 1 - i) & (period - 1)] = EchoIn[HISTORY + values - 1 - i];
    return EchoFiltered;
}

// The output samples of the pass, before they are copied out byte by byte.
int16_t Output16[MIX_MAX_VALUES];
uint8_t Output8[MIX_MAX_VALUES];

// The output value j is voices x master + echo x echo volume, then / 128 (16-bit) or / 32768
// (8-bit, stored + 128) with clamping. The voices feeding the echo were summed into EchoAccum,
// the others into MixAccum; `echo` is the echo unit's output. Stereo volumes go by the parity of j.
template <bool Stereo, bool Bits16, bool Echo>
void Finish(int values, const int32_t* __restrict echo, const int32_t master[2], const int32_t echoVol[2])
{
    const int32_t* __restrict mix = MixAccum;
    const int32_t* __restrict voices = EchoAccum;
    // Four values at a time with the volumes laid out as the values are.
    int32_t mv[4], ev[4];
    for (int k = 0; k < 4; k++) {
        mv[k] = master[Stereo ? k & 1 : 0];
        ev[k] = echoVol[Stereo ? k & 1 : 0];
    }
    const auto value = [&](int j, int k) {
        const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(mix[j]) + static_cast<uint32_t>(voices[j]));
        const int32_t out = sum * mv[k] + (Echo ? echo[j] * ev[k] : 0);
        if (Bits16)
            Output16[j] = static_cast<int16_t>(Clamp(Div128(out), -32768, 32767));
        else
            Output8[j] = static_cast<uint8_t>(Clamp(Div32768(out), -128, 127) + 128);
    };
    int j = 0;
    for (; j + 4 <= values; j += 4)
        for (int k = 0; k < 4; k++)
            value(j + k, k);
    for (int k = 0; j < values; j++, k++)
        value(j, k);
}

template <bool Stereo> void FinishPass(uint8_t* buffer, int values, int offset, const int32_t* echo)
{
    const DspStateRecord& d = DspState;
    const int32_t master[2] = {Stereo ? d.MasterOut[0] : d.MasterVolL, Stereo ? d.MasterOut[1] : d.MasterVolL};
    const int32_t echoVol[2] = {Stereo ? d.EchoOut[0] : d.EchoVolL, Stereo ? d.EchoOut[1] : d.EchoVolL};
    if (!MixerState.Bits16) {
        if (echo)
            Finish<Stereo, false, true>(values, echo, master, echoVol);
        else
            Finish<Stereo, false, false>(values, echo, master, echoVol);
        std::memcpy(buffer + offset, Output8, static_cast<size_t>(values));
        return;
    }
    if (echo)
        Finish<Stereo, true, true>(values, echo, master, echoVol);
    else
        Finish<Stereo, true, false>(values, echo, master, echoVol);
    // 16-bit samples are little-endian.
    uint8_t* out = buffer + (offset / 2) * 2;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, Output16, static_cast<size_t>(values) * 2);
    } else {
        for (int j = 0; j < values; j++) {
            out[2 * j] = static_cast<uint8_t>(Output16[j]);
            out[2 * j + 1] = static_cast<uint8_t>(static_cast<uint16_t>(Output16[j]) >> 8);
        }
    }
}

void WriteSilence(uint8_t* buffer, int values, int offset)
{
    if (MixerState.Bits16)
        std::memset(buffer + (offset / 2) * 2, 0, static_cast<size_t>(values) * 2);
    else
        std::memset(buffer + offset, 0x80, static_cast<size_t>(values));
}

void FillPass(uint8_t* buffer, int values, int offset)
{
    if (MixerState.Muted) {
        WriteSilence(buffer, values, offset);
        return;
    }
    const size_t cleared = static_cast<size_t>(values + 1) * sizeof(int32_t);
    std::memset(MixAccum, 0, cleared);
    std::memset(EchoAccum, 0, cleared);
    if (MixerState.StereoOut) {
        KorMixVoicesStereo(values);
        FinishPass<true>(buffer, values, offset, MixEcho<true>(values));
    } else {
        KorMixVoicesMono(values);
        FinishPass<false>(buffer, values, offset, MixEcho<false>(values));
    }
}

} // namespace

void KorFillSoundBuffer(uint8_t* buffer, int values, int offset)
{
    if (!buffer || values <= 0 || offset < 0) return;
    const int bytesPerValue = MixerState.Bits16 ? 2 : 1;
    while (values > 0) {
        const int pass = values < MIX_MAX_VALUES ? values : MIX_MAX_VALUES;
        FillPass(buffer, pass, offset);
        values -= pass;
        offset += pass * bytesPerValue;
    }
}
