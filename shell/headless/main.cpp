// The program's entry point: the window, or the headless runner with --headless.
#include <cstdio>
#include <cstring>

#include "shell/headless/headless_runner.h"
#include "shell/sdl/window_main.h"

namespace {
void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: wrenplayer [ROM]\n"
                 "       wrenplayer --headless [--frames N] [--sound] [--wav PATH] [--screenshot PATH]\n"
                 "                  [--press SCRIPT] [--dump-vram PATH] [--dump-wram PATH] [--dump-sram PATH]\n"
                 "                  [--load-state PATH] [--save-state PATH] [--info] [--bench] ROM\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) return HeadlessMain(argc - 2, argv + 2, stdout, stderr);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        PrintUsage();
        return 2;
    }
    return RunWindow(argc == 2 ? argv[1] : nullptr);
}
