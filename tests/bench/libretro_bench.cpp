// 3000 frames of the demo with sound, through the libretro core and a front end that takes every
// picture and sample ("LibretroFrames"), against the headless runner's same 3000 frames
// ("HeadlessFrames"): running as a libretro core must cost no more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "shell/headless/headless_runner.h"
#include "tests/libretro/libretro_front_end.h"

namespace {

constexpr int FRAMES = 3000;

void LibretroFrames(benchmark::State& state)
{
    std::string error;
    if (!OpenCore(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!LoadGamePath(WRENPLAYER_DEMO_ROM)) {
            state.SkipWithError("the demo did not load");
            return;
        }
        for (int frame = 0; frame < FRAMES; frame++) {
            Seen.Samples.clear();
            RunFrame();
        }
        Seen.SamplesPerFrame.clear();
    }
    state.counters["fps"] = benchmark::Counter(FRAMES, benchmark::Counter::kIsIterationInvariantRate);
}

void HeadlessFrames(benchmark::State& state)
{
    HeadlessOptions options;
    options.RomPath = WRENPLAYER_DEMO_ROM;
    options.Frames = FRAMES;
    options.Sound = true;
    for (auto _ : state)
        if (RunHeadless(options, stdout, stderr) != HEADLESS_DONE)
            state.SkipWithError("the headless run failed");
    state.counters["fps"] = benchmark::Counter(FRAMES, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(LibretroFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(HeadlessFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace
