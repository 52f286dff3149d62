// The window program: wrenplayer [ROM].
#pragma once

// Runs the window until it is closed. `romPath` (or null) is loaded at start as "Load ROM" would.
int RunWindow(const char* romPath);
