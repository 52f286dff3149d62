// The window program started with a 50 MB settings file (blank lines, then a setting) in a virtual X
// server with SDL's dummy audio: its window shows, and up to then it used under 2 s of processor time
// and under 50 MB more memory (peak resident size, from wait4) than a start with no settings file.
// Processor time rather than the clock: on a loaded machine the clock says little about the program.
// Skips when Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/virtual_display.h"

namespace {
namespace fs = std::filesystem;

constexpr size_t BIG_SETTINGS_BYTES = 50u << 20;
constexpr double CPU_SECONDS_LIMIT = 2.0;
constexpr long EXTRA_MEMORY_LIMIT_KB = 50 * 1024;

bool ToolOnPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string WindowProgramPath() { return std::string(WRENPLAYER_ROM_DIR) + "/../../wrenplayer"; }

// Whether the program's window shows (its title ends in "Wrenplayer").
bool ProgramWindowShows()
{
    std::string output;
    if (FILE* pipe = popen("xdotool search --onlyvisible --name 'Wrenplayer$' 2>/dev/null", "r")) {
        char chunk[256];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, got);
        pclose(pipe);
    }
    return output.find_first_of("0123456789") != std::string::npos;
}

struct StartCost {
    bool Shown = false;
    double CpuSeconds = 0; // user and system time of the whole start
    long PeakKb = 0;       // largest resident size
    double WallSeconds = 0;
};

// Starts the program on `rom`, waits for its window (at most a minute), ends it and reads what it used.
StartCost MeasureStart(const std::string& rom)
{
    StartCost cost;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string program = WindowProgramPath();
        execl(program.c_str(), program.c_str(), rom.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return cost;
    const auto end = start + std::chrono::seconds(60);
    bool exited = false;
    int status = 0;
    rusage usage{};
    while (std::chrono::steady_clock::now() < end) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            exited = true;
            break;
        }
        if (ProgramWindowShows()) {
            cost.Shown = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cost.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!exited) {
        kill(pid, SIGKILL); // the usage up to the window; no orderly end adds to it
        wait4(pid, &status, 0, &usage);
    }
    cost.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                      usage.ru_stime.tv_usec / 1e6;
    cost.PeakKb = usage.ru_maxrss;
    return cost;
}

TEST(SettingsSize, FiftyMegabyteSettingsFileStartsQuicklyAndSmall)
{
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!ToolOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (!FileExists(WindowProgramPath())) GTEST_SKIP() << "the program is not built";
    if (!FileExists(TestRomPath("pad_colour"))) GTEST_SKIP() << "the test cartridge is not built";
        // The sanitizer build's memory and speed say nothing about the program's.
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "sanitizer build";
#endif

    char pattern[] = "/tmp/wrenplayer-settings-size-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string rom = folder + "/pad_colour.sfc";
    fs::copy_file(TestRomPath("pad_colour"), rom);
    fs::create_directories(folder + "/plain/wrenplayer");
    fs::create_directories(folder + "/big/wrenplayer");
    fs::create_directories(folder + "/runtime");
    fs::permissions(folder + "/runtime", fs::perms::owner_all);
    {
        std::ofstream big(folder + "/big/wrenplayer/settings.ini", std::ios::binary);
        const std::string blankLines(1u << 20, '\n');
        for (size_t written = 0; written < BIG_SETTINGS_BYTES; written += blankLines.size())
            big.write(blankLines.data(), static_cast<std::streamsize>(blankLines.size()));
        big << "Cycles=100\n";
    }

    VirtualDisplay display = StartVirtualDisplay("1280x1024x24");
    ASSERT_FALSE(display.Name.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.Name.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-bus").c_str(), 1);

    setenv("XDG_CONFIG_HOME", (folder + "/plain").c_str(), 1);
    const StartCost plain = MeasureStart(rom);
    setenv("XDG_CONFIG_HOME", (folder + "/big").c_str(), 1);
    const StartCost big = MeasureStart(rom);
    StopVirtualDisplay(display);
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    ASSERT_TRUE(plain.Shown) << "no window without a settings file";
    ASSERT_TRUE(big.Shown) << "no window with the 50 MB settings file";
    std::printf("start without settings: %.2f s processor, %.2f s clock, %ld KB peak\n", plain.CpuSeconds,
                plain.WallSeconds, plain.PeakKb);
    std::printf("start with 50 MB settings: %.2f s processor, %.2f s clock, %ld KB peak\n", big.CpuSeconds,
                big.WallSeconds, big.PeakKb);
    EXPECT_LT(big.CpuSeconds, CPU_SECONDS_LIMIT);
    EXPECT_LT(big.PeakKb - plain.PeakKb, EXTRA_MEMORY_LIMIT_KB);
}

} // namespace
