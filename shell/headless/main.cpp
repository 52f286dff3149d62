// The program's entry point: the window, or the headless runner with --headless.
#include <cstdio>
#include <cstring>

#include "shell/headless/headless_runner.h"
#include "shell/sdl/window_main.h"

namespace {
void PrintUsage(FILE* out)
{
    std::fprintf(
        out,
        "usage: wrenplayer [--fullscreen] [--handheld-defaults] [--verbose] [ROM]\n"
        "       wrenplayer --headless [--frames N] [--sound | --no-sound] [--echo | --no-echo] [--wav PATH]\n"
        "                  [--screenshot PATH] [--press SCRIPT] [--dump-vram PATH] [--dump-wram PATH]\n"
        "                  [--dump-sram PATH] [--load-state PATH] [--save-state PATH] [--info] [--bench]\n"
        "                  [--handheld-defaults] ROM\n"
        "  --fullscreen          start fullscreen (F11 or Alt+Enter switch; the choice is kept)\n"
        "  --handheld-defaults   settings missing from the settings file take the handheld's\n"
        "                        values (no sound, 8000 Hz 8-bit mono, frame skip 5) instead of\n"
        "                        this platform's (48000 Hz 16-bit stereo sound, no fixed skip);\n"
        "                        for very small machines\n"
        "  --verbose             at exit, the sound output's underruns and queue depth\n"
        "keys: F2 save position, F4 load it, F6/F7 previous/next slot, F8 screenshot, F9 mute,\n"
        "      P pause/resume, Esc pause (menu), Tab fast-forward, Ctrl+R reset, F11 fullscreen,\n"
        "      R (held) rewind, \\ (backslash) one frame while paused, Ctrl+Q quit; the game's\n"
        "      buttons, the rewind and frame-advance keys are set in Options > Buttons...\n");
}
} // namespace

int main(int argc, char** argv)
{
    // Help is recognised only as the first argument; later it is an unknown option.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    // --headless must come first; the arguments from argv[2] go to the headless parser, and its
    // HeadlessExit status becomes the process status.
    if (argc > 1 && std::strcmp(argv[1], "--headless") == 0)
        return HeadlessMain(argc - 2, argv + 2, stdout, stderr);
    WindowOptions options;
    // Window options may come in any order around the ROM path; each flag may repeat.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--fullscreen") == 0) {
            options.Fullscreen = true;
        } else if (std::strcmp(arg, "--handheld-defaults") == 0) {
            options.HandheldDefaults = true;
        } else if (std::strcmp(arg, "--verbose") == 0) {
            options.Verbose = true;
        } else if (arg[0] == '-' || !options.RomPath.empty()) {
            PrintUsage(stderr);
            return 2;
        } else {
            options.RomPath = arg;
        }
    }
    // With no ROM given, RomPath stays empty and RunWindow receives it that way.
    return RunWindow(options);
}
