// The clocked DSP's speed: one second of sound (32000 samples) with all eight voices sounding
// (looping BRR with every filter, ADSR held) and the echo unit filtering with feedback; and the
// 32 -> 48 kHz converter alone. The figure to watch is the time per iteration (one second of sound).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "core/sound/sdsp.h"
#include "core/sound/sdsp_output.h"
#include "core/sound/smp_bus.h"
#include "tests/support/test_support.h"

namespace {

void StartEightVoices()
{
    StartCoreForTest(1);
    std::memset(SpcRam, 0, 0x10000);
    SmpBus.Cycle = 31; // a sample's end, as the SPC700's loop runs the DSP
    KorSdspEnable(true);
    KorSdspReset();
    KorSdspWrite(DSP_DIR, 0x02);
    for (int sample = 0; sample < 8; sample++) {
        const int start = 0x1000 + sample * 0x100;
        for (int block = 0; block < 4; block++) {
            uint8_t* b = SpcRam + start + block * 9;
            const int filter = (sample + block) & 3;
            b[0] = uint8_t((filter ? 0x70 : 0xB0) | filter << 2 | (block == 3 ? 3 : 0));
            for (int i = 1; i < 9; i++)
                b[i] = uint8_t((i * 37 + sample * 11 + block * 5) & 0x77);
        }
        uint8_t* entry = SpcRam + 0x200 + sample * 4;
        entry[0] = entry[2] = uint8_t(start);
        entry[1] = entry[3] = uint8_t(start >> 8);
    }
    const int settings[][2] = {{DSP_FLG, 0x00}, {DSP_MVOLL, 100}, {DSP_MVOLR, 90},
                               {DSP_EVOLL, 50}, {DSP_EVOLR, 40},  {DSP_EFB, 0x50},
                               {DSP_ESA, 0x80}, {DSP_EDL, 5},     {DSP_EON, 0xFF}};
    for (const auto& s : settings)
        KorSdspWrite(s[0], uint8_t(s[1]));
    const int taps[8] = {0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01};
    for (int t = 0; t < 8; t++)
        KorSdspWrite(t * 16 + DSP_COEF, uint8_t(taps[t]));
    for (int v = 0; v < 8; v++) {
        const int base = v * 16, pitch = 0x0600 + v * 0x0380;
        KorSdspWrite(base + DSP_VOLL, uint8_t(60 + v * 5));
        KorSdspWrite(base + DSP_VOLR, uint8_t(100 - v * 5));
        KorSdspWrite(base + DSP_PITCHL, uint8_t(pitch & 0xFF));
        KorSdspWrite(base + DSP_PITCHH, uint8_t(pitch >> 8));
        KorSdspWrite(base + DSP_SRCN, uint8_t(v));
        KorSdspWrite(base + DSP_ADSR1, 0x8F);
        KorSdspWrite(base + DSP_ADSR2, 0xE0);
    }
    KorSdspWrite(DSP_KON, 0xFF);
}

// One second of the DSP, in the pieces the SPC700 runs it in (a whole sample at a time).
void BM_DspOneSecond(benchmark::State& state)
{
    StartEightVoices();
    for (auto _ : state) {
        for (int n = 0; n < 32000; n++) {
            SmpBus.Cycle += 32;
            KorSdspRunTo(SmpBus.Cycle);
        }
        Sdsp.RingRead = Sdsp.RingWrite;
    }
    int sounding = 0;
    for (int v = 0; v < 8; v++)
        sounding += KorSdspRead(v * 16 + 8) != 0;
    if (sounding != 8) state.SkipWithError("voices silent");
    state.counters["voices"] = sounding;
}

// One second of 48 kHz stereo output from 32 kHz frames.
void BM_ConverterOneSecond(benchmark::State& state)
{
    SdspResampler converter;
    KorResamplerSetup(converter, 32000, 48000);
    std::vector<int16_t> out(48000 * 2);
    int16_t value = 0;
    for (auto _ : state) {
        KorResample(converter, out.data(), 48000, [&](int16_t frame[2]) {
            frame[0] = value;
            frame[1] = int16_t(-value);
            value = int16_t(value + 977);
        });
        benchmark::DoNotOptimize(out.data());
    }
    KorResamplerFree(converter);
}

} // namespace

BENCHMARK(BM_DspOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConverterOneSecond)->Unit(benchmark::kMillisecond);
