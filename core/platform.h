// The few routines the core needs from whichever platform runs it (window, headless runner, tests).
// Each is a hook the platform may set; the defaults do nothing, so the core runs without a shell.
#pragma once
#include <cstdint>

struct CoreHooks {
    // Button word of controller `pad` (bit 31 = connected).
    uint32_t (*ReadPad)(int pad);
    // Mouse or Super Scope position; false when the platform has no pointer.
    bool (*ReadPointer)(int pad, int* x, int* y);
    // A finished, drawn frame is in the frame buffer.
    bool (*PresentFrame)();
    // Called at the end of every scan line while SoundSync is on.
    void (*AudioPump)();
    // Called at each frame end; decides whether the next frame is drawn.
    void (*UpdateFrameSkip)();
    // The frame end found battery RAM changed and rested long enough: the platform writes the file.
    void (*SaveBatteryRamNow)();
    // A message of the core (kind, code, text).
    void (*Notify)(int kind, int code, const char* text);
    // Opens the sound output for KorSoundInit: sets MixerState.PlaybackRate from the rate table
    // (quality AND 7), clears MixerState.Muted; returns 1, or 0 when no device could be opened.
    int (*AudioOpen)(int quality, int stereo);
};

extern CoreHooks Platform;

// Message kinds of KorNotify.
// Kind 3 of KorNotify: information.
constexpr int NOTIFY_INFO = 3;

void KorNotify(int kind, int code, const char* text);
// Debug progress texts; nothing listens in this system.
inline void KorTrace(const char*) {}

// Restores every hook to its do-nothing default.
void KorResetPlatformHooks();
