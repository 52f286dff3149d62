// A frame of the demo with the desktop sound settings: the scripted path of tests/demo (Start, walk
// right, Select into the flight), 1200 frames, sound mixed at 48 kHz in 16-bit stereo with echo and
// interpolation, pulled a block at a time by emulated time as an audio device would. scripts/bench
// counts its instructions per frame; the cartridge is build/demo/demo.sfc from the working folder,
// or $WRENPLAYER_DEMO_ROM.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/machine.h"
#include "core/memory/cartridge.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/mixer.h"
#include "shell/headless/press_script.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* DEMO_PATH = "60:start,100-220:right,130:a,160:b,240:select,290-380:up,300-340:right,"
                                  "350:l,420:select,470-560:left,540:x,585:b";
constexpr int FRAMES = 1200;
constexpr uint64_t DESKTOP_RATE = 48000;
constexpr int DESKTOP_QUALITY = 7; // 48000 Hz in the rate table
constexpr int BLOCK_VALUES = 512;  // 1024-byte blocks of 16-bit samples

PressScript Presses;
int32_t FrameRunning;
uint64_t LinesRun, FramesMixed;

uint32_t ScriptPad(int pad)
{
    return pad == 0 ? PAD_CONNECTED | PressScriptButtons(Presses, FrameRunning) : 0;
}

int OpenDesktop(int, int)
{
    MixerState.PlaybackRate = static_cast<int32_t>(DESKTOP_RATE);
    MixerState.Muted = 0;
    return 1;
}

void PumpByEmulatedTime()
{
    LinesRun++;
    const uint64_t linesPerSecond = EmuSettings.Pal ? 313 * 50 : 263 * 60;
    const uint64_t framesDue = LinesRun * DESKTOP_RATE / linesPerSecond;
    uint8_t block[BLOCK_VALUES * 2];
    while (FramesMixed + BLOCK_VALUES / 2 <= framesDue) {
        KorFillSoundBuffer(block, BLOCK_VALUES, 0);
        FramesMixed += BLOCK_VALUES / 2;
    }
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
        Platform.AudioOpen = OpenDesktop;
        Platform.AudioPump = PumpByEmulatedTime;
        if (!KorLoadCartridge(rom.c_str())) {
            state.SkipWithError("the demo cartridge does not load");
            return;
        }
        LinesRun = FramesMixed = 0;
        KorSoundInit(DESKTOP_QUALITY, 1);
        KorSetMute(0);
        for (FrameRunning = 0; FrameRunning < FRAMES; FrameRunning++)
            KorEmulateFrame();
    }
    state.counters["frames"] = FRAMES;
}

} // namespace

BENCHMARK(BM_DemoPathDesktopSound)->Iterations(1)->Unit(benchmark::kMillisecond);
