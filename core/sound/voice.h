// Per-sample stepping of a voice: envelope tick, resampling from the voice's pitch to the output
// rate, the walk through BRR blocks, interpolation and noise. The mixer's voice loops inline it.
#pragma once
#include <cstdint>

#include "core/sound/dsp.h"
#include "core/sound/envelope.h"

// Decodes the first block after key-on or a load, before the voice's first sample of a call.
void KorVoiceStartCall(Voice& v, bool interpolate);
// The part of KorVoiceAdvance after SubPos reached a new source sample; 0 when the voice ended.
int KorVoiceCross(int voice, Voice& v, uint32_t freq, bool interpolate);

// Sample moved onto a new source sample at `freq` below one source sample per output sample:
// interpolate toward NextSample from the fraction already passed.
inline void KorStartInterpolation(Voice& v, uint32_t freq)
{
    const int64_t toNext = v.NextSample - v.Sample;
    v.InterpStep = static_cast<int32_t>(toNext * freq / 65536);
    v.Sample = static_cast<int16_t>(v.Sample + toNext * v.SubPos / 65536);
}

// One output sample of voice `voice` at `freq` (16.16 source samples per output sample).
// `interpolate` is InterpolatedSound for a voice that is not pitch-modulated. Returns 0 when the
// voice ended: it contributes nothing more in this mixer call.
inline int KorVoiceAdvance(int voice, Voice& v, uint32_t freq, bool interpolate)
{
    if (!KorEnvTick(voice, v)) return 0;
    const uint32_t position = v.SubPos + freq;
    if (position < 0x10000) {
        v.SubPos = position;
        if (v.InterpStep != 0) {
            int32_t s = v.Sample + v.InterpStep;
            if (s > 32767) s = 32767;
            if (s < -32768) s = -32768;
            v.Sample = static_cast<int16_t>(s);
        }
        return 1;
    }
    const uint32_t index = v.BlockIndex + (position >> 16);
    if (index >= 16 || v.Kind == VOICE_NOISE) {
        v.SubPos = position;
        return KorVoiceCross(voice, v, freq, interpolate);
    }
    // A new source sample within the same block: the common case, kept inline.
    v.BlockIndex = index;
    v.SubPos = position & 0xFFFF;
    v.Sample = v.NextSample;
    v.NextSample = v.Block[index];
    if (interpolate && freq < 0x10000)
        KorStartInterpolation(v, freq);
    else
        v.InterpStep = 0;
    return 1;
}

// Pitch of a modulated voice for one sample: the modulator's Sample x Env scales the step by about
// 0.5 to 1.5 (128/128 for a silent modulator).
inline uint32_t KorModulatedStep(uint32_t step, int32_t modWave)
{
    const uint32_t m = (static_cast<uint32_t>(modWave) + 0x800000u) >> 16;
    return static_cast<uint32_t>((static_cast<uint64_t>(step) * m) >> 7);
}
