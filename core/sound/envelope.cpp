// Voice envelopes of the sound DSP.
//
// Hardware: each voice's height (0-127 here, 11 bits on the chip) follows either ADSR (attack,
// decay to the sustain level, sustain decay, release on key-off) or one of the GAIN modes (a
// direct value, linear or bent-line increase, linear or exponential decrease), at rates chosen
// from fixed tables.
// Simplifications: the rates are times in ms for a whole movement, turned into a 16.16 tick per
// output sample when a register is written; linear movements step by 2 units, exponential ones
// multiply the 8.24 height by 255/256 per step; release always takes 8 ms for 128 steps. Once a
// voice is in release, GAIN and ADSR writes cannot change it until the next key-on.
#include "core/sound/envelope.h"

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/mixer.h"

// clang-format off
const int32_t AttackTimeMs[16] = {
    4100, 2600, 1500, 1000, 640, 380, 260, 160, 96, 64, 40, 24, 16, 10, 6, 1,
};
const int32_t DecayTimeMs[8] = {1200, 740, 440, 290, 180, 110, 74, 37};
const int32_t SustainTimeMs[32] = {
    -1, 38000, 28000, 24000, 19000, 14000, 12000, 9400, 7100, 5900, 4700, 3500, 2900, 2400, 1800, 1500,
    1200, 880, 740, 590, 440, 370, 290, 220, 180, 150, 110, 92, 74, 55, 37, 18,
};
const int32_t IncreaseTimeMs[32] = {
    -1, 4100, 3100, 2600, 2000, 1500, 1300, 1000, 770, 640, 510, 380, 320, 260, 190, 160,
    130, 96, 80, 64, 48, 40, 32, 24, 20, 16, 12, 10, 8, 6, 4, 2,
};
const int32_t EnvSteps[STAGE_COUNT] = {
//  silent attack decay sustain release gain inc-linear inc-bent dec-linear dec-exp
    0,     64,    619,  619,    128,    1,   64,        55,      64,        619,
};
const int32_t NoiseRateHz[32] = {
    0, 16, 21, 25, 31, 42, 50, 63, 84, 100, 125, 167, 200, 250, 333, 400,
    500, 667, 800, 1000, 1300, 1600, 2000, 2700, 3200, 4000, 5300, 6400, 8000, 10700, 16000, 32000,
};
// clang-format on

namespace {

constexpr int32_t FULL_HEIGHT_FINE = 0x7F000000;
// One release step takes 127/256 of a height unit.
constexpr int32_t RELEASE_STEP_FINE = 0x7F0000;

// Height in 8.24; heights run slightly outside 0-127 only on the way to a clamp or an end.
int32_t FineHeight(int32_t env) { return static_cast<int32_t>(static_cast<uint32_t>(env) << 24); }

int32_t SustainTarget(const Voice& v) { return v.SustainLevel * 127 >> 3; }

// Multiplies the height by 255/256 once per crossed $10000.
void ExponentialSteps(Voice& v)
{
    uint32_t acc = static_cast<uint32_t>(v.EnvAcc);
    while (acc >= 0x10000) {
        acc -= 0x10000;
        v.EnvFine = (v.EnvFine >> 8) * 255;
    }
    v.EnvAcc = static_cast<int32_t>(acc);
    v.Env = v.EnvFine >> 24;
}

// Adds 2 units per crossed $10000 in one go.
void LinearIncrease(Voice& v, uint32_t steps)
{
    v.Env += static_cast<int32_t>(2 * steps);
    v.EnvAcc &= 0xFFFF;
}

} // namespace

void KorUpdateLevels(Voice& v)
{
    v.LevelL = static_cast<int16_t>(KorDiv128(v.VolL * v.Env));
    v.LevelR = static_cast<int16_t>(KorDiv128(v.VolR * v.Env));
}

int KorSetEnvMode(int voice, int32_t mode)
{
    Voice& v = DspState.Voices[voice];
    if (mode == ENV_ADSR) {
        if (v.EnvMode != ENV_NONE && v.EnvMode != ENV_ADSR) return 0;
    } else if (mode == ENV_RELEASE) {
        if (v.EnvMode == ENV_NONE) return 0;
    } else {
        if (v.EnvMode == ENV_RELEASE) return 0;
        if (v.Stage != STAGE_SILENT) v.Stage = mode;
    }
    v.EnvMode = mode;
    return 1;
}

void KorApplyEnvRate(int voice, int32_t ms, int32_t dir, int32_t target)
{
    Voice& v = DspState.Voices[voice];
    v.EnvTarget = static_cast<int16_t>(target);
    if (ms == -1) {
        v.EnvDir = 0;
        ms = 0;
    } else {
        v.EnvDir = dir;
    }
    const uint32_t rate = static_cast<uint32_t>(MixerState.PlaybackRate);
    if (ms <= 0 || rate == 0) {
        v.EnvRate = 0;
        return;
    }
    const uint32_t divisor = static_cast<uint32_t>(ms) * rate;
    if (divisor == 0) { // only a damaged freeze file gets here
        v.EnvRate = 0;
        return;
    }
    v.EnvRate = static_cast<int32_t>(65536000ull * static_cast<uint64_t>(EnvSteps[v.Stage]) / divisor);
}

void KorForceEnvLevel(int voice, int32_t height)
{
    Voice& v = DspState.Voices[voice];
    v.Env = height;
    v.EnvFine = FineHeight(height);
    KorUpdateLevels(v);
    if (height == 0 && v.Stage != STAGE_SILENT && v.Stage != STAGE_GAIN) KorVoiceEnd(voice);
}

