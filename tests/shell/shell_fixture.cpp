/*
 * Records each window-layer and core call the shell makes as a line of text in Calls, so tests can
 * check the shell's steps in order. InstallRecorders puts these recording functions into
 * ShellPlatform and ShellCore, and resets the shell's globals before each test. The core calls
 * return what Answers holds, so a test sets Answers before driving the shell to choose success or
 * failure. FakeCounter is the clock the shell reads. TempFolder, ReadText and WriteText give tests
 * files on disk.
 */
#include "shell_fixture.h"

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/memory/memory_map.h"
#include "core/picture/frame_buffer.h"
#include "core/picture/render_target.h"
#include "core/picture/renderer_context.h"
#include "core/settings.h"
#include "shell/key_map.h"
#include "shell/run_state.h"
#include "shell/screen_output.h"
#include "shell/session.h"
#include "shell/settings_store.h"

// Cleared by InstallRecorders; entries keep the order in which the calls were made.
std::vector<std::string> Calls;
FakeCoreAnswers Answers;
// Returned by Counter; with Frequency fixed at 1000000, a step of 1000 is one millisecond to the
// shell.
uint64_t FakeCounter;

namespace {
void Record(const std::string& text) { Calls.push_back(text); }

void MenuBar(bool shown) { Record(std::string("menu ") + (shown ? "1" : "0")); }
void Front() { Record("front"); }
void Blit(const uint16_t* pixels, int w, int h, int, int x, int y)
{
    char text[64];
    // For example, a 256 by 224 image at 0,0 records "blit 256x224 at 0,0"; a null pixel pointer
    // appends " empty".
    std::snprintf(text, sizeof text, "blit %dx%d at %d,%d%s", w, h, x, y, pixels ? "" : " empty");
    Record(text);
}
void Repaint() { Record("repaint"); }
uint64_t Counter() { return FakeCounter; }
uint64_t Frequency() { return 1000000; }
void WebPage() { Record("web"); }
void FileDialog(FileDialogKind kind) { Record("file dialog " + std::to_string(kind)); }
void OptionsDialog(int command) { Record("dialog " + std::to_string(command)); }
void Close()
{
    Record("close");
    // Closing also runs OnDestroy, so the steps the shell takes on destroy are recorded right
    // after "close".
    OnDestroy();
}

int LoadCartridge(const char* path)
{
    Record(std::string("load ") + path);
    // The ROM name is set only on a nonzero answer, so a failed load leaves the previous name in
    // place.
    if (Answers.LoadCartridge) MemoryMap.RomFileName = path;
    return Answers.LoadCartridge;
}
void Reset() { Record("reset"); }
int LoadBattery(const char* path)
{
    Record(std::string("load srm ") + path);
    return 1;
}
int SaveBattery(const char* path)
{
    Record(std::string("save srm ") + path);
    // On failure errno is taken from Answers, so the shell sees the error code a test chose.
    if (!Answers.SaveBatteryRam) errno = Answers.SaveBatteryRamError;
    return Answers.SaveBatteryRam;
}
int SavePosition(const char* path)
{
    Record(std::string("save position ") + path);
    return Answers.SavePosition;
}
int LoadPosition(const char* path)
{
    Record(std::string("load position ") + path);
    return Answers.LoadPosition;
}
int Mute(int muted)
{
    Record("mute " + std::to_string(muted));
    return 0;
}
int SoundInit(int quality, int stereo, int)
{
    Record("sound init " + std::to_string(quality) + " " + std::to_string(stereo));
    return 1;
}
int InitGraphics()
{
    Record("init graphics");
    DrawContext.MainPixels = FrameBuffer; // as the renderer's own start-up does
    return Answers.InitGraphics;
}
void Fill(uint8_t*, int count, int) { Record("fill " + std::to_string(count)); }
void Rate(uint32_t rate) { Record("rate " + std::to_string(rate)); }
void Frame() { Record("frame"); }
void Note(const char* text) { Record(std::string("note ") + text); }
void GameChanged() { Record("title"); }
} // namespace

void InstallRecorders()
{
    ResetShellHooks();
    // Positional initialisation: the entries must stay in the order of the ShellPlatform members,
    // and likewise for ShellCore below.
    ShellPlatform = {MenuBar, Front,      Blit,          Repaint, Counter, Frequency,
                     WebPage, FileDialog, OptionsDialog, Close,   Note,    GameChanged};
    // The render target is the real core's: the tests look at where the renderer would draw.
    ShellCore = {LoadCartridge, Reset,     LoadBattery,  SaveBattery, SavePosition, LoadPosition,
                 Mute,          SoundInit, InitGraphics, Fill,        Rate,         KorSetRenderTarget,
                 Frame,         nullptr};
    // Cleared here and again at the end: StopPlay and FreeScreenSurface below may call the
    // recorders, and those calls must not reach the test.
    Calls.clear();
    // Back to the defaults: every core call succeeds and no errno is set.
    Answers = {};
    FakeCounter = 0;
    StopPlay();
    FreeScreenSurface();
    RunState = STATE_IDLE;
    AliveFlag = 1;
    // The shell's steps are checked against the handheld's defaults; this platform's own first-run
    // values have tests of their own.
    Session.Defaults = DefaultTable::Handheld;
    ShellSettings = {};
    // Fixed values, so each test starts from the same settings whatever an earlier test changed.
    ShellSettings.AutoSkip = 1;
    ShellSettings.FrameSkip = 5;
    ShellSettings.Cycles = 100;
    KorInitSettings(0, 0, 1);
    FrameTiming = {};
    ScanlineParity = 0;
    // Zeroed first, so entries the default map does not set hold 0 rather than an earlier test's
    // value.
    ActiveKeyMap.fill(0);
    FillDefaultKeyMap();
    CurrentKeyMap = &ActiveKeyMap;
    PadState = 0;
    MemoryMap.RomFileName.clear();
    MemoryMap.BatteryRamSizeCode = 0;
    Calls.clear();
}

std::vector<std::string> CallsStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : Calls) {
        // rfind from position 0 can only match at the start, so this is a prefix test; an empty
        // prefix matches every call.
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
}

TempFolder::TempFolder()
{
    // A writable array, because mkdtemp replaces the X's in place with a unique name.
    char pattern[] = "/tmp/wrenplayer-shell-XXXXXX";
    const char* made = mkdtemp(pattern);
    // If the folder cannot be made, /tmp is used, and the destructor then leaves it alone.
    path_ = made ? made : "/tmp";
}

TempFolder::~TempFolder()
{
    // The error_code form keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ignored);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // Copies the whole file in one step.
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode writes \r\n pairs as given; the default mode truncates any existing file.
    std::ofstream out(path, std::ios::binary);
    out << text;
}
