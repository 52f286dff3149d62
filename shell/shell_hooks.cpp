/*
 * Do-nothing defaults for every platform hook and core call, copied into the live ShellPlatform
 * and ShellCore at start and again by ResetShellHooks, plus the host clock for the core.
 */
#include "shell/shell_hooks.h"

#include <ctime>

namespace {
void NoMenuBar(bool) {}
void Nothing() {}
void NoBlit(const uint16_t*, int, int, int, int, int) {}
uint64_t NoCounter() { return 0; }
void NoFileDialog(FileDialogKind) {}
void NoDialog(int) {}
void NoNote(const char*) {}

int NoCartridge(const char*) { return 0; }
int NoFile(const char*) { return 0; }
int NoMute(int) { return 0; }
int NoSound(int, int, int) { return 0; }
int NoGraphics() { return 0; }
void NoFill(uint8_t*, int, int) {}
void NoRate(uint32_t) {}
void NoTarget(uint16_t*) {}

// Positional initialisers: the order must follow the ShellPlatformHooks members, so ReadCounter
// and ReadFrequency both get NoCounter and report 0.
constexpr ShellPlatformHooks DefaultPlatform = {NoMenuBar, Nothing,   NoBlit,  Nothing,
                                                NoCounter, NoCounter, Nothing, NoFileDialog,
                                                NoDialog,  Nothing,   NoNote,  Nothing};
// LoadCartridgeBytes stays null, which sends a session through a temporary file and LoadCartridge.
constexpr ShellCoreCalls DefaultCore = {NoCartridge, Nothing,    NoFile, NoFile, NoFile,   NoFile,  NoMute,
                                        NoSound,     NoGraphics, NoFill, NoRate, NoTarget, Nothing, nullptr};
} // namespace

ShellPlatformHooks ShellPlatform = DefaultPlatform;
ShellCoreCalls ShellCore = DefaultCore;

void ResetShellHooks()
{
    ShellPlatform = DefaultPlatform;
    ShellCore = DefaultCore;
}

// std::time gives seconds since 1970, or -1 when the clock cannot be read.
int64_t HostClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
