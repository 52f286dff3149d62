// Drops a file on a window the way a file manager does, through the X drag-and-drop protocol (Xdnd):
// enter, position, drop, then hand the file's URI over when the window asks for it. libX11 is opened
// at run time, so the test program needs no link to it.
#pragma once
#include <string>

// `window` is the target's X window id (decimal, as xdotool prints it); (x, y) a point in it on the
// screen. True when the window took the drop (it asked for the data and said it finished).
bool DropFileOnWindow(const std::string& window, int screenX, int screenY, const std::string& path);
