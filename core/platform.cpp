/*
 * Holds the hook table the core calls for platform services, filled with do-nothing defaults a
 * shell may replace; KorNotify forwards to whichever Notify hook is set.
 */
#include "core/platform.h"

namespace {
uint32_t NoPad(int) { return 0; }
bool NoPointer(int, int*, int*) { return false; }
bool NoPresent() { return true; }
void Nothing() {}
void NoNotify(int, int, const char*) {}
int NoAudioDevice(int, int) { return 0; }
int64_t NoHostClock() { return 0; }
} // namespace

CoreHooks Platform = {NoPad,   NoPointer, NoPresent,     Nothing,    Nothing,
                      Nothing, NoNotify,  NoAudioDevice, NoHostClock};

void KorResetPlatformHooks()
{
    // The values follow the field order of CoreHooks, as in the initializer above.
    Platform = {NoPad, NoPointer, NoPresent, Nothing, Nothing, Nothing, NoNotify, NoAudioDevice, NoHostClock};
}

void KorNotify(int kind, int code, const char* text) { Platform.Notify(kind, code, text); }
