#include "shell/headless/headless_runner.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/coproc/cart_chips.h"
#include "core/coproc/sdd1.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/persist/file_layer.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_state.h"
#include "core/settings.h"
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"
#include "shell/audio_output.h"
#include "shell/game_files.h"
#include "shell/headless/headless_audio.h"
#include "shell/headless/press_script.h"
#include "shell/png_writer.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shell_hooks.h"
#include "shell/write_report.h"

namespace {

FILE* MessageStream;

void PrintNotice(int, int, const char* text)
{
    if (!MessageStream || !text) return;
    const size_t length = std::strlen(text);
    std::fprintf(MessageStream, "%s%s", text, length && text[length - 1] == '\n' ? "" : "\n");
}

// Starts the core unless it is up already (a test running several times in one process), and
// stops only what it started.
class CoreStartup {
  public:
    explicit CoreStartup(int soundEmulation)
    {
        KorInitSettings(soundEmulation, 1, 1);
        Owned = MemoryMap.RomImage == nullptr;
        Ready = !Owned || KorStartCore();
        if (!Ready) Owned = false;
    }
    ~CoreStartup()
    {
        if (Owned) KorStopCore();
    }
    bool Ready;

  private:
    bool Owned;
};

// Keeps the platform hooks, the shell's core binding and the session as they were before the run.
class HookScope {
  public:
    HookScope() : Saved(Platform), SavedCore(ShellCore), SavedSession(Session) {}
    ~HookScope()
    {
        Platform = Saved;
        ShellCore = SavedCore;
        Session = SavedSession;
    }

  private:
    CoreHooks Saved;
    ShellCoreCalls SavedCore;
    SessionRecord SavedSession;
};

// Controller 1 follows the press script; the frame being run picks its buttons.
PressScript Presses;
int32_t FrameRunning;

uint32_t ScriptPad(int pad)
{
    return pad == 0 ? PAD_CONNECTED | PressScriptButtons(Presses, FrameRunning) : 0;
}

// The raw memory dumps after the last frame; false (with a message) when one cannot be written.
bool WriteDumps(const HeadlessOptions& options, FILE* err)
{
    const struct {
        const std::string& Path;
        const uint8_t* Data;
        size_t Bytes;
    } dumps[] = {
        {options.DumpVramPath, MemoryMap.VideoRam, VIDEO_RAM_BYTES},
        {options.DumpWramPath, MemoryMap.WorkRam, WORK_RAM_BYTES},
        {options.DumpSramPath, MemoryMap.BatteryRam, BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode)},
    };
    bool ok = true;
    for (const auto& dump : dumps) {
        if (dump.Path.empty() || ReplaceFileWhole(dump.Path.c_str(), dump.Data, dump.Bytes)) continue;
        std::fprintf(err, "wrenplayer: %s\n", WriteFailureText(dump.Path, errno).c_str());
        ok = false;
    }
    return ok;
}

// The last drawn frame, kept by the PresentFrame hook while a screenshot is asked for.
std::vector<uint16_t> LastFrame;
int LastFrameLines;

bool KeepFrame()
{
    LastFrameLines = SessionPictureLines();
    LastFrame.assign(FrameBuffer, FrameBuffer + LastFrameLines * FRAME_WIDTH);
    return true;
}

// The screenshot after the last frame; false (with a message) when it cannot be written.
bool WriteScreenshot(const HeadlessOptions& options, FILE* err)
{
    if (options.ScreenshotPath.empty()) return true;
    if (LastFrame.empty()) KeepFrame(); // no frame was drawn: whatever the buffer holds
    if (WritePng565(options.ScreenshotPath.c_str(), LastFrame.data(), FRAME_WIDTH, LastFrameLines,
                    FRAME_WIDTH)) {
        return true;
    }
    std::fprintf(err, "wrenplayer: %s\n", WriteFailureText(options.ScreenshotPath, errno).c_str());
    return false;
}

// --sound plays what the window plays on a first run; a WAV file keeps the chip's own rate and the
// core's start-up settings so that files compare between runs.
void StartSound(const HeadlessOptions& options)
{
    uint32_t rate = HEADLESS_SOUND_RATE;
    if (options.WavPath.empty()) {
        const DefaultTable table = Session.Defaults;
        rate = SoundRates[SettingDefault("SoundQuality", table) & 7];
        EmuSettings.DisableSoundEcho = SettingDefault("DisableSoundEcho", table);
        EmuSettings.InterpolatedSound = SettingDefault("InterpolatedSound", table);
        EmuSettings.FixFrequency = SettingDefault("FixFrequency", table);
    }
    if (options.Echo >= 0) EmuSettings.DisableSoundEcho = options.Echo ? 0 : 1;
    StartHeadlessAudio(options.WavPath, rate ? rate : HEADLESS_SOUND_RATE);
}

