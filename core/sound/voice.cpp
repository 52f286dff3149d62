// Voices of the sound DSP: key-on, key-off, the end of a voice, and the block walk of the per-sample
// step (the cheap part of the step is inline in voice.h).
//
// Hardware: a voice plays its BRR sample from the directory entry SRCN, at the 14-bit pitch
// (pitch $1000 = the 32 kHz sample clock); at a block with the end flag it jumps to the loop
// address (loop flag set) or stops, setting its ENDX bit either way. A noise voice outputs the
// shared noise generator instead of its sample but still walks the blocks.
// Simplifications: the pitch is resampled to the output rate with a 16.16 step and optional linear
// interpolation instead of the chip's 4-tap Gaussian filter; the noise generator is a 32-bit shift
// register clocked once per source sample.
#include "core/sound/voice.h"

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/brr.h"
#include "core/sound/envelope.h"
#include "core/sound/mixer.h"

void KorVoiceEnd(int voice)
{
    Voice& v = DspState.Voices[voice];
    v.Stage = STAGE_SILENT;
    v.EnvMode = ENV_NONE;
    const uint8_t bit = static_cast<uint8_t>(1 << voice);
    APU.DspRegs[DSP_ENDX] |= bit;
    APU.DspRegs[DSP_KON] &= static_cast<uint8_t>(~bit);
    APU.DspRegs[DSP_KOF] &= static_cast<uint8_t>(~bit);
    APU.VoicesKeyed &= static_cast<uint8_t>(~bit);
}

void KorKeyOff(int voice)
{
    Voice& v = DspState.Voices[voice];
    if (v.Stage == STAGE_SILENT) return;
    v.Stage = STAGE_RELEASE;
    v.EnvMode = ENV_RELEASE;
    KorApplyEnvRate(voice, 8, -1, 0);
}

void KorKeyOn(int voice)
{
    Voice& v = DspState.Voices[voice];
    const uint8_t* regs = APU.DspRegs + voice * 16;
    v.Stage = STAGE_SILENT;
    v.EnvMode = ENV_NONE;
    v.Env = 0;
    v.EnvFine = 0;
    KorSetEnvelope(voice, regs[DSP_GAIN], regs[DSP_ADSR1], regs[DSP_ADSR2]);

    v.SourceNumber = regs[DSP_SRCN];
    v.Kind = (APU.DspRegs[DSP_NON] >> voice) & 1;
    KorSetVoiceStep(voice, v.PitchHz);

    v.Looping = 0;
    v.NeedDecode = 1;
    v.LastBlock = 0;
    v.History[0] = v.History[1] = 0;
    v.BlockAddr = KorSampleStart(v.SourceNumber);
    v.BlockIndex = 0;
    v.EnvAcc = 0;
    v.NextSample = 0;
    v.InterpStep = 0;

    if (v.EnvMode == ENV_ADSR) {
        if (v.AttackMs != 0) {
            v.Stage = STAGE_ATTACK;
            v.Env = 0;
            v.LevelL = v.LevelR = 0;
            KorApplyEnvRate(voice, v.AttackMs, +1, 127);
        } else if (v.DecayMs != 0 && v.SustainLevel != 8) {
            v.Stage = STAGE_DECAY;
            v.Env = 127;
            KorApplyEnvRate(voice, v.DecayMs, -1, v.SustainLevel * 127 >> 3);
            KorUpdateLevels(v);
        } else {
            v.Stage = STAGE_SUSTAIN;
            v.Env = v.SustainLevel * 127 >> 3;
            KorApplyEnvRate(voice, v.SustainMs, -1, 0);
            KorUpdateLevels(v);
        }
        v.EnvFine = static_cast<int32_t>(static_cast<uint32_t>(v.Env) << 24);
    } else if (v.EnvMode >= ENV_DIRECT) {
        v.Stage = v.EnvMode;
    }
    // Again, now that the rates see the stage the voice starts in.
    KorSetEnvelope(voice, regs[DSP_GAIN], regs[DSP_ADSR1], regs[DSP_ADSR2]);
}

void KorVoiceStartCall(Voice& v, bool interpolate)
{
    KorDecodeBlock(v);
    v.NeedDecode = 0;
    v.Sample = v.Block[0];
    uint32_t index = v.Step >> 16;
    if (index == 0) index = 1;
    if (index >= 16) index = 15;
    v.BlockIndex = index;
    v.NextSample = v.Block[index];
    v.InterpStep = 0;
    if (interpolate && v.Step < 0x10000)
        v.InterpStep = static_cast<int32_t>(static_cast<int64_t>(v.NextSample - v.Sample) * v.Step / 65536);
}

int KorVoiceCross(int voice, Voice& v, uint32_t freq, bool interpolate)
{
    const uint32_t crossed = v.SubPos >> 16;
    v.BlockIndex += crossed;
    v.SubPos &= 0xFFFF;
    v.Sample = v.NextSample;
    if (v.BlockIndex < 16) {
        v.NextSample = v.Block[v.BlockIndex];
    } else if (v.BlockIndex >= STOP_MARK) {
        KorVoiceEnd(voice);
        return 0;
    } else {
        do {
            v.BlockIndex -= 16;
            if (v.LastBlock) {
                if (!v.Looping) {
                    // Hold the last value for one more source sample, then end.
                    v.BlockIndex = STOP_MARK;
                    v.NextSample = v.Sample;
                    break;
                }
                v.LastBlock = 0;
                v.BlockAddr = KorSampleLoop(v.SourceNumber);
                APU.DspRegs[DSP_ENDX] |= static_cast<uint8_t>(1 << voice);
            }
            KorDecodeBlock(v);
        } while (v.BlockIndex >= 16);
        if (v.BlockIndex != STOP_MARK) v.NextSample = v.Block[v.BlockIndex];
    }

    if (v.Kind == VOICE_NOISE) {
        uint32_t noise = MixerState.NoiseReg;
        for (uint32_t i = 0; i < crossed; i++) {
            noise <<= 1;
            if (noise & 0x80000000u) noise ^= 0x40001;
        }
        MixerState.NoiseReg = noise;
        v.InterpStep = 0;
        v.Sample = static_cast<int16_t>(static_cast<int32_t>(noise << 17) >> 17);
    } else if (interpolate && freq < 0x10000) {
        KorStartInterpolation(v.Sample, v.InterpStep, v.NextSample, v.SubPos, freq);
    } else {
        v.InterpStep = 0;
    }
    return 1;
}
