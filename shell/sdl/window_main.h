// The window program: wrenplayer [options] [ROM].
#pragma once
#include <string>

struct WindowOptions {
    std::string RomPath;           // loaded at start as "Load ROM" would; empty: the start screen
    bool Fullscreen = false;       // --fullscreen (kept in the settings file)
    bool HandheldDefaults = false; // --handheld-defaults: missing settings take the handheld's values
    bool Verbose = false;          // --verbose: the sound output's underruns and queue depth at exit
};

// Runs the window until it is closed.
int RunWindow(const WindowOptions& options);
