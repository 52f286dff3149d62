// What the platform-independent shell needs from the window layer and from the core. The window
// layer fills ShellPlatform at start-up and binds ShellCore to the core's routines; the unit tests
// put recorders in their place. Every default does nothing and reports failure where it returns.
#pragma once
#include <cstddef>
#include <cstdint>

// The logical canvas every position, centring and hit test is computed in.
constexpr int CANVAS_WIDTH = 640;
constexpr int CANVAS_HEIGHT = 480;

enum FileDialogKind : int {
    DIALOG_OPEN_ROM,
    DIALOG_LOAD_STATE,
    DIALOG_SAVE_STATE,
};

struct ShellPlatformHooks {
    // The menu bar (the handheld's command bar) is shown while idle or paused.
    void (*ShowMenuBar)(bool shown);
    void (*BringToFront)();
    // Shows `width` x `height` pixels of an RGB565 picture at canvas position (x, y); `pixels` may be
    // null (the surface had no pixel memory), which shows nothing.
    void (*Blit)(const uint16_t* pixels, int width, int height, int pitchBytes, int x, int y);
    // The start or pause screen needs drawing again.
    void (*Repaint)();
    // High-resolution counter and its frequency.
    uint64_t (*ReadCounter)();
    uint64_t (*ReadFrequency)();
    void (*OpenWebPage)();
    // Opens a file dialog; its answer comes back later through the matching Complete... routine.
    void (*OpenFileDialog)(FileDialogKind kind);
    // Opens the modal options dialog of a menu command.
    void (*OpenOptionsDialog)(int command);
    // The window's close message (after an inactive activate message).
    void (*CloseWindow)();
    // A short message over the picture for about two seconds ("Saved position 3").
    void (*ShowNote)(const char* text);
    // A cartridge was loaded (or failed to): the window title follows the game.
    void (*GameChanged)();
};

// The core operations the shell calls, bound to the real core by the window layer.
struct ShellCoreCalls {
    int (*LoadCartridge)(const char* path);
    void (*Reset)();
    int (*LoadBatteryRam)(const char* path);
    int (*SaveBatteryRam)(const char* path);
    int (*SavePosition)(const char* path);
    int (*LoadPosition)(const char* path);
    int (*SetMute)(int muted);
    int (*SoundInit)(int quality, int stereo, int bufferSize);
    int (*InitGraphics)();
    void (*FillSoundBuffer)(uint8_t* buffer, int sampleCount, int byteOffset);
    // The mixer's output rate (samples per second per channel).
    void (*SetPlaybackRate)(uint32_t samplesPerSecond);
    // Where the renderer draws the main screen; null: the core's own picture.
    void (*SetRenderTarget)(uint16_t* pixels);
    // One frame of the machine.
    void (*EmulateFrame)();
    // A cartridge image in memory; null until the core has a loader for bytes (the session then
    // goes through a temporary file and LoadCartridge).
    int (*LoadCartridgeBytes)(const uint8_t* bytes, size_t byteCount);
};

extern ShellPlatformHooks ShellPlatform;
extern ShellCoreCalls ShellCore;

// Back to the do-nothing defaults (tests).
void ResetShellHooks();
// Points the core's platform hooks (pad, pointer, presentation, audio pump, frame skip, battery-RAM
// save, messages, audio open) at the shell.
void InstallCoreHooks();
// The host's clock for the core's battery clocks: seconds since 1970.
int64_t HostClockSeconds();