void KorSetEnvelope(int voice, int gain, int adsr1, int adsr2)
{
    Voice& v = DspState.Voices[voice];
    if (adsr1 & 0x80) {
        if (!KorSetEnvMode(voice, ENV_ADSR)) return;
        int32_t attack = AttackTimeMs[adsr1 & 15];
        // The 1 ms attack is one step when the pump runs per line; otherwise start at the top.
        if (attack == 1 && !EmuSettings.SoundSync) attack = 0;
        v.AttackMs = attack;
        v.DecayMs = DecayTimeMs[(adsr1 >> 4) & 7];
        v.SustainMs = SustainTimeMs[adsr2 & 31];
        v.ReleaseMs = 8;
        v.SustainLevel = ((adsr2 >> 5) & 7) + 1;
        switch (v.Stage) {
        case STAGE_ATTACK: KorApplyEnvRate(voice, v.AttackMs, +1, 127); break;
        case STAGE_DECAY: KorApplyEnvRate(voice, v.DecayMs, -1, SustainTarget(v)); break;
        case STAGE_SUSTAIN: KorApplyEnvRate(voice, v.SustainMs, -1, 0); break;
        default: break;
        }
        return;
    }
    if (gain & 0x80) {
        const int n = gain & 31;
        switch ((gain >> 5) & 3) {
        case 0:
            if (KorSetEnvMode(voice, ENV_DEC_LINEAR)) KorApplyEnvRate(voice, IncreaseTimeMs[n], -1, 0);
            break;
        case 1:
            if (KorSetEnvMode(voice, ENV_DEC_EXP)) KorApplyEnvRate(voice, SustainTimeMs[n] >> 1, -1, 0);
            break;
        case 2:
            if (KorSetEnvMode(voice, ENV_INC_LINEAR)) KorApplyEnvRate(voice, IncreaseTimeMs[n], +1, 127);
            break;
        default:
            if (KorSetEnvMode(voice, ENV_INC_BENT)) KorApplyEnvRate(voice, IncreaseTimeMs[n], +1, 127);
            break;
        }
        return;
    }
    if (KorSetEnvMode(voice, ENV_DIRECT)) {
        KorApplyEnvRate(voice, 0, 0, gain & 0x7F);
        KorForceEnvLevel(voice, gain & 0x7F);
    }
}

int KorEnvTickCrossed(int voice)
{
    Voice& v = DspState.Voices[voice];
    const uint32_t steps = static_cast<uint32_t>(v.EnvAcc) >> 16;
    switch (v.Stage) {
    case STAGE_ATTACK:
        LinearIncrease(v, steps);
        v.EnvFine = FineHeight(v.Env);
        if (v.Env >= 126) {
            v.Env = 127;
            v.EnvFine = FULL_HEIGHT_FINE;
            if (v.SustainLevel == 8) {
                v.Stage = STAGE_SUSTAIN;
                KorApplyEnvRate(voice, v.SustainMs, -1, 0);
            } else {
                v.Stage = STAGE_DECAY;
                KorApplyEnvRate(voice, v.DecayMs, -1, SustainTarget(v));
            }
        }
        break;
    case STAGE_DECAY:
        ExponentialSteps(v);
        if (v.Env <= v.EnvTarget) {
            if (v.Env <= 0) {
                KorVoiceEnd(voice);
                return 0;
            }
            v.Stage = STAGE_SUSTAIN;
            KorApplyEnvRate(voice, v.SustainMs, -1, 0);
        }
        break;
    case STAGE_SUSTAIN:
    case STAGE_DEC_EXP:
        ExponentialSteps(v);
        if (v.Env < 1) {
            KorVoiceEnd(voice);
            return 0;
        }
        break;
    case STAGE_RELEASE: {
        uint32_t acc = static_cast<uint32_t>(v.EnvAcc);
        while (acc >= 0x10000) {
            acc -= 0x10000;
            v.EnvFine -= RELEASE_STEP_FINE;
        }
        v.EnvAcc = static_cast<int32_t>(acc);
        v.Env = v.EnvFine >> 24;
        if (v.Env < 1) {
            KorVoiceEnd(voice);
            return 0;
        }
        break;
    }
    case STAGE_GAIN: KorApplyEnvRate(voice, 0, -1, 0); break;
    case STAGE_INC_LINEAR:
    case STAGE_INC_BENT:
        if (v.Stage == STAGE_INC_LINEAR || v.Env < 95) {
            LinearIncrease(v, steps);
            v.EnvFine = FineHeight(v.Env);
        } else {
            // Past the bend the height climbs by a quarter of the linear rate.
            uint32_t acc = static_cast<uint32_t>(v.EnvAcc);
            while (acc >= 0x10000) {
                acc -= 0x10000;
                v.EnvFine += RELEASE_STEP_FINE;
            }
            v.EnvAcc = static_cast<int32_t>(acc);
            v.Env = v.EnvFine >> 24;
        }
        if (v.Env > 125) {
            v.Env = 127;
            v.EnvFine = FULL_HEIGHT_FINE;
            v.Stage = STAGE_GAIN;
            v.EnvMode = ENV_DIRECT;
            KorApplyEnvRate(voice, 0, -1, 0);
        }
        break;
    case STAGE_DEC_LINEAR:
        v.Env -= static_cast<int32_t>(2 * steps);
        v.EnvAcc &= 0xFFFF;
        v.EnvFine = FineHeight(v.Env);
        if (v.Env < 1) {
            KorVoiceEnd(voice);
            return 0;
        }
        break;
    default: break;
    }
    KorUpdateLevels(v);
    return 1;
}
