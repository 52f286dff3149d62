// The core's platform hooks pointed at the shell. Apart from the hook tables of shell_hooks.cpp, so
// that a front end with hooks of its own (the libretro core) links the tables without the window's
// shell behind these routines.
#include "core/platform.h"
#include "shell/audio_output.h"
#include "shell/key_map.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/shell_hooks.h"

namespace {
void DiscardNotify(int, int, const char*) {}
bool Present() { return PresentFrame(); }
} // namespace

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
