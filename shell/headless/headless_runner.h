// The headless platform: no window and no audio device. It starts the core, loads the cartridge as
// "Load ROM" does, runs frames and reports what the options ask for.
#pragma once
#include <cstdio>

#include "shell/headless/headless_options.h"

// Exit statuses of the headless runner.
enum HeadlessExit {
    HEADLESS_DONE = 0,
    HEADLESS_START_FAILED = 1,
    HEADLESS_BAD_ARGUMENTS = 2,
    HEADLESS_NOT_LOADED = 3,
    HEADLESS_OUTPUT_FAILED = 4, // a dump file could not be written
};

// Runs with parsed options, writing results to `out` and messages to `err`; returns the exit status.
int RunHeadless(const HeadlessOptions& options, FILE* out, FILE* err);
// The arguments after "--headless": parses them and runs. Returns the exit status.
int HeadlessMain(int argc, const char* const* argv, FILE* out, FILE* err);
