// Per-sample stepping of a voice: envelope tick, resampling from the voice's pitch to the output
// rate, the walk through BRR blocks, interpolation and noise. The mixer runs the same steps in
// stretches between envelope ticks (mixer_voices.cpp) and this whole step on the frame of a tick.
#pragma once
#include <cstdint>

#include "core/sound/dsp.h"
#include "core/sound/envelope.h"

// Decodes the first block after key-on or a load, before the voice's first sample of a call.
void KorVoiceStartCall(Voice& v, bool interpolate);
// The part of KorVoiceAdvance after SubPos reached a new source sample; 0 when the voice ended.
int KorVoiceCross(int voice, Voice& v, uint32_t freq, bool interpolate);

// Sample moved onto a new source sample at `freq` below one source sample per output sample:
// interpolate toward next from the fraction subPos already passed.
inline void KorStartInterpolation(int16_t& sample, int32_t& interpStep, int16_t next, uint32_t subPos,
                                  uint32_t freq)
{
    const int64_t toNext = next - sample;
    interpStep = static_cast<int32_t>(toNext * freq / 65536);
    sample = static_cast<int16_t>(sample + toNext * subPos / 65536);
}

// The per-sample state of a voice, held in registers while the mixer runs it and written back
// around the rare steps (an envelope tick, a new block, noise) that work on the Voice record.
struct VoiceRun {
    uint32_t EnvAcc, EnvRate, SubPos, BlockIndex;
    int32_t InterpStep, LevelL, LevelR, Env;
    int16_t Sample, NextSample;

    void Load(const Voice& v)
    {
        EnvAcc = static_cast<uint32_t>(v.EnvAcc);
        EnvRate = static_cast<uint32_t>(v.EnvRate);
        SubPos = v.SubPos;
        BlockIndex = v.BlockIndex;
        InterpStep = v.InterpStep;
        LevelL = v.LevelL;
        LevelR = v.LevelR;
        Env = v.Env;
        Sample = v.Sample;
        NextSample = v.NextSample;
    }
    void Store(Voice& v) const
    {
        v.EnvAcc = static_cast<int32_t>(EnvAcc);
        v.SubPos = SubPos;
        v.BlockIndex = BlockIndex;
        v.InterpStep = InterpStep;
        v.Sample = Sample;
        v.NextSample = NextSample;
    }
};

// One output sample of voice `voice` at `freq` (16.16 source samples per output sample), on the
// registers of r. `interpolate` is InterpolatedSound for a voice that is not pitch-modulated.
// Returns 0 when the voice ended: its record holds the end, and it contributes nothing more in
// this mixer call.
inline int KorVoiceRunStep(int voice, Voice& v, VoiceRun& r, uint32_t freq, bool interpolate)
{
    r.EnvAcc += r.EnvRate;
    if (r.EnvAcc >= 0x10000) {
        r.Store(v);
        if (!KorEnvTickCrossed(voice)) return 0;
        r.Load(v);
    }
    const uint32_t position = r.SubPos + freq;
    if (position < 0x10000) {
        r.SubPos = position;
        if (r.InterpStep != 0) {
            int32_t s = r.Sample + r.InterpStep;
            if (s > 32767) s = 32767;
            if (s < -32768) s = -32768;
            r.Sample = static_cast<int16_t>(s);
        }
        return 1;
    }
    const uint32_t index = r.BlockIndex + (position >> 16);
    if (index >= 16 || v.Kind == VOICE_NOISE) {
        r.SubPos = position;
        r.Store(v);
        if (!KorVoiceCross(voice, v, freq, interpolate)) return 0;
        r.Load(v);
        return 1;
    }
    // A new source sample within the same block: the common case.
    r.BlockIndex = index;
    r.SubPos = position & 0xFFFF;
    r.Sample = r.NextSample;
    r.NextSample = v.Block[index];
    if (interpolate && freq < 0x10000)
        KorStartInterpolation(r.Sample, r.InterpStep, r.NextSample, r.SubPos, freq);
    else
        r.InterpStep = 0;
    return 1;
}

// KorVoiceRunStep on the record itself.
inline int KorVoiceAdvance(int voice, Voice& v, uint32_t freq, bool interpolate)
{
    VoiceRun r;
    r.Load(v);
    if (!KorVoiceRunStep(voice, v, r, freq, interpolate)) return 0;
    r.Store(v);
    return 1;
}

// Pitch of a modulated voice for one sample: the modulator's Sample x Env scales the step by about
// 0.5 to 1.5 (128/128 for a silent modulator).
inline uint32_t KorModulatedStep(uint32_t step, int32_t modWave)
{
    const uint32_t m = (static_cast<uint32_t>(modWave) + 0x800000u) >> 16;
    return static_cast<uint32_t>((static_cast<uint64_t>(step) * m) >> 7);
}
