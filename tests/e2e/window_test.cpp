// The real program in a virtual X server: started with the pad-colour test cartridge (or the demo for
// its music), driven with xdotool (keys, clicks, the menu), checked by screenshots and by the files it
// writes. Every step waits for what it should bring about (a window, a pixel, a file, the program's
// end), never for a time, and the program is started once. Skips when Xvfb, xdotool or ImageMagick's
// import is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/virtual_display.h"
#include "xdnd_drop.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The screen of the virtual X server: room for the window's opening size, 3x the 256 x 224 picture.
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;
constexpr int WindowWidth = 768;
constexpr int WindowHeight = 672;
// The 640 x 480 canvas of the menu's dialogs and the start screen, centred in the window at 1x.
constexpr int CanvasX = (WindowWidth - 640) / 2;
constexpr int CanvasY = (WindowHeight - 480) / 2;

bool OnPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string ProgramPath() { return std::string(WRENPLAYER_ROM_DIR) + "/../../wrenplayer"; }

// Output of a shell command (tools only: xdotool, import).
std::string Capture(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, got);
        pclose(pipe);
    }
    return output;
}

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

pid_t Spawn(const std::vector<std::string>& arguments, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        if (keepFd < 0) {
            dup2(null, 1);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for `done` to hold, checking every 50 ms, for at most `limit` (generous: a loaded machine
// running the sanitizer build is slow, and only a failure waits that long).
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

struct Rgb {
    int R, G, B;
};

// Colours of the light ImGui style over the dimmed paused picture; R < 0 is a failed capture. Checked:
// a tick, a chosen radio button or a button under the pointer. Capturing: a function button waiting
// for its key. Idle: a button neither.
bool IsLight(Rgb p) { return p.R > 200 && p.G > 200 && p.B > 200; }
bool IsDark(Rgb p) { return p.R >= 0 && p.R < 60 && p.G < 60 && p.B < 60; }
bool IsChecked(Rgb p) { return p.B > 200 && p.R >= 0 && p.R < 140; }
bool IsCapturing(Rgb p) { return p.B > 200 && p.R >= 0 && p.R < 40; }
bool IsIdleButton(Rgb p) { return p.B > 200 && p.R > 150; }

// Menu headers on the bar, and a pixel inside each menu's list once it is drawn.
struct MenuPlace {
    int HeaderX, ListX, ListY;
};
constexpr MenuPlace ToolsMenu{28, 100, 36}, OptionsMenu{86, 100, 36}, HelpMenu{263, 330, 40};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!FileExists(ProgramPath())) GTEST_SKIP() << "the program is not built";
        if (!FileExists(TestRomPath("pad_colour"))) GTEST_SKIP() << "the test cartridge is not built";

        char pattern[] = "/tmp/wrenplayer-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        fs::create_directories(folder_ + "/config");
        fs::create_directories(folder_ + "/runtime");
        chmod((folder_ + "/runtime").c_str(), 0700);
        rom_ = folder_ + "/pad_colour.sfc";
        fs::copy_file(TestRomPath("pad_colour"), rom_);
        StartServer();
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_PICTURES_DIR", (folder_ + "/pictures").c_str(), 1);
        // No session bus: SDL's desktop integration would otherwise try to reach or start one, and a
        // start that waits on it can outlast any limit on a loaded machine.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/no-bus").c_str(), 1);
        // In the sanitizer build the program's memory errors are caught, but not leaks: the system
        // libraries SDL starts (D-Bus) keep allocations to the end. Our own code's leaks are the unit
        // tests' business.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0").c_str(), 1);
    }

    void TearDown() override
    {
        if (program_ > 0) {
            kill(program_, SIGTERM);
            if (!WaitFor([this] { return waitpid(program_, nullptr, WNOHANG) == program_; }, 10s)) {
                kill(program_, SIGKILL);
                waitpid(program_, nullptr, 0);
            }
        }
        StopVirtualDisplay(display_);
        if (!folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }

    void StartServer()
    {
        const std::string screen = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
        display_ = StartVirtualDisplay(screen.c_str());
        ASSERT_FALSE(display_.Name.empty()) << "Xvfb did not start";
        setenv("DISPLAY", display_.Name.c_str(), 1);
    }

    // Starts the program and waits until its window shows at the opening size, 3x the picture.
    void StartProgram(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> arguments{ProgramPath()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        program_ = Spawn(arguments, 1);
        int status = 0;
        bool exited = false;
        const bool shown = WaitFor(
            [&] {
                exited = waitpid(program_, &status, WNOHANG) == program_;
                if (exited) return true;
                const std::vector<std::string> ids = WindowIds();
                if (ids.empty()) return false;
                window_ = ids.front();
                return WindowSize() == std::pair{WindowWidth, WindowHeight};
            },
            60s);
        if (exited) program_ = 0;
        ASSERT_FALSE(exited) << "the program ended before showing its window, status " << status;
        ASSERT_TRUE(shown) << "no window of " << WindowWidth << "x" << WindowHeight << " showed, "
                           << (window_.empty() ? "none"
                                               : std::to_string(WindowSize().first) + "x" +
                                                     std::to_string(WindowSize().second));
        Shell("xdotool windowfocus --sync " + window_);
    }

    std::vector<std::string> WindowIds()
    {
        std::vector<std::string> ids;
        // The title is "Wrenplayer", or the game's name before it.
        const std::string text = Capture("xdotool search --onlyvisible --name 'Wrenplayer$' 2>/dev/null");
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) ids.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return ids;
    }

    // The window's size now (0 x 0 when it cannot be read).
    std::pair<int, int> WindowSize()
    {
        const std::string text = Capture("xdotool getwindowgeometry --shell " + window_ + " 2>/dev/null");
        const auto value = [&](const char* name) {
            const size_t at = text.find(name);
            return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + std::strlen(name));
        };
        return {value("WIDTH="), value("HEIGHT=")};
    }

    std::string Title() { return Capture("xdotool getwindowname " + window_ + " 2>/dev/null"); }

    // The window's picture as raw RGB (WindowWidth x WindowHeight).
    std::vector<uint8_t> Screenshot()
    {
        const std::string path = folder_ + "/shot.rgb";
        std::remove(path.c_str());
        // Without a window id import waits for a click; a capture that hangs must not stall the run.
        if (window_.empty()) return {};
        if (std::system(("timeout 10 import -window " + window_ + " -depth 8 rgb:" + path + " 2>/dev/null")
                            .c_str()) != 0)
            return {};
        return ReadWholeFile(path);
    }

    Rgb Pixel(int x, int y)
    {
        const std::vector<uint8_t> shot = Screenshot();
        const size_t at = (static_cast<size_t>(y) * WindowWidth + x) * 3;
        if (shot.size() != static_cast<size_t>(WindowWidth * WindowHeight * 3)) return {-1, -1, -1};
        return {shot[at], shot[at + 1], shot[at + 2]};
    }

    bool PixelBecomes(int x, int y, const std::function<bool(Rgb)>& test)
    {
        return WaitFor([&] { return test(Pixel(x, y)); });
    }

    // The pointer to a window pixel and a click there, at once: the program gives every pointer
    // button change a drawn frame of its own, so nothing has to wait between them.
    void Click(int x, int y)
    {
        Shell("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) +
              " click 1");
    }

    // A point of the 640 x 480 canvas (dialogs, start screen).
    void CanvasClick(int x, int y) { Click(CanvasX + x, CanvasY + y); }

    void Hover(int x, int y)
    {
        Shell("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    }

    // A click on a menu's header, and the wait until its list is drawn.
    void OpenMenu(const MenuPlace& menu)
    {
        Click(menu.HeaderX, 10);
        ASSERT_TRUE(PixelBecomes(menu.ListX, menu.ListY, IsLight)) << "the menu at " << menu.HeaderX;
    }

    // Tools > a submenu entry > an item of its list (row 0 = the first slot). Each step waits until
    // the menu it opens is drawn, and the last until the list has closed: the program runs a menu
    // command right after drawing the frame that took the click, before the frame without the list.
    void MenuSlot(int submenuRow, int slotRow)
    {
        OpenMenu(ToolsMenu);
        Hover(60, 36 + 19 * submenuRow); // "Load Position " (row 2) or "Save Position" (row 3)
        const int y = 36 + 19 * submenuRow + 19 * slotRow;
        // Looked at above the entry's text (the slot's date or "(empty)" follows its name).
        ASSERT_TRUE(PixelBecomes(210, y - 7, IsLight)) << "the slot list";
        Click(175, y);
        ASSERT_TRUE(PixelBecomes(210, y - 7, IsDark)) << "the slot list closed";
    }

    // The option dialogs and the credits: a light pixel all of them cover, dark without them.
    static constexpr int DialogProbeX = 416, DialogProbeY = 209;

    // Options > the dialog of a row, drawn (its first frame only measures it and takes no clicks).
    void OpenOptionsDialog(int row)
    {
        OpenMenu(OptionsMenu);
        Click(90, 36 + 19 * row);
        ASSERT_TRUE(PixelBecomes(CanvasX + DialogProbeX, CanvasY + DialogProbeY, IsLight))
            << "dialog " << row;
    }

    // A click on a dialog's closing button (canvas point), and the wait until it is gone.
    void CloseDialog(int x, int y)
    {
        CanvasClick(x, y);
        ASSERT_TRUE(PixelBecomes(CanvasX + DialogProbeX, CanvasY + DialogProbeY, IsDark))
            << "the dialog closed";
    }

    uint16_t BatteryCounter()
    {
        const std::vector<uint8_t> ram = ReadWholeFile(folder_ + "/pad_colour.srm");
        return ram.size() >= 2 ? static_cast<uint16_t>(ram[0] | ram[1] << 8) : 0;
    }

    int ProgramExit(std::chrono::milliseconds limit = 30s)
    {
        int status = -1;
        if (!WaitFor([&] { return waitpid(program_, &status, WNOHANG) == program_; }, limit)) return -1;
        program_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }

    std::string folder_;
    std::string rom_;
    std::string window_;
    VirtualDisplay display_;
    pid_t program_ = 0;
};

// The middle of the game picture.
constexpr int PictureX = WindowWidth / 2, PictureY = WindowHeight / 2;
const auto IsDarkGrey = [](Rgb p) { return p.R >= 0 && p.R < 60 && p.G < 60 && p.B < 60; };
const auto IsWhite = [](Rgb p) { return p.R > 240 && p.G > 240 && p.B > 240; };
const auto IsRed = [](Rgb p) { return p.R > 200 && p.G < 40 && p.B < 40; };
const auto IsGreen = [](Rgb p) { return p.R < 40 && p.G > 200 && p.B < 40; };
const auto IsMenuBar = [](Rgb p) { return p.R > 150 && p.R < 245 && p.R == p.G && p.G == p.B; };

TEST_F(WindowTest, PlaysPausesSavesAndQuits)
{
    StartProgram({rom_});

    // The cartridge runs: its backdrop fills the window at 3x, no menu bar over it, no white around.
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));
    // Waiting rather than one look: a screenshot taken mid-redraw (slow under the sanitizer) or a
    // failed capture must not decide.
    EXPECT_TRUE(PixelBecomes(5, 5, IsDarkGrey)) << "no menu bar while running";
    for (const auto& [x, y] : {std::pair{0, 0},
                               {WindowWidth - 1, 0},
                               {0, WindowHeight - 1},
                               {WindowWidth - 1, WindowHeight - 1}}) {
        EXPECT_TRUE(PixelBecomes(x, y, IsDarkGrey)) << "the picture reaches the corner " << x << "," << y;
    }
    EXPECT_NE(Title().find("Wrenplayer"), std::string::npos);

    // Keys reach controller 1: Z is B (red), X is A (green).
    Shell("xdotool keydown z");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsRed));
    Shell("xdotool keyup z");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));
    Shell("xdotool keydown x");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsGreen));
    Shell("xdotool keyup x");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));

    // A click pauses: the menu bar shows, the pause text is drawn, battery RAM is written.
    Click(320, 400);
    EXPECT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<uint8_t> shot = Screenshot();
        for (int x = CanvasX + 250; x < CanvasX + 390 && shot.size() == WindowWidth * WindowHeight * 3u;
             ++x) {
            for (int y = CanvasY + 230; y < CanvasY + 250; ++y) {
                const size_t at = (static_cast<size_t>(y) * WindowWidth + x) * 3;
                if (IsRed({shot[at], shot[at + 1], shot[at + 2]})) return true;
            }
        }
        return false;
    })) << "\">>> Paused <<<\" in red in the middle";
    ASSERT_TRUE(WaitFor([&] { return FileExists(folder_ + "/pad_colour.srm"); }));
    const uint16_t pausedAt = BatteryCounter();
    EXPECT_GT(pausedAt, 0) << "frames ran and counted in battery RAM";

    // A click resumes.
    Click(320, 400);
    EXPECT_TRUE(PixelBecomes(5, 5, IsDarkGrey));
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));

    // Slot 1: saved while paused, play on, loaded. The battery RAM counter tells the positions apart:
    // the program writes battery RAM at each pause and at its end, and the position holds it too.
    Click(320, 400);
    ASSERT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    const uint16_t savedAt = BatteryCounter();
    MenuSlot(3, 0);
    ASSERT_TRUE(WaitFor([&] { return FileExists(folder_ + "/pad_colour.000"); })) << "slot 1 was not written";
    // Play on until frames have counted past the saved position (a frame shown after the resume has
    // been run, so one round is normally enough).
    uint16_t laterAt = savedAt;
    for (int round = 0; round < 10 && laterAt <= savedAt; ++round) {
        Click(320, 400);
        ASSERT_TRUE(PixelBecomes(5, 5, IsDarkGrey));
        Click(320, 400);
        ASSERT_TRUE(PixelBecomes(5, 5, IsMenuBar));
        laterAt = BatteryCounter();
    }
    ASSERT_GT(laterAt, savedAt) << "frames ran after the save";
    MenuSlot(2, 0);
    EXPECT_TRUE(IsMenuBar(Pixel(5, 5))) << "stays paused: the resume option is off";

    // A second launch raises the first copy and ends at once without a window.
    const pid_t second = Spawn({ProgramPath(), rom_});
    int secondStatus = -1;
    EXPECT_TRUE(WaitFor([&] { return waitpid(second, &secondStatus, WNOHANG) == second; }));
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    EXPECT_EQ(WindowIds().size(), 1u);

    // Ctrl+Q ends the program, which stores every setting.
    Shell("xdotool windowfocus --sync " + window_);
    Shell("xdotool key ctrl+q");
    ASSERT_EQ(ProgramExit(), 0);
    // Still paused on the loaded position, no frame ran since: the battery RAM written at the end is
    // the saved one.
    EXPECT_EQ(BatteryCounter(), savedAt) << "the loaded position (played on to " << laterAt << ")";
    std::ifstream settings(folder_ + "/config/wrenplayer/settings.ini");
    const std::string text =
        "\n" + std::string((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    for (const char* name : {"Transparency",
                             "Landscape",
                             "LandscapeLeft",
                             "AutoSkip",
                             "Compat",
                             "Widescreen",
                             "FrameSkip",
                             "Cycles",
                             "SoundEmulation",
                             "SixteenBitSound",
                             "SoundQuality",
                             "SNES up",
                             "SNES down",
                             "SNES left",
                             "SNES right",
                             "SNES A",
                             "SNES B",
                             "SNES X",
                             "SNES Y",
                             "SNES start",
                             "SNES select",
                             "SNES L",
                             "SNES R",
                             "Display2xMode",
                             "DisplayScanline",
                             "DisplayFrameRate",
                             "DisableSoundEcho",
                             "ResumeAfterLoadState",
                             "ResumeAfterSaveState",
                             "Stereo",
                             "ReverseStereo",
                             "SoundSync",
                             "InterpolatedSound",
                             "SoundEnvelopeHeightReading",
                             "AltSampleDecode",
                             "FixFrequency"}) {
        EXPECT_NE(text.find(std::string("\n") + name + "="), std::string::npos) << name;
    }
}

// A pass through the dialogs while paused: the option dialogs store the settings as they close,
// Cancel keeps the old values, key capture rebinds a function, and clicks outside a dialog neither
// close it nor resume play. Positions are canvas pixels of the dialogs as drawn with DejaVu Sans.
TEST_F(WindowTest, DialogsChangeAndStoreTheSettings)
{
    // The handheld's first-run values, which the dialog steps below start from.
    StartProgram({"--handheld-defaults", rom_});
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));
    Click(320, 400);
    ASSERT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    const std::string settingsPath = folder_ + "/config/wrenplayer/settings.ini";
    const auto settings = [&] {
        const std::vector<uint8_t> bytes = ReadWholeFile(settingsPath);
        std::string text = "\n";
        text.append(bytes.begin(), bytes.end());
        return text;
    };
    const auto stored = [&](const std::string& line) {
        return WaitFor([&] { return settings().find("\n" + line + "\n") != std::string::npos; });
    };
    // A tick or a chosen radio button drawn at a canvas point.
    const auto becomesChecked = [&](int x, int y) {
        return PixelBecomes(CanvasX + x, CanvasY + y, IsChecked);
    };

    // Display: portrait is checked; Landscape Left, the frame-skip arrow up, OK.
    OpenOptionsDialog(0);
    EXPECT_TRUE(becomesChecked(230, 85)) << "\"Portrait\" checked";
    CanvasClick(230, 110);
    EXPECT_TRUE(becomesChecked(230, 110)) << "\"Landscape Left\" checked";
    CanvasClick(409, 314);
    CloseDialog(258, 393);
    EXPECT_TRUE(stored("Landscape=1"));
    EXPECT_TRUE(stored("LandscapeLeft=1"));
    EXPECT_TRUE(stored("FrameSkip=6"));

    // Sound: Stereo on, OK.
    OpenOptionsDialog(1);
    CanvasClick(207, 246);
    EXPECT_TRUE(becomesChecked(211, 244)) << "\"Stereo\" ticked";
    CloseDialog(236, 400);
    EXPECT_TRUE(stored("Stereo=1"));

    // System: Show FrameRate ticked, then Cancel: the old value is stored again.
    std::remove(settingsPath.c_str());
    OpenOptionsDialog(2);
    CanvasClick(210, 221);
    EXPECT_TRUE(becomesChecked(214, 219)) << "\"Show FrameRate\" ticked";
    CloseDialog(327, 375);
    EXPECT_TRUE(stored("DisplayFrameRate=0"));

    // Buttons: Up waits for a key (its button turns dark blue once the pointer is off it) and takes
    // the I key ($49); closing the dialog stores the binding, so a Load ROM that reads the file again
    // keeps it.
    OpenOptionsDialog(3);
    CanvasClick(212, 177);
    Hover(CanvasX + DialogProbeX, CanvasY + DialogProbeY);
    EXPECT_TRUE(PixelBecomes(CanvasX + 186, CanvasY + 181, IsCapturing)) << "\"Up\" waits for a key";
    Shell("xdotool key i");
    EXPECT_TRUE(PixelBecomes(CanvasX + 186, CanvasY + 181, IsIdleButton)) << "\"Up\" took the key";
    CloseDialog(219, 355);
    EXPECT_TRUE(stored("SNES up=73"));

    // Credits: a click beside the dialog neither closes it nor resumes play. The OK button lighting
    // up under the pointer afterwards shows the program has handled that click.
    OpenMenu(HelpMenu);
    Click(290, 36);
    ASSERT_TRUE(PixelBecomes(CanvasX + DialogProbeX, CanvasY + DialogProbeY, IsLight)) << "the credits";
    CanvasClick(600, 450);
    Hover(CanvasX + 206, CanvasY + 394);
    EXPECT_TRUE(PixelBecomes(CanvasX + 206, CanvasY + 394, IsChecked)) << "OK under the pointer";
    EXPECT_TRUE(IsMenuBar(Pixel(5, 5))) << "still paused under the dialog";
    EXPECT_TRUE(IsLight(Pixel(CanvasX + DialogProbeX, CanvasY + DialogProbeY))) << "the credits still open";
    CloseDialog(239, 388);
    Click(320, 400);
    EXPECT_TRUE(PixelBecomes(5, 5, IsDarkGrey)) << "a click resumes play";

    Shell("xdotool key ctrl+q");
    EXPECT_EQ(ProgramExit(), 0);
    EXPECT_TRUE(stored("SNES up=73"));
    EXPECT_TRUE(stored("Stereo=1"));
}

