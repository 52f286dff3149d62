// The echo unit of a mixer pass: the delay ring read, filtered by the 8-tap FIR and fed back.
//
// The ring is read before it is written and no entry twice within a stretch up to its wrap, so a
// stretch runs as separate loops (copy, filter, feed back) that the compiler vectorises. The
// filter works on the values in time order, the history from earlier passes in front of them.
#include <cstdint>

#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "core/sound/mixer_loops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool MixerVectorLoops = true;

namespace {

constexpr int32_t ECHO_RING_LIMIT = 1 << 20;

int32_t Clamp(int32_t x, int32_t low, int32_t high) { return x < low ? low : x > high ? high : x; }

// The echo unit's input in time order: the filter history (HISTORY entries, oldest first), then
// the values read from the ring in this pass.
constexpr int HISTORY = 16;
int32_t EchoIn[HISTORY + MIX_MAX_VALUES];
// The filter's output of the pass; the vector filter writes up to three values past the end.
int32_t EchoFiltered[MIX_MAX_VALUES + 3];

template <bool Stereo> void FilterPortable(int from, int to, const int32_t taps[8])
{
    constexpr int stride = Stereo ? 2 : 1;
    const int32_t* in = EchoIn + HISTORY;
    for (int j = from; j < to; j++) {
        int32_t sum = 0;
        for (int k = 0; k < 8; k++)
            sum += in[j - stride * k] * taps[k];
        EchoFiltered[j] = KorDiv128(sum);
    }
}

#if defined(__SSE2__)
// EchoIn again, every value split into 16-bit halves for the multiply-add of the vector unit:
// (value AND $FF) low, value >> 8 high. Ring values stay within +-2^20 (the feedback clamp and the
// checks of a loaded state hold them there), so the high half fits; with a tap t paired as
// (t, t x 256) one multiply-add gives value x t exactly.
int32_t EchoSplit[HISTORY + MIX_MAX_VALUES + 3];

int32_t Split(int32_t e)
{
    return static_cast<int32_t>((static_cast<uint32_t>(e) & 0xFF) |
                                ((static_cast<uint32_t>(e) << 8) & 0xFFFF0000u));
}

template <bool Stereo> void Filter(int from, int to, const int32_t taps[8])
{
    if (!MixerVectorLoops) return FilterPortable<Stereo>(from, to, taps);
    constexpr int stride = Stereo ? 2 : 1;
    __m128i pairs[8];
    for (int k = 0; k < 8; k++)
        pairs[k] = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(taps[k]) & 0xFFFF) |
                                                       static_cast<uint32_t>(taps[k] * 256) << 16));
    const int32_t* in = EchoSplit + HISTORY;
    for (int j = from; j < to; j += 4) {
        __m128i sum = _mm_setzero_si128();
        for (int k = 0; k < 8; k++) {
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j - stride * k));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(e, pairs[k]));
        }
        // / 128 rounded toward zero
        sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_srli_epi32(_mm_srai_epi32(sum, 31), 25)), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(EchoFiltered + j), sum);
    }
}
#else
template <bool Stereo> void Filter(int from, int to, const int32_t taps[8])
{
    FilterPortable<Stereo>(from, to, taps);
}
#endif

// One stretch of the ring without a wrap: values [from, to) read EchoRing[pos...], are filtered
// and fed back into the same entries.
template <bool Stereo, bool Filtered>
KOR_MIXER_LOOP void EchoStretch(int from, int to, int32_t* __restrict ring, const int32_t taps[8],
                                int32_t feedback)
{
    int32_t* __restrict in = EchoIn + HISTORY;
    const int n = to - from;
    for (int i = 0; i < n; i++)
        in[from + i] = ring[i];
    const int32_t* echo = in;
    if (Filtered) {
#if defined(__SSE2__)
        int32_t* __restrict split = EchoSplit + HISTORY;
        for (int i = 0; i < n; i++)
            split[from + i] = Split(ring[i]);
#endif
        Filter<Stereo>(from, to, taps);
        echo = EchoFiltered;
    }
    const int32_t* __restrict accum = MixerState.EchoAccum;
    for (int i = 0; i < n; i++)
        ring[i] =
            Clamp(KorDiv128(echo[from + i] * feedback) + accum[from + i], -ECHO_RING_LIMIT, ECHO_RING_LIMIT);
}

template <bool Stereo> const int32_t* RunEcho(int values)
{
    DspStateRecord& d = DspState;
    if (d.EchoOn == 0 || d.EchoLength == 0) return nullptr;
    const bool filtered = d.EchoFilterOff == 0;
    // Stereo keeps the two channels' histories interleaved in 16 entries (mono: 8), the newest at
    // FirIndex - 1.
    constexpr uint32_t period = Stereo ? 16 : 8;
    for (uint32_t i = 0; i < period; i++) {
        EchoIn[HISTORY - 1 - i] = MixerState.FirHistory[(MixerState.FirIndex - 1 - i) & (period - 1)];
#if defined(__SSE2__)
        EchoSplit[HISTORY - 1 - i] = Split(EchoIn[HISTORY - 1 - i]);
#endif
    }
    const int32_t length = d.EchoLength;
    int32_t pos = d.EchoPos;
    for (int from = 0; from < values;) {
        // A position at or past the length (only from a damaged state) is used once, then wraps.
        const int room = pos < length ? length - pos : 1;
        const int to = values - from < room ? values : from + room;
        int32_t* ring = MixerState.EchoRing + pos;
        if (filtered)
            EchoStretch<Stereo, true>(from, to, ring, MixerState.FirTaps, d.EchoFeedback);
        else
            EchoStretch<Stereo, false>(from, to, ring, MixerState.FirTaps, d.EchoFeedback);
        pos += to - from;
        if (pos >= length) pos = 0;
        from = to;
    }
    d.EchoPos = pos;
    if (!filtered) return EchoIn + HISTORY;
    MixerState.FirIndex += static_cast<uint32_t>(values);
    for (uint32_t i = 0; i < period; i++)
        MixerState.FirHistory[(MixerState.FirIndex - 1 - i) & (period - 1)] =
            EchoIn[HISTORY + values - 1 - i];
    return EchoFiltered;
}

} // namespace

const int32_t* KorRunEchoMono(int values) { return RunEcho<false>(values); }
const int32_t* KorRunEchoStereo(int values) { return RunEcho<true>(values); }
