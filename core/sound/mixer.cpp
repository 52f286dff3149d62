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

// Voices that do not feed the echo add into EchoDiscard, which is never cleared: let it wrap.
inline void AddWrapping(int32_t& total, int32_t value)
{
    total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(value));
}

// One voice's output samples added into MixAccum (and EchoAccum when it feeds the echo).
template <bool Stereo, bool FeedsEcho, bool Interpolate, bool PitchMod>
void MixVoice(int voice, Voice& v, int frames, int left, bool modulated, bool feedsNext)
{
    if constexpr (!PitchMod) modulated = feedsNext = false;
    const int right = 1 - left;
    const uint32_t step = v.Step;
    VoiceRun r;
    r.Load(v);
    for (int f = 0; f < frames; f++) {
        const uint32_t freq = modulated ? KorModulatedStep(step, ModWave[f]) : step;
        if (!KorVoiceRunStep(voice, v, r, freq, Interpolate)) return;
        if (Stereo) {
            const int32_t outL = KorDiv128(r.Sample * r.LevelL);
            const int32_t outR = KorDiv128(r.Sample * r.LevelR);
            MixAccum[2 * f + left] += outL;
            MixAccum[2 * f + right] += outR;
            if (FeedsEcho) {
                AddWrapping(EchoAccum[2 * f + left], outL);
                AddWrapping(EchoAccum[2 * f + right], outR);
            }
        } else {
            const int32_t out = KorDiv128(r.Sample * r.LevelL);
            MixAccum[f] += out;
            if (FeedsEcho) AddWrapping(EchoAccum[f], out);
        }
        if (feedsNext) ModWave[f] = r.Sample * r.Env;
    }
    r.Store(v);
}

using MixVoiceFn = void (*)(int, Voice&, int, int, bool, bool);
// By (feeds the echo, interpolated, pitch modulation in or out) as bits 2, 1, 0.
template <bool Stereo>
constexpr MixVoiceFn MixVoiceKinds[8] = {
    MixVoice<Stereo, false, false, false>, MixVoice<Stereo, false, false, true>,
    MixVoice<Stereo, false, true, false>,  MixVoice<Stereo, false, true, true>,
    MixVoice<Stereo, true, false, false>,  MixVoice<Stereo, true, false, true>,
    MixVoice<Stereo, true, true, false>,   MixVoice<Stereo, true, true, true>,
};

template <bool Stereo> void MixVoices(int values)
{
    const int frames = Stereo ? (values + 1) / 2 : values;
    const int left = Stereo && EmuSettings.ReverseStereo ? 1 : 0;
    // A voice is pitch-modulated when its PMON bit is set and its NON bit clear.
    const int modulatedVoices = DspState.PitchModVoices & ~APU.DspRegs[DSP_NON];
    for (int voice = 0; voice < 8; voice++) {
        Voice& v = DspState.Voices[voice];
        if (v.Stage == STAGE_SILENT || !((MixerState.VoiceMask >> voice) & 1)) continue;
        const bool modulated = (modulatedVoices >> voice) & 1;
        const bool feedsNext = voice < 7 && ((modulatedVoices >> (voice + 1)) & 1);
        const bool interpolate = EmuSettings.InterpolatedSound && !modulated;
        if (v.NeedDecode) KorVoiceStartCall(v, interpolate);
        // Output of a voice outside the echo only went to EchoDiscard, which nothing reads.
        const bool feedsEcho = v.EchoTarget == EchoAccum;
        const int kind = (feedsEcho ? 4 : 0) | (interpolate ? 2 : 0) | ((modulated || feedsNext) ? 1 : 0);
        MixVoiceKinds<Stereo>[kind](voice, v, frames, left, modulated, feedsNext);
    }
}

// Replaces MixAccum[j] by the output value before conversion: voices x master + echo x echo volume.
template <bool Stereo> void MixEcho(int values)
{
    DspStateRecord& d = DspState;
    const bool echoRuns = d.EchoOn != 0 && d.EchoLength != 0;
    if (!echoRuns) {
        for (int j = 0; j < values; j++)
            MixAccum[j] *= Stereo ? d.MasterOut[j & 1] : d.MasterVolL;
        return;
    }
    const bool filterOff = d.EchoFilterOff != 0;
    const int32_t feedback = d.EchoFeedback;
    const int32_t length = d.EchoLength;
    int32_t pos = d.EchoPos;
    uint32_t firIndex = FirIndex;
    // Stereo keeps the two channels' histories interleaved in 16 entries (mono: 8). The loop works
    // on a copy held twice over, so that the eight taps read back without wrapping their indices.
    constexpr uint32_t period = Stereo ? 16 : 8;
    constexpr uint32_t stride = Stereo ? 2 : 1;
    int32_t history[2 * period];
    for (uint32_t i = 0; i < period; i++)
        history[i] = history[i + period] = FirHistory[i];
    int32_t taps[8];
    for (int k = 0; k < 8; k++)
        taps[k] = FirTaps[k];
    const int32_t masterOut[2] = {Stereo ? d.MasterOut[0] : d.MasterVolL,
                                  Stereo ? d.MasterOut[1] : d.MasterVolL};
    const int32_t echoOut[2] = {Stereo ? d.EchoOut[0] : d.EchoVolL, Stereo ? d.EchoOut[1] : d.EchoVolL};
    for (int j = 0; j < values; j++) {
        const int32_t e = EchoRing[pos];
        int32_t f = e;
        if (!filterOff) {
            const std::size_t at = firIndex & (period - 1);
            history[at] = history[at + period] = e;
            const int32_t* newest = history + at + period;
            int32_t sum = 0;
            for (uint32_t k = 0; k < 8; k++)
                sum += newest[-static_cast<std::ptrdiff_t>(stride * k)] * taps[k];
            firIndex++;
            f = KorDiv128(sum);
        }
        int32_t fed = KorDiv128(f * feedback) + EchoAccum[j];
        if (fed > ECHO_RING_LIMIT) fed = ECHO_RING_LIMIT;
        if (fed < -ECHO_RING_LIMIT) fed = -ECHO_RING_LIMIT;
        EchoRing[pos] = fed;
        if (++pos >= length) pos = 0;
        MixAccum[j] = MixAccum[j] * masterOut[j & 1] + f * echoOut[j & 1];
    }
    for (uint32_t i = 0; i < period; i++)
        FirHistory[i] = history[i];
    d.EchoPos = pos;
    FirIndex = firIndex;
}

void WriteOutput(uint8_t* buffer, int values, int offset)
{
    if (MixerState.Bits16) {
        uint8_t* out = buffer + (offset / 2) * 2;
        for (int j = 0; j < values; j++) {
            int32_t s = MixAccum[j] / 128;
            if (s > 32767) s = 32767;
            if (s < -32768) s = -32768;
            out[2 * j] = static_cast<uint8_t>(s);
            out[2 * j + 1] = static_cast<uint8_t>(s >> 8);
        }
    } else {
        uint8_t* out = buffer + offset;
        for (int j = 0; j < values; j++) {
            int32_t s = MixAccum[j] / 32768;
            if (s > 127) s = 127;
            if (s < -128) s = -128;
            out[j] = static_cast<uint8_t>(s + 128);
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
    if (DspState.EchoOn) std::memset(EchoAccum, 0, cleared);
    if (MixerState.StereoOut) {
        MixVoices<true>(values);
        MixEcho<true>(values);
    } else {
        MixVoices<false>(values);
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