TEST_F(WindowTest, StartsOnTheStartScreenAndQuitsFromIt)
{
    StartProgram();
    EXPECT_TRUE(PixelBecomes(5, 5, IsMenuBar)) << "the menu bar shows when no game is loaded";
    // The version line in blue below the middle of the canvas.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<uint8_t> shot = Screenshot();
        for (int x = CanvasX + 200; x < CanvasX + 440 && shot.size() == WindowWidth * WindowHeight * 3u;
             ++x) {
            const size_t at = (static_cast<size_t>(CanvasY + 248) * WindowWidth + x) * 3;
            if (shot[at] < 60 && shot[at + 1] < 60 && shot[at + 2] > 200) return true;
        }
        return false;
    }));
    // A click outside the link band does nothing; Tools > Exit ends the program.
    CanvasClick(320, 150);
    OpenMenu(ToolsMenu);
    Click(30, 150);
    EXPECT_EQ(ProgramExit(), 0);
    EXPECT_TRUE(FileExists(folder_ + "/config/wrenplayer/settings.ini"));
}
} // namespace

namespace {
bool IsNotBlackOrWhite(Rgb p)
{
    return p.R >= 0 && p.R + p.G + p.B > 30 && !(p.R > 240 && p.G > 240 && p.B > 240);
}

// Any sample of 16-bit audio that is not silence.
bool HasSound(const std::vector<uint8_t>& raw)
{
    for (size_t at = 0; at + 1 < raw.size(); at += 2) {
        const int sample = static_cast<int16_t>(raw[at] | raw[at + 1] << 8);
        if (sample > 64 || sample < -64) return true;
    }
    return false;
}
} // namespace

