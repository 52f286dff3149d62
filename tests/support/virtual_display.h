// A virtual X server (Xvfb) for the end-to-end tests of programs with a window.
#pragma once
#include <sys/types.h>

#include <string>

struct VirtualDisplay {
    pid_t Server = -1;
    std::string Name; // ":N", for DISPLAY; empty when the server did not start
};

// Starts Xvfb with one screen of the given size ("1024x768x24") on a free display number; it keeps its
// state when its last client leaves, so short-lived tools can come and go while a program connects.
VirtualDisplay StartVirtualDisplay(const char* screen);
// Ends the server (SIGTERM, then SIGKILL after a few seconds).
void StopVirtualDisplay(VirtualDisplay& display);
