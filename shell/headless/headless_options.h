// The headless platform's command line: wrenplayer --headless [options] ROM.
#pragma once
#include <cstdint>
#include <string>

struct HeadlessOptions {
    int32_t Frames = 600;          // frames to run
    bool FramesGiven = false;      // --frames appeared
    bool Sound = true;             // emulate sound ("Sound Emulation" on) with the window's sound settings
    bool SoundGiven = false;       // --sound appeared
    bool NoSound = false;          // --no-sound: the sound unit stays off (the SPC700 does not run)
    int Echo = -1;                 // --echo 1, --no-echo 0, else the settings' default
    bool HandheldDefaults = false; // the handheld's sound settings instead of this platform's
    std::string WavPath;           // mixed sound as a WAV file (implies Sound)
    std::string ScreenshotPath;    // last drawn frame as a PNG
    std::string PressScript;       // controller 1 script: FRAME[-FRAME]:BUTTON[+BUTTON],...
    std::string DumpVramPath, DumpWramPath, DumpSramPath;
    std::string LoadStatePath, SaveStatePath;
    bool Info = false;    // print the cartridge info line
    bool Bench = false;   // print frames, seconds and fps after the run
    bool Verbose = false; // the core's messages on standard error
    bool Sdd1Log = false; // S-DD1 request-log mode (a debugging aid) instead of decompression
    std::string RomPath;
};

// Frames are run unless only --info (and --verbose) was asked for.
bool HeadlessRunsFrames(const HeadlessOptions& options);

// Parses the arguments that follow "--headless". False with a message in `error` for an unknown
// option, a missing or malformed value, a missing ROM or more than one ROM.
bool ParseHeadlessOptions(int argc, const char* const* argv, HeadlessOptions& options, std::string& error);

extern const char* const HeadlessUsage;
