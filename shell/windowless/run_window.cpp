// The window of a build without SDL2 and Dear ImGui (-DWRENPLAYER_WINDOW=OFF, as in the ARM cross
// build): the program is the headless runner only.
#include <cstdio>

#include "shell/sdl/window_main.h"

int RunWindow(const WindowOptions&)
{
    std::fprintf(stderr, "wrenplayer: built without the window; use --headless\n");
    return 2;
}
