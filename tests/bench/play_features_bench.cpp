// The cost of the window's play features on the demo's scripted path (sound emulated): a plain
// frame, a frame with the rewind ring on, a frame with 1-3 frames of run-ahead, and one step of
// rewinding. Each case loads the demo as Load ROM does and plays FRAMES frames through PlayOneFrame;
// the CPU time per case divided by FRAMES is the time a shown frame costs. The cartridge is
// build/demo/demo.sfc from the working folder, or $WRENPLAYER_DEMO_ROM.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/core.h"
#include "core/memory/memory_map.h"
#include "core/platform.h"
#include "shell/core_binding.h"
#include "shell/headless/press_script.h"
#include "shell/key_map.h"
#include "shell/play_features.h"
#include "shell/run_state.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"
#include "tests/support/test_support.h"

namespace {
namespace fs = std::filesystem;

constexpr const char* DEMO_PATH = "60:start,100-220:right,130:a,160:b,240:select,290-380:up,300-340:right,"
                                  "350:l,420:select,470-560:left,540:x,585:b";
constexpr int FRAMES = 1200;

// The demo loaded as the window loads it, with a fresh battery RAM; false when it is not built.
bool LoadDemo(const fs::path& folder)
{
    const char* fromEnvironment = std::getenv("WRENPLAYER_DEMO_ROM");
    const std::string rom = fromEnvironment ? fromEnvironment : "build/demo/demo.sfc";
    if (!FileExists(rom)) return false;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(rom, folder / "demo.sfc");
    ResetShellHooks();
    BindShellToCore();
    SettingsPath = (folder / "settings.ini").string();
    Session.Defaults = DefaultTable::Desktop;
    if (!MemoryMap.RomImage && InitCore(1, 1, 1, Session.Defaults) != 1) return false;
    InstallCoreHooks();
    Platform.AudioOpen = [](int, int) { return 0; };
    CompleteLoadRom((folder / "demo.sfc").string());
    ShellSettings.AutoSkip = 0;
    ShellSettings.FrameSkip = 0;
    return RunState == STATE_RUNNING;
}

void PlayPath(benchmark::State& state, bool rewind, uint32_t ahead, bool rewindAtEnd)
{
    const fs::path folder = fs::temp_directory_path() / ("wrenplayer_bench_" + std::to_string(::getpid()));
    PressScript presses;
    std::string error;
    ParsePressScript(DEMO_PATH, presses, error);
    for (auto _ : state) {
        state.PauseTiming();
        if (!LoadDemo(folder)) {
            state.SkipWithError("the demo cartridge is not built");
            break;
        }
        ShellSettings.Rewind = rewind ? 1 : 0;
        ShellSettings.RunAheadFrames = ahead;
        if (rewindAtEnd) { // the steps back are timed, the frames before them not
            for (int frame = 0; frame < FRAMES; ++frame) {
                PadState = PressScriptButtons(presses, frame);
                PlayOneFrame();
            }
            RewindHeld = true;
        }
        state.ResumeTiming();
        for (int frame = 0; frame < FRAMES; ++frame) {
            if (!rewindAtEnd) PadState = PressScriptButtons(presses, frame);
            PlayOneFrame();
        }
        state.PauseTiming();
        state.counters["ring bytes"] = static_cast<double>(Rewind.BytesHeld());
        RewindHeld = false;
        StopPlay();
        ClearRewind();
        state.ResumeTiming();
    }
    state.counters["frames"] = FRAMES;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ShellSettings.RunAheadFrames = 0;
}

void BM_PlainFrames(benchmark::State& state) { PlayPath(state, false, 0, false); }
void BM_RewindRingOn(benchmark::State& state) { PlayPath(state, true, 0, false); }
void BM_RunAhead(benchmark::State& state)
{
    PlayPath(state, false, static_cast<uint32_t>(state.range(0)), false);
}
void BM_RewindSteps(benchmark::State& state) { PlayPath(state, true, 0, true); }
} // namespace

BENCHMARK(BM_PlainFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RewindRingOn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RunAhead)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RewindSteps)->Unit(benchmark::kMillisecond)->Iterations(3);
