// Voice envelopes: the ADSR and GAIN modes, their rate tables and the per-sample tick.
#pragma once
#include <cstdint>

#include "core/sound/dsp.h"

// Times in ms for a full movement; -1 means never.
extern const int32_t AttackTimeMs[16];
extern const int32_t DecayTimeMs[8];
extern const int32_t SustainTimeMs[32];
extern const int32_t IncreaseTimeMs[32];
// Ticks per full movement, by Voice.Stage.
extern const int32_t EnvSteps[STAGE_COUNT];
// Noise clock by FLG bits 0-4.
extern const int32_t NoiseRateHz[32];

// Applies the ADSR1/ADSR2/GAIN register values to the voice's envelope.
void KorSetEnvelope(int voice, int gain, int adsr1, int adsr2);
// Switches the envelope mode; returns 0 when the current mode does not allow the change.
int KorSetEnvMode(int voice, int32_t mode);
void KorApplyEnvRate(int voice, int32_t ms, int32_t dir, int32_t target);
void KorForceEnvLevel(int voice, int32_t height);
// LevelL and LevelR from the volumes and Env.
void KorUpdateLevels(Voice& v);

// The tick after EnvAcc crossed $10000; returns 0 when the voice ended.
int KorEnvTickCrossed(int voice);

// Once per output sample of a sounding voice; returns 0 when the voice ended and stops for the rest
// of the mixer call.
inline int KorEnvTick(int voice, Voice& v)
{
    const uint32_t acc = static_cast<uint32_t>(v.EnvAcc) + static_cast<uint32_t>(v.EnvRate);
    v.EnvAcc = static_cast<int32_t>(acc);
    if (acc < 0x10000) return 1;
    return KorEnvTickCrossed(voice);
}
