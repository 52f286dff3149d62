/*
 * Turns the arguments after "--headless" into a HeadlessOptions record and decides whether frames
 * are run. Two tables drive the parse: flag names map to bool members and path names to string
 * members through member pointers, so each argument is matched by name and written straight into
 * the record. --frames and --echo/--no-echo are handled before the tables are searched. After the
 * loop the rules between options are checked and Sound is derived last, so HeadlessRunsFrames and
 * the runner see the finished record.
 */
#include "shell/headless/headless_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Printed by HeadlessMain after the parse error message; the exit statuses listed match
// HeadlessExit.
const char* const HeadlessUsage =
    "usage: wrenplayer --headless [options] ROM\n"
    "  --frames N          frames to run (default 600)\n"
    "  --sound             emulate sound with the window's first-run sound settings (48000 Hz,\n"
    "                      echo, interpolation, fixed frequency); the default, as in the window\n"
    "  --no-sound          sound emulation off: the SPC700 and the sound DSP do not run\n"
    "  --echo, --no-echo   sound echo on or off whatever the default\n"
    "  --handheld-defaults the handheld's sound settings (8000 Hz, no echo, no interpolation)\n"
    "  --wav PATH          write the mixed sound as a WAV file at the sound chip's own 32000 Hz with\n"
    "                      the core's start-up sound settings, so files compare (implies --sound)\n"
    "  --screenshot PATH   write the last drawn frame as a PNG\n"
    "  --press SCRIPT      controller 1 script: FRAME[-FRAME]:BUTTON[+BUTTON],...\n"
    "  --dump-vram PATH, --dump-wram PATH, --dump-sram PATH   raw memory after the last frame\n"
    "  --load-state PATH   load a freeze file before running\n"
    "  --save-state PATH   save a freeze file after running\n"
    "  --info              print the cartridge info line (alone: load, print and stop)\n"
    "  --bench             print frames, seconds and fps after the run\n"
    "  --verbose           the core's messages on standard error\n"
    "  --sdd1-log          S-DD1: log transfers in a \".dat\" file beside the cartridge, undecoded\n"
    "exit status: 0 done, 2 bad arguments, 3 the cartridge or the freeze file could not be loaded\n";

namespace {

// Upper bound for --frames; it fits in int32_t, so the cast in ParseFrameCount cannot overflow.
constexpr long MAX_FRAMES = 100000000;

bool ParseFrameCount(const char* text, int32_t* frames)
{
    // Empty text is refused here because strtol would consume nothing, leave end on the terminator
    // and pass the check below.
    if (!*text) return false;
    char* end = nullptr;
    // Cleared so that an ERANGE seen afterwards comes from this strtol call alone.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Refuses trailing characters ("60x"), overflow, negatives and counts above MAX_FRAMES; "0" is
    // accepted and runs no frames, and leading spaces or a '+' pass because strtol skips them.
    if (*end || errno || value < 0 || value > MAX_FRAMES) return false;
    *frames = static_cast<int32_t>(value);
    return true;
}

struct PathOption {
    const char* Name;
    std::string HeadlessOptions::*Field;
};

// Options whose value is the next argument; the value is stored as given, with no check that the
// path exists.
const PathOption PathOptions[] = {
    {"--wav", &HeadlessOptions::WavPath},
    {"--screenshot", &HeadlessOptions::ScreenshotPath},
    {"--press", &HeadlessOptions::PressScript},
    {"--dump-vram", &HeadlessOptions::DumpVramPath},
    {"--dump-wram", &HeadlessOptions::DumpWramPath},
    {"--dump-sram", &HeadlessOptions::DumpSramPath},
    {"--load-state", &HeadlessOptions::LoadStatePath},
    {"--save-state", &HeadlessOptions::SaveStatePath},
};

struct FlagOption {
    const char* Name;
    bool HeadlessOptions::*Field;
};

// Options that only set their bool to true, so giving one twice changes nothing.
const FlagOption FlagOptions[] = {
    {"--sound", &HeadlessOptions::SoundGiven},
    {"--no-sound", &HeadlessOptions::NoSound},
    {"--info", &HeadlessOptions::Info},
    {"--bench", &HeadlessOptions::Bench},
    {"--verbose", &HeadlessOptions::Verbose},
    {"--sdd1-log", &HeadlessOptions::Sdd1Log},
    {"--handheld-defaults", &HeadlessOptions::HandheldDefaults},
};

} // namespace

bool HeadlessRunsFrames(const HeadlessOptions& o)
{
    // True unless Info is set and nothing that needs frames was asked for; --verbose, --no-sound,
    // --echo, --sdd1-log and --handheld-defaults leave an --info run at load, print and stop.
    return !o.Info || o.FramesGiven || o.SoundGiven || o.Bench || !o.WavPath.empty() ||
           !o.ScreenshotPath.empty() || !o.PressScript.empty() || !o.DumpVramPath.empty() ||
           !o.DumpWramPath.empty() || !o.DumpSramPath.empty() || !o.LoadStatePath.empty() ||
           !o.SaveStatePath.empty();
}

bool ParseHeadlessOptions(int argc, const char* const* argv, HeadlessOptions& options, std::string& error)
{
    // Reset first so a reused record keeps no values from an earlier parse.
    options = HeadlessOptions();
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--frames") == 0) {
            if (!hasValue || !ParseFrameCount(argv[++i], &options.Frames)) {
                error = "--frames needs a whole number of frames";
                return false;
            }
            options.FramesGiven = true;
            continue;
        }
        if (std::strcmp(arg, "--echo") == 0 || std::strcmp(arg, "--no-echo") == 0) {
            // arg[2] is the character after the dashes: 'e' for --echo, 'n' for --no-echo; when
            // both appear, the last one wins.
            options.Echo = arg[2] == 'e' ? 1 : 0;
            continue;
        }
        bool known = false;
        for (const FlagOption& flag : FlagOptions) {
            if (std::strcmp(arg, flag.Name) == 0) {
                options.*flag.Field = true;
                known = true;
            }
        }
        for (const PathOption& path : PathOptions) {
            if (std::strcmp(arg, path.Name) != 0) continue;
            // Only an empty or absent next argument is refused, so "--wav --info" sets WavPath to
            // "--info".
            if (!hasValue || !*argv[i + 1]) {
                error = std::string(path.Name) + " needs a value";
                return false;
            }
            options.*path.Field = argv[++i];
            known = true;
        }
        if (known) continue;
        // A lone "-" is not taken as an option and falls through as a ROM path.
        if (arg[0] == '-' && arg[1] != 0) {
            error = std::string("unknown option ") + arg;
            return false;
        }
        if (!options.RomPath.empty()) {
            error = "only one ROM can be given";
            return false;
        }
        options.RomPath = arg;
    }
    if (options.RomPath.empty()) {
        error = "no ROM given";
        return false;
    }
    // Checked after the loop so the conflict is found whatever the order of the options.
    if (options.NoSound && (options.SoundGiven || !options.WavPath.empty())) {
        error = "--no-sound cannot be given with --sound or --wav";
        return false;
    }
    // Only NoSound turns sound off, so --wav without --sound still leaves Sound on.
    options.Sound = !options.NoSound;
    return true;
}