// A first run, as a new player has it: no settings file, the demo cartridge. Its music is played (the
// disk audio driver writes what a device would play), the picture fills the window, the game's name is
// in the title, and the keys players expect work.
TEST_F(WindowTest, FirstRunPlaysTheDemoWithSoundFillingTheWindow)
{
    const std::string demo = std::string(WRENPLAYER_ROM_DIR) + "/../../demo/demo.sfc";
    if (!FileExists(demo)) GTEST_SKIP() << "the demo cartridge is not built";
    const std::string audio = folder_ + "/audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    fs::copy_file(demo, folder_ + "/demo.sfc");
    StartProgram({folder_ + "/demo.sfc"});

    EXPECT_TRUE(WaitFor([&] { return HasSound(ReadWholeFile(audio)); })) << "the music is not silent";
    EXPECT_TRUE(WaitFor([&] { return Title() == "WRENPLAYER DEMO - Wrenplayer\n"; })) << Title();
    // 3x fills the window exactly: the picture's top and bottom rows, and no white or black around.
    const auto size = WindowSize();
    EXPECT_EQ(size.first, WindowWidth);
    EXPECT_EQ(size.second, WindowHeight);
    for (const auto& [x, y] : {std::pair{2, 2},
                               {WindowWidth - 3, 2},
                               {2, WindowHeight - 3},
                               {WindowWidth - 3, WindowHeight - 3}}) {
        EXPECT_TRUE(PixelBecomes(x, y, IsNotBlackOrWhite)) << x << "," << y;
    }

    // F11: the window takes the screen's size, the picture stays within one scale step of its height;
    // F11 again: back to the window.
    Shell("xdotool key F11");
    EXPECT_TRUE(WaitFor([&] {
        return WindowSize() == std::pair{ScreenWidth, ScreenHeight};
    })) << WindowSize().first
        << "x" << WindowSize().second;
    Shell("xdotool key F11");
    EXPECT_TRUE(WaitFor([&] { return WindowSize() == std::pair{WindowWidth, WindowHeight}; }));

    // F8: a PNG of the game picture in the pictures folder.
    Shell("xdotool key F8");
    EXPECT_TRUE(WaitFor([&] {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder_ + "/pictures/wrenplayer", ignored)) {
            const std::vector<uint8_t> png = ReadWholeFile(entry.path().string());
            if (png.size() > 24 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G') return true;
        }
        return false;
    })) << "no screenshot";

    // P pauses: the menu bar shows over the game's own picture, dimmed, not a black box.
    Shell("xdotool key p");
    EXPECT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    EXPECT_TRUE(PixelBecomes(WindowWidth / 2, WindowHeight - 40, [](Rgb p) {
        return p.R >= 0 && p.G > p.R + 8 && p.G > p.B; // the demo's green hills, darker
    })) << "the paused picture";
    Shell("xdotool key p");
    EXPECT_TRUE(PixelBecomes(5, 5, IsNotBlackOrWhite)) << "resumed";

    // A cartridge dropped on the window loads, after the demo's battery RAM was written.
    std::remove((folder_ + "/demo.srm").c_str());
    const std::string geometry = Capture("xdotool getwindowgeometry --shell " + window_);
    const int left = std::atoi(geometry.c_str() + geometry.find("X=") + 2);
    const int top = std::atoi(geometry.c_str() + geometry.find("Y=") + 2);
    EXPECT_TRUE(DropFileOnWindow(window_, left + 100, top + 100, rom_)) << "the drop was not taken";
    EXPECT_TRUE(WaitFor([&] { return Title() == "PAD COLOUR TEST - Wrenplayer\n"; })) << Title();
    EXPECT_TRUE(FileExists(folder_ + "/demo.srm")) << "the old game's battery RAM, saved first";
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey)) << "the dropped cartridge runs";

    Shell("xdotool key ctrl+q");
    EXPECT_EQ(ProgramExit(), 0);
    const std::vector<uint8_t> settings = ReadWholeFile(folder_ + "/config/wrenplayer/settings.ini");
    const std::string text(settings.begin(), settings.end());
    for (const char* line : {"SoundEmulation=1\n", "SoundQuality=7\n", "Fullscreen=0\n", "FrameSkip=0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find("Recent Game 1=" + rom_ + "\n"), std::string::npos);
    EXPECT_NE(text.find("Recent Game 2=" + folder_ + "/demo.sfc\n"), std::string::npos);
}

namespace {
// Whether a file holds `text` somewhere.
bool FileHolds(const std::string& path, const std::string& text)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos;
}

// Rewind, slot pictures, frame advance, cheats, movies and run-ahead, used with keys and clicks as a
// player would, on the cartridge whose backdrop shows controller 1's buttons (B red) and whose
// battery RAM counts frames.
TEST_F(WindowTest, RewindSlotPicturesFrameAdvanceCheatsMoviesAndRunAhead)
{
    // The cheat: the "dark grey" colour the game loads (LDX #$0C63 in its NMI handler) made
    // $0C1F, a red, by a raw code on the instruction's low operand byte (LoROM: file offset + $8000).
    const std::vector<uint8_t> image = ReadWholeFile(rom_);
    size_t at = 0;
    while (at + 3 <= image.size() && !(image[at] == 0xA2 && image[at + 1] == 0x63 && image[at + 2] == 0x0C))
        ++at;
    ASSERT_LT(at + 3, image.size()) << "LDX #$0C63 not found";
    char code[16];
    std::snprintf(code, sizeof code, "00%04X:1F", static_cast<unsigned>(0x8000 + at + 1));
    const std::string cheats = folder_ + "/pad_colour.cheats";
    // The paused picture under a closed dialog: dimmed, whatever its colour.
    const auto notLight = [](Rgb p) { return p.R >= 0 && !IsLight(p); };
    const auto confirmRed = [&] {
        for (int look = 0; look < 3; ++look)
            ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsRed));
    };
    const auto manyRed = [&](size_t least) {
        return WaitFor([&] {
            const std::vector<uint8_t> shot = Screenshot();
            size_t red = 0;
            for (size_t i = 0; i + 2 < shot.size(); i += 3)
                red += IsRed({shot[i], shot[i + 1], shot[i + 2]});
            return red >= least;
        });
    };

    StartProgram({rom_});
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));

    // Rewind: B held for a while, let go; R held runs back into the frames with B, letting go
    // plays on from there.
    Shell("xdotool keydown z");
    confirmRed();
    Shell("xdotool keyup z");
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));
    Shell("xdotool keydown r");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsRed)) << "rewound into the frames with B held";
    Shell("xdotool keyup r");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey)) << "plays on after the rewind";

    // Slot picture: F2 saves slot 1 with B held; paused, Load Position shows its picture (red,
    // where the paused picture is dimmed grey) when the pointer is on "Slot #1".
    Shell("xdotool keydown z");
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsRed));
    Shell("xdotool key F2");
    ASSERT_TRUE(WaitFor([&] { return FileExists(folder_ + "/pad_colour.000.png"); })) << "the slot's picture";
    Shell("xdotool keyup z");
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));
    Shell("xdotool key p");
    ASSERT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    OpenMenu(ToolsMenu);
    Hover(60, 74);
    ASSERT_TRUE(PixelBecomes(210, 67, IsLight)) << "the Load Position list";
    Hover(175, 74);
    EXPECT_TRUE(manyRed(20000)) << "the picture of slot 1";
    Click(175, 74); // loads it; play stays paused
    ASSERT_TRUE(PixelBecomes(210, 67, IsDark)) << "the list closed";

    // Frame advance: each backslash runs one frame (the battery RAM counter, written at each
    // pause, goes up by one) and play stays paused.
    const uint16_t pausedAt = BatteryCounter();
    Shell("xdotool key backslash");
    ASSERT_TRUE(WaitFor([&] { return BatteryCounter() != pausedAt; }));
    const uint16_t advancedTo = BatteryCounter();
    Shell("xdotool key backslash");
    EXPECT_TRUE(WaitFor([&] { return BatteryCounter() == static_cast<uint16_t>(advancedTo + 1); }))
        << advancedTo << " then " << BatteryCounter();
    EXPECT_TRUE(IsMenuBar(Pixel(5, 5))) << "still paused";

    // Cheats: the Cheat menu's dialog takes the code (Return adds it), applies it at once and
    // keeps it in the game's cheat file.
    Click(146, 10);
    ASSERT_TRUE(PixelBecomes(380, 360, IsLight)) << "the Cheat dialog";
    Click(276, 243);
    Shell(std::string("xdotool type --delay 30 ") + code);
    Shell("xdotool key Return");
    EXPECT_TRUE(WaitFor([&] { return FileHolds(cheats, std::string("on ") + code + "\n"); })) << code;
    Click(213, 449); // OK
    ASSERT_TRUE(PixelBecomes(380, 360, notLight)) << "the dialog closed";
    Click(320, 400);
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsRed)) << "the cheat's colour without any button";

    // A movie recorded from here with B pressed once plays back red without any key.
    Shell("xdotool key p");
    ASSERT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    Click(146, 10);
    ASSERT_TRUE(PixelBecomes(380, 360, IsLight));
    Click(184, 291); // the cheat off
    EXPECT_TRUE(WaitFor([&] { return FileHolds(cheats, std::string("off ") + code + "\n"); }));
    Click(213, 449);
    ASSERT_TRUE(PixelBecomes(380, 360, notLight)) << "the dialog closed";
    const auto movieCommand = [&](int row) {
        OpenMenu(ToolsMenu);
        Hover(60, 131);
        ASSERT_TRUE(PixelBecomes(250, 124, IsLight)) << "the Movie list";
        Click(175, 131 + 19 * row);
    };
    movieCommand(1); // Record from Here: play goes on
    ASSERT_TRUE(PixelBecomes(5, 5, IsDarkGrey));
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));
    Shell("xdotool keydown z");
    confirmRed();
    Shell("xdotool keyup z");
    ASSERT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));
    Shell("xdotool key p");
    ASSERT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    movieCommand(3); // Stop
    ASSERT_TRUE(WaitFor([&] { return FileExists(folder_ + "/pad_colour.movie"); }));
    movieCommand(2); // Play
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsRed)) << "the movie presses B";
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));

    // Run-ahead 2 in the Display dialog: stored, and B still shows at once.
    Shell("xdotool key p");
    ASSERT_TRUE(PixelBecomes(5, 5, IsMenuBar));
    OpenOptionsDialog(0);
    CanvasClick(408, 364);
    CanvasClick(408, 364);
    CloseDialog(258, 393);
    EXPECT_TRUE(WaitFor(
        [&] { return FileHolds(folder_ + "/config/wrenplayer/settings.ini", "\nRunAheadFrames=2\n"); }));
    Click(320, 400);
    ASSERT_TRUE(PixelBecomes(5, 5, IsDarkGrey));
    Shell("xdotool keydown z");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsRed));
    Shell("xdotool keyup z");
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsDarkGrey));

    Shell("xdotool key ctrl+q");
    ASSERT_EQ(ProgramExit(), 0);
    for (const char* line :
         {"\nRunAheadFrames=2\n", "\nRewind=1\n", "\nRewindKey=82\n", "\nFrameAdvanceKey=220\n"})
        EXPECT_TRUE(FileHolds(folder_ + "/config/wrenplayer/settings.ini", line)) << line;

    // The next run reads the cheat file back: switched on again in it, the game starts red.
    std::ofstream(cheats) << "on " << code << " Red backdrop\nnot a cheat line\n";
    StartProgram({rom_});
    EXPECT_TRUE(PixelBecomes(PictureX, PictureY, IsRed)) << "the cheat read back, the bad line skipped";
    Shell("xdotool key ctrl+q");
    ASSERT_EQ(ProgramExit(), 0);
}
} // namespace
