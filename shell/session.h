// The play session every front end shares (the window through run_state.cpp, the headless runner,
// the libretro core): loading a cartridge, battery RAM and positions, the frame-skip rule, the
// height of the game picture and sound paced by emulated time. It reaches the core only through
// ShellCore (shell/shell_hooks.h), so each front end keeps only what is its own: the window and its
// dialogs, the command line, the libretro calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/settings_store.h"

struct SessionRecord {
    DefaultTable Defaults; // where the settings file's missing values come from
    // Set by a successful load. Battery RAM is written only for a cartridge that loaded: after a
    // failed load the buffer does not belong to the file the side-file name points at.
    bool CartridgeLoaded;
};
extern SessionRecord Session;

// A front end opens the session once, before its first load: ShellCore is bound to the real core
// and `defaults` chosen. (The shell's unit tests bind recorders instead and set Session directly.)
void OpenSession(DefaultTable defaults);

// --- Cartridge ---
// Loads the image at `path` (a file, gzip stream, split set or ZIP archive). On failure the reason,
// when the loader knows one (a chip's missing program file), is in SessionLoadProblem().
bool LoadSessionCartridge(const char* path);
// The same from an image in memory (a libretro front end that keeps the file to itself); a ZIP
// archive is recognised by its first bytes.
bool LoadSessionCartridge(const uint8_t* bytes, size_t byteCount);
const std::string& SessionLoadProblem();
// The loaded game's name from its header, trimmed; "" when none is loaded.
std::string SessionGameName();

// --- Battery RAM ---
// Battery RAM from the side file beside the cartridge (".srm"), or empty when `fromSideFile` is
// false (the libretro front end puts its own copy in afterwards).
void LoadSessionBatteryRam(bool fromSideFile);
// Writes the side file when a cartridge is loaded. A failed write is told through write_report and
// tried again at the next save point; nothing to write is no failure.
void SaveSessionBatteryRam();

// --- Positions (freeze files) ---
bool SaveSessionPosition(const char* path);
bool LoadSessionPosition(const char* path);
// Slot n (0-8): ".000" to ".008" beside the cartridge.
std::string SlotSuffix(int slot);
std::string SlotPath(int slot);

// --- Frame skip ---
// The automatic rule draws every frame while frame ends come closer than this.
constexpr double AUTO_SKIP_FAST_SECONDS = 0.013;
// The decision: the fixed rule draws one frame and then skips `frameSkip`; the automatic rule draws
// every frame while `elapsedSeconds` stays below AUTO_SKIP_FAST_SECONDS and falls back to the fixed
// rule otherwise.
void DecideFrameSkip(bool autoSkip, uint32_t frameSkip, double elapsedSeconds, uint32_t& drawThisFrame,
                     uint32_t& framesSkipped);
// The decision for the next frame into the renderer's record (Render.DrawThisFrame,
// Render.FramesSkipped).
void ApplyFrameSkip(bool autoSkip, uint32_t frameSkip, double elapsedSeconds);
// The next frame is drawn whatever the rule (a fresh load).
void DrawNextFrame();

// --- Picture ---
// The lines the game displays: 239 with the overscan bit of $2133, else 224 (the console shows no
// other count).
constexpr int PICTURE_LINES_NORMAL = 224;
constexpr int PICTURE_LINES_OVERSCAN = 239;
int PictureLinesOf(uint32_t outputHeight);
// The lines of the picture the renderer finished last.
int SessionPictureLines();

// --- Sound paced by emulated time ---
// Without a device to set the pace, sound is owed at every line end in the exact share of a second
// that line stands for (a fraction of integers from the console's master clock, so nothing drifts),
// and mixed in pieces of `pieceSamples` stereo samples: only whole pieces when `wholePieces` (the
// headless WAV keeps the audio pump's 1024-byte blocks), else everything owed once a piece is due,
// the rest at MixOwedSound. Each mixed piece goes to `sink` as interleaved 16-bit left/right values.
using SoundSink = void (*)(const int16_t* interleaved, size_t stereoSamples);
struct SoundPaceRecord {
    uint64_t Remainder; // fraction of a stereo sample owed, in units of 1 / Denominator
    uint64_t Numerator, Denominator;
    uint64_t Owed; // stereo samples due but not mixed yet
    uint32_t PieceSamples;
    bool WholePieces;
    SoundSink Sink;
};
extern SoundPaceRecord SoundPace;
// Opens the sound output for the loaded cartridge's region at `samplesPerSecond` (16-bit stereo,
// un-muted) through ShellCore, and hooks the line-end pump.
void StartPacedSound(uint32_t samplesPerSecond, uint32_t pieceSamples, bool wholePieces, SoundSink sink);
// Mixes what is owed now (whole pieces only when so started).
void MixOwedSound();
