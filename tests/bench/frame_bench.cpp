// A frame of the demo with the desktop sound settings: the scripted path of tests/demo (Start, walk
// right, Select into the flight), 1200 frames, the chip's DSP converted to 48 kHz 16-bit stereo,
// pulled a block at a time by emulated time as an audio device would. scripts/bench
// counts its instructions per frame; the cartridge is build/demo/demo.sfc from the working folder,
// or $WRENPLAYER_DEMO_ROM.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/cartridge/cartridge.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/sdsp.h"
#include "shell/game_files.h"
#include "shell/headless/headless_audio.h"
#include "shell/headless/press_script.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* DEMO_PATH = "60:start,100-220:right,130:a,160:b,240:select,290-380:up,300-340:right,"
                                  "350:l,420:select,470-560:left,540:x,585:b";
constexpr int FRAMES = 1200;
constexpr uint32_t DESKTOP_RATE = 48000;

PressScript Presses;
int32_t FrameRunning;

uint32_t ScriptPad(int pad)
{
    return pad == 0 ? PAD_CONNECTED | PressScriptButtons(Presses, FrameRunning) : 0;
}

void BM_DemoPathDesktopSound(benchmark::State& state)
{
    const char* fromEnvironment = std::getenv("WRENPLAYER_DEMO_ROM");
    const std::string rom = fromEnvironment ? fromEnvironment : "build/demo/demo.sfc";
    std::string error;
    if (!FileExists(rom) || !ParsePressScript(DEMO_PATH, Presses, error)) {
        state.SkipWithError("the demo cartridge is not built");
        return;
    }
    for (auto _ : state) {
        StartCoreForTest(1);
        KorResetPlatformHooks();
        EmuSettings.SixteenBitSound = 1;
        EmuSettings.InterpolatedSound = 1;
        EmuSettings.DisableSoundEcho = 0;
        Platform.ReadPad = ScriptPad;
        if (!KorLoadCartridge(rom.c_str())) {
            state.SkipWithError("the demo cartridge does not load");
            return;
        }
        // The desktop's sound: the chip's DSP converted to 48 kHz (WRENPLAYER_BENCH_BLOCK_MIXER=1: the
        // block mixer, as before that DSP).
        KorSdspEnable(std::getenv("WRENPLAYER_BENCH_BLOCK_MIXER") == nullptr);
        // The headless sound output pulls 1024-byte blocks by emulated time, as an audio device would.
        StartHeadlessAudio("", DESKTOP_RATE);
        for (FrameRunning = 0; FrameRunning < FRAMES; FrameRunning++)
            KorEmulateFrame();
    }
    state.counters["frames"] = FRAMES;
}

} // namespace

BENCHMARK(BM_DemoPathDesktopSound)->Iterations(1)->Unit(benchmark::kMillisecond);
