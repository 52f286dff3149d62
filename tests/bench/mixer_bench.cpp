// Mixer speed: one second of sound in the audio pump's blocks with all eight voices sounding and the
// echo unit filtering. The figure to watch is the time per iteration (one second of output).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "tests/support/test_support.h"

namespace {

void Write(int reg, int value)
{
    SpcRam[0xF2] = static_cast<uint8_t>(reg);
    KorDspWrite(static_cast<uint8_t>(value));
}

// Eight looping samples of four blocks each, every filter in use, pitches from a low note to above
// the output rate, echo on every voice with a real filter and feedback.
void StartEightVoices(int rate, int stereo, int sixteenBit, int interpolated)
{
    StartCoreForTest(1);
    EmuSettings.DisableSoundEcho = 0;
    EmuSettings.InterpolatedSound = interpolated;
    std::memset(SpcRam, 0, 0x10000);
    std::memset(&APU, 0, sizeof APU);
    MixerState.PlaybackRate = rate;
    MixerState.StereoOut = stereo;
    MixerState.Bits16 = sixteenBit;
    KorSoundReset(1);
    KorApplyEchoEnable(0);

    Write(DSP_DIR, 0x02);
    for (int sample = 0; sample < 8; sample++) {
        const int start = 0x1000 + sample * 0x100;
        for (int block = 0; block < 4; block++) {
            uint8_t* b = SpcRam + start + block * 9;
            const int filter = (sample + block) & 3;
            b[0] = static_cast<uint8_t>((filter ? 0x70 : 0xB0) | filter << 2 | (block == 3 ? 3 : 0));
            for (int i = 1; i < 9; i++)
                b[i] = static_cast<uint8_t>((i * 37 + sample * 11 + block * 5) & 0x77);
        }
        uint8_t* entry = SpcRam + 0x200 + sample * 4;
        entry[0] = entry[2] = static_cast<uint8_t>(start);
        entry[1] = entry[3] = static_cast<uint8_t>(start >> 8);
    }
    Write(DSP_FLG, 0x00);
    Write(DSP_MVOLL, 100);
    Write(DSP_MVOLR, 90);
    Write(DSP_EVOLL, 50);
    Write(DSP_EVOLR, 40);
    Write(DSP_EFB, 0x50);
    const int taps[8] = {0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01};
    for (int t = 0; t < 8; t++)
        Write(t * 16 + DSP_COEF, taps[t]);
    Write(DSP_EDL, 5);
    Write(DSP_EON, 0xFF);
    for (int v = 0; v < 8; v++) {
        const int base = v * 16;
        const int pitch = 0x0600 + v * 0x0380;
        Write(base + DSP_VOLL, 60 + v * 5);
        Write(base + DSP_VOLR, 100 - v * 5);
        Write(base + DSP_PITCHL, pitch & 0xFF);
        Write(base + DSP_PITCHH, pitch >> 8);
        Write(base + DSP_SRCN, v);
        Write(base + DSP_ADSR1, 0x8F);
        Write(base + DSP_ADSR2, 0xE0); // full height, held
    }
    Write(DSP_KON, 0xFF);
    KorSetMute(0);
}

void MixOneSecond(benchmark::State& state, int rate, int stereo, int sixteenBit, int interpolated)
{
    StartEightVoices(rate, stereo, sixteenBit, interpolated);
    const int valuesPerBlock = sixteenBit ? 512 : 1024;
    const int valuesPerSecond = rate * (stereo ? 2 : 1);
    std::vector<uint8_t> block(1024);
    for (auto _ : state) {
        for (int done = 0; done < valuesPerSecond; done += valuesPerBlock)
            KorFillSoundBuffer(block.data(), valuesPerBlock, 0);
        benchmark::DoNotOptimize(block.data());
    }
    int sounding = 0;
    for (const Voice& v : DspState.Voices)
        sounding += v.Stage != STAGE_SILENT;
    if (sounding != 8 || DspState.EchoOn != 0xFF || DspState.EchoFilterOff)
        state.SkipWithError("voices or echo off");
    state.counters["voices"] = sounding;
}

void BM_Stereo16Bit32kEcho(benchmark::State& state) { MixOneSecond(state, 32000, 1, 1, 0); }
void BM_Stereo16Bit32kEchoInterpolated(benchmark::State& state) { MixOneSecond(state, 32000, 1, 1, 1); }
void BM_Mono8Bit22kEcho(benchmark::State& state) { MixOneSecond(state, 22050, 0, 0, 0); }
// The desktop settings; one iteration, so that scripts/bench can count its instructions exactly.
void BM_Desktop48kStereo16BitEchoInterpolated(benchmark::State& state)
{
    MixOneSecond(state, 48000, 1, 1, 1);
}

} // namespace

BENCHMARK(BM_Stereo16Bit32kEcho)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stereo16Bit32kEchoInterpolated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono8Bit22kEcho)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Desktop48kStereo16BitEchoInterpolated)->Iterations(1)->Unit(benchmark::kMillisecond);
