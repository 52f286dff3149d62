#include "shell/shell_hooks.h"

#include <ctime>

#include "core/platform.h"
#include "shell/audio_output.h"
#include "shell/key_map.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"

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

constexpr ShellPlatformHooks DefaultPlatform = {NoMenuBar, Nothing,      NoBlit,   Nothing, NoCounter, NoCounter,
                                                Nothing,   NoFileDialog, NoDialog, Nothing, NoNote,    Nothing};
constexpr ShellCoreCalls DefaultCore = {NoCartridge, Nothing, NoFile, NoFile, NoFile,   NoFile,  NoMute,
                                        NoSound,     NoGraphics, NoFill, NoRate, NoTarget, Nothing};

void DiscardNotify(int, int, const char*) {}
bool Present() { return PresentFrame(); }
} // namespace

ShellPlatformHooks ShellPlatform = DefaultPlatform;
ShellCoreCalls ShellCore = DefaultCore;

void ResetShellHooks()
{
    ShellPlatform = DefaultPlatform;
    ShellCore = DefaultCore;
}

void InstallCoreHooks()
{
    Platform.ReadPad = KorReadPad;
    Platform.ReadPointer = KorReadPointer;
    Platform.PresentFrame = Present;
    Platform.AudioPump = AudioPump;
    Platform.UpdateFrameSkip = UpdateFrameSkip;
    Platform.SaveBatteryRamNow = SaveBatteryRamNow;
    Platform.Notify = DiscardNotify;
    Platform.AudioOpen = AudioOpen;
    Platform.HostSeconds = HostClockSeconds;
}

int64_t HostClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