void RunFrames(const HeadlessOptions& options, FILE* out)
{
    const auto start = std::chrono::steady_clock::now();
    for (int32_t frame = 0; frame < options.Frames; frame++) {
        FrameRunning = frame;
        ShellCore.EmulateFrame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (options.Bench) {
        std::fprintf(out, "frames: %d\n", options.Frames);
        std::fprintf(out, "seconds: %.3f\n", seconds);
        std::fprintf(out, "fps: %.1f\n", seconds > 0 ? options.Frames / seconds : 0.0);
    }
}

} // namespace

int RunHeadless(const HeadlessOptions& options, FILE* out, FILE* err)
{
    HookScope hooks;
    OpenSession(options.HandheldDefaults ? DefaultTable::Handheld : DefaultTable::Desktop);
    // The handheld keeps the instruction-level SPC700 with its idle-loop sleeping.
    SpcBusCycles = !options.HandheldDefaults;
    KorSdspEnable(!options.HandheldDefaults); // the chip's DSP, else the block mixer
    CoreStartup core(options.Sound ? 1 : 0);
    if (!core.Ready) {
        std::fprintf(err, "Wrenplayer failed to initialize\n");
        return HEADLESS_START_FAILED;
    }
    MessageStream = err;
    if (options.Verbose) Platform.Notify = PrintNotice;
    Sdd1RequestLogMode = options.Sdd1Log;
    std::string scriptError;
    if (!ParsePressScript(options.PressScript, Presses, scriptError)) {
        std::fprintf(err, "wrenplayer: %s\n", scriptError.c_str());
        return HEADLESS_BAD_ARGUMENTS;
    }
    Platform.ReadPad = ScriptPad;
    Platform.HostSeconds = HostClockSeconds;
    LastFrame.clear();
    if (!options.ScreenshotPath.empty()) Platform.PresentFrame = KeepFrame;

    if (!LoadSessionCartridge(options.RomPath.c_str())) {
        std::fprintf(err, "wrenplayer: cannot load the cartridge %s\n", options.RomPath.c_str());
        if (!SessionLoadProblem().empty())
            std::fprintf(err, "wrenplayer: %s\n", SessionLoadProblem().c_str());
        return HEADLESS_NOT_LOADED;
    }
    // As "Load ROM" does; the headless runner never writes the file back, so test material beside
    // a cartridge stays untouched.
    LoadSessionBatteryRam(true);
    if (options.Info) std::fprintf(out, "%s\n", CartridgeInfoLine.c_str());
    if (options.Sound) StartSound(options);
    // A position that cannot be loaded is treated like a cartridge that cannot be loaded.
    if (!options.LoadStatePath.empty() && !LoadSessionPosition(options.LoadStatePath.c_str())) {
        std::fprintf(err, "wrenplayer: cannot load the freeze file %s\n", options.LoadStatePath.c_str());
        return HEADLESS_NOT_LOADED;
    }
    if (HeadlessRunsFrames(options)) RunFrames(options, out);
    const bool shot = WriteScreenshot(options, err);
    const bool wav = !options.Sound || FinishHeadlessAudio(err);
    bool saved = true;
    if (!options.SaveStatePath.empty() && !SaveSessionPosition(options.SaveStatePath.c_str())) {
        std::fprintf(err, "wrenplayer: %s\n", WriteFailureText(options.SaveStatePath, errno).c_str());
        saved = false;
    }
    const bool written = WriteDumps(options, err) && shot && wav && saved;
    std::fflush(out);
    return written ? HEADLESS_DONE : HEADLESS_OUTPUT_FAILED;
}

int HeadlessMain(int argc, const char* const* argv, FILE* out, FILE* err)
{
    HeadlessOptions options;
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, options, error)) {
        std::fprintf(err, "wrenplayer: %s\n%s", error.c_str(), HeadlessUsage);
        return HEADLESS_BAD_ARGUMENTS;
    }
    return RunHeadless(options, out, err);
}
