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

int32_t Clamp(int32_t x, int32_t low, int32_t high) { return x < low ? low : x > high ? high : x; }

// The echo unit's input in time order: the filter history (HISTORY entries, oldest first), then
// the values read from the ring in this pass.
constexpr int HISTORY = 16;
int32_t EchoIn[HISTORY + MIX_MAX_VALUES];

// MixAccum[j] for j in [from, to) becomes the output value before conversion: voices x master +
// echo x echo volume. The voices feeding the echo were summed into EchoAccum (`voices`, null when
// there are none), the others into MixAccum; `echo` holds the filtered echo of value j at
// echo[j] (null when the echo unit is off). Stereo volumes go by the parity of j.
template <bool Stereo>
void ApplyVolumes(int from, int to, const int32_t* __restrict voices, const int32_t* __restrict echo,
                  const int32_t master[2], const int32_t echoVol[2])
{
    int32_t* __restrict mix = MixAccum;
    // Four values at a time with the volumes laid out as the values are.
    int32_t mv[4], ev[4];
    for (int k = 0; k < 4; k++) {
        mv[k] = master[Stereo ? (from + k) & 1 : 0];
        ev[k] = echoVol[Stereo ? (from + k) & 1 : 0];
    }
    int j = from;
    const auto value = [&](int at, int k) {
        const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(mix[at]) +
                                                 static_cast<uint32_t>(voices ? voices[at] : 0));
        mix[at] = sum * mv[k] + (echo ? echo[at] * ev[k] : 0);
    };
    for (; j + 4 <= to; j += 4)
        for (int k = 0; k < 4; k++)
            value(j + k, k);
    for (int k = 0; j < to; j++, k++)
        value(j, k);
}

// One stretch of the ring without a wrap: values [from, to) read EchoRing[pos...], are filtered,
// fed back into the same entries and mixed into the output. The ring is read before it is written
// and no entry twice, so the stretch works a step at a time in separate loops.
template <bool Stereo, bool Filter>
void EchoStretch(int from, int to, int32_t* __restrict ring, const int32_t taps[8], int32_t feedback,
                 const int32_t master[2], const int32_t echoVol[2])
{
    int32_t* __restrict in = EchoIn + HISTORY;
    const int n = to - from;
    for (int i = 0; i < n; i++)
        in[from + i] = ring[i];
    // The filter output goes where the ring values were: EchoIn keeps the unfiltered input.
    static int32_t filtered[MIX_MAX_VALUES];
    const int32_t* echo = in;
    if (Filter) {
        constexpr int stride = Stereo ? 2 : 1;
        const int32_t t0 = taps[0], t1 = taps[1], t2 = taps[2], t3 = taps[3];
        const int32_t t4 = taps[4], t5 = taps[5], t6 = taps[6], t7 = taps[7];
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
    ApplyVolumes<Stereo>(from, to, accum, echo, master, echoVol);
}

// Replaces MixAccum[j] by the output value before conversion: voices x master + echo x echo volume.
template <bool Stereo> void MixEcho(int values)
{
    DspStateRecord& d = DspState;
    const int32_t master[2] = {Stereo ? d.MasterOut[0] : d.MasterVolL, Stereo ? d.MasterOut[1] : d.MasterVolL};
    const int32_t echoVol[2] = {Stereo ? d.EchoOut[0] : d.EchoVolL, Stereo ? d.EchoOut[1] : d.EchoVolL};
    if (d.EchoOn == 0 || d.EchoLength == 0) {
        ApplyVolumes<Stereo>(0, values, d.EchoOn ? EchoAccum : nullptr, nullptr, master, echoVol);
        return;
    }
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
            EchoStretch<Stereo, true>(from, to, ring, FirTaps, d.EchoFeedback, master, echoVol);
        else
            EchoStretch<Stereo, false>(from, to, ring, FirTaps, d.EchoFeedback, master, echoVol);
        pos += to - from;
        if (pos >= length) pos = 0;
        from = to;
    }
    d.EchoPos = pos;
    if (!filter) return;
    FirIndex += static_cast<uint32_t>(values);
    for (uint32_t i = 0; i < period; i++)
        FirHistory[(FirIndex - 1 - i) & (period - 1)] = EchoIn[HISTORY + values - 1 - i];
}

void WriteOutput(uint8_t* buffer, int values, int offset)
{
    const int32_t* __restrict mix = MixAccum;
    if (MixerState.Bits16) {
        uint8_t* __restrict out = buffer + (offset / 2) * 2;
        for (int j = 0; j < values; j++) {
            const uint16_t s = static_cast<uint16_t>(Clamp(mix[j] / 128, -32768, 32767));
            out[2 * j] = static_cast<uint8_t>(s);
            out[2 * j + 1] = static_cast<uint8_t>(s >> 8);
        }
    } else {
        uint8_t* __restrict out = buffer + offset;
        for (int j = 0; j < values; j++)
            out[j] = static_cast<uint8_t>(Clamp(mix[j] / 32768, -128, 127) + 128);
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
    if (DspState.EchoOn) std::memset(EchoAccum, 0, cleared);
    if (MixerState.StereoOut) {
        KorMixVoicesStereo(values);
        MixEcho<true>(values);
    } else {
        KorMixVoicesMono(values);
        MixEcho<false>(values);
    }
    WriteOutput(buffer, values, offset);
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
