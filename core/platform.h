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
    // The host's clock in seconds since 1970 for the battery clocks that run with it; 0 = none.
    int64_t (*HostSeconds)();
};

extern CoreHooks Platform;

// Kinds of KorNotify's messages.
enum NotifyKind : int {
    NOTIFY_WARNING = 2,
    NOTIFY_INFO = 3,
    NOTIFY_ERROR = 4,
};
// Their codes, one per message.
enum NotifyCode : int {
    MESSAGE_INFO_LINE = 0,              // the loaded cartridge's info line
    MESSAGE_HEADERS = 1,                // the headers the loader found
    MESSAGE_TYPE_LIED = 2,              // the header's map type was wrong; loading again
    MESSAGE_INTERLEAVED = 3,            // an interleaved image is put in order
    MESSAGE_SOUND_DEVICE_FAILED = 4,    // sound plays on without a device
    MESSAGE_NOT_FREEZE_FILE = 13,       // a freeze file of no known layout
    MESSAGE_NEWER_FREEZE_VERSION = 14,  // a freeze file of a later version
    MESSAGE_OTHER_CARTRIDGES_FILE = 19, // a freeze file saved with another cartridge
    MESSAGE_HEADER_GUESSED = 20,        // an unannounced copier header was dropped
    MESSAGE_MSU1_TRACK_REFUSED = 40,    // an MSU-1 audio track without its "MSU1" header
    MESSAGE_FIRMWARE_MISSING = 41,      // a coprocessor's program file is missing
};

void KorNotify(int kind, int code, const char* text);
// Debug progress texts; nothing listens in this system.
inline void KorTrace(const char*) {}

// Restores every hook to its do-nothing default.
void KorResetPlatformHooks();
