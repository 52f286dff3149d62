// The core in the real RetroArch (Debian's package) under a virtual X server: 600 frames of the
// demo, RetroArch's own screenshot of the last one compared with the headless runner's frame 600,
// and RetroArch's log and battery RAM file checked for what it made of our interface's values.
// Skips only when RetroArch is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/headless/headless_runner.h"
#include "tests/support/png_image.h"
#include "tests/support/test_support.h"
#include "tests/support/virtual_display.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits for a child for at most `limit`; kills it when it takes longer. Its exit status, or -1.
int WaitOrKill(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// In the sanitizer build the core needs the sanitizer runtimes loaded first (AddressSanitizer's
// before all): the ones this test program runs with, found in its own memory map.
std::string SanitizerRuntimes()
{
    std::ifstream maps("/proc/self/maps");
    std::string line, address, undefined;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        const std::string name = fs::path(path).filename();
        if (name.rfind("libasan.so", 0) == 0) address = path;
        if (name.rfind("libubsan.so", 0) == 0) undefined = path;
    }
    if (address.empty()) return "";
    return undefined.empty() ? address : address + ":" + undefined;
}

class RetroArchTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!OnPath("retroarch")) GTEST_SKIP() << "retroarch is not installed (scripts/setup installs it)";
        ASSERT_TRUE(OnPath("Xvfb")) << "Xvfb is needed to run RetroArch";
        char pattern[] = "/tmp/wrenplayer-retroarch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        for (const char* sub : {"home", "config", "runtime", "saves", "states", "system", "info"})
            fs::create_directories(folder_ + "/" + sub);
        chmod((folder_ + "/runtime").c_str(), 0700);
        rom_ = folder_ + "/demo.sfc";
        fs::copy_file(WRENPLAYER_DEMO_ROM, rom_);
        fs::copy_file(fs::path(WRENPLAYER_LIBRETRO_CORE).parent_path() / "wrenplayer_libretro.info",
                      folder_ + "/info/wrenplayer_libretro.info");
        display_ = StartVirtualDisplay("1024x768x24");
        ASSERT_FALSE(display_.Name.empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        StopVirtualDisplay(display_);
        if (!folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }

    // Runs RetroArch with a configuration of the test's own; its exit status, log in `log_`.
    int RunRetroArch(const std::string& screenshot)
    {
        const std::string config = folder_ + "/retroarch.cfg";
        std::ofstream(config) << "video_driver = \"gl\"\n"
                                 "audio_driver = \"null\"\n"
                                 "menu_driver = \"null\"\n"
                                 "config_save_on_exit = \"false\"\n"
                                 "video_fullscreen = \"false\"\n"
                                 "video_smooth = \"false\"\n"
                                 "history_list_enable = \"false\"\n"
                                 "savefile_directory = \"" +
                                     folder_ +
                                     "/saves\"\n"
                                     "savestate_directory = \"" +
                                     folder_ +
                                     "/states\"\n"
                                     "system_directory = \"" +
                                     folder_ +
                                     "/system\"\n"
                                     "libretro_info_path = \"" +
                                     folder_ +
                                     "/info\"\n"
                                     "core_options_path = \"" +
                                     folder_ + "/options.opt\"\n";
        const std::string logPath = folder_ + "/retroarch.log";
        const std::string preload = SanitizerRuntimes();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", (folder_ + "/home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
            setenv("DISPLAY", display_.Name.c_str(), 1);
            if (!preload.empty()) {
                setenv("LD_PRELOAD", preload.c_str(), 1);
                // RetroArch's and its libraries' own allocations are not ours to judge.
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            }
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(log, 1);
            dup2(log, 2);
            execlp("retroarch", "retroarch", "--verbose", "-c", config.c_str(), "-L",
                   WRENPLAYER_LIBRETRO_CORE, "--max-frames=600", "--max-frames-ss",
                   ("--max-frames-ss-path=" + screenshot).c_str(), rom_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const int status = WaitOrKill(pid, 180s);
        std::stringstream text;
        text << std::ifstream(logPath).rdbuf();
        log_ = text.str();
        return status;
    }

    std::string folder_, rom_, log_;
    VirtualDisplay display_;
};

TEST_F(RetroArchTest, PlaysTheDemoAndShowsItsFrame600)
{
    const std::string shot = folder_ + "/retroarch.png";
    ASSERT_EQ(RunRetroArch(shot), 0) << log_;

    // What RetroArch made of our values: the pixel format (2), the API version, the options, the
    // sample rate of 32000 Hz (RetroArch may adjust it by a fraction of a percent to the display).
    EXPECT_NE(log_.find("SET_PIXEL_FORMAT: RGB565"), std::string::npos) << log_;
    EXPECT_NE(log_.find("Version of libretro API: 1"), std::string::npos);
    EXPECT_NE(log_.find("SET_VARIABLES"), std::string::npos);
    EXPECT_NE(log_.find("GET_CAN_DUPE"), std::string::npos);
    EXPECT_NE(log_.find("SET_INPUT_DESCRIPTORS"), std::string::npos);
    EXPECT_NE(log_.find("[Wrenplayer]"), std::string::npos) << "the log interface gave no messages";
    // The options file RetroArch wrote from our SET_VARIABLES list holds their defaults.
    const std::string savedOptions = "Saved core options file to \"";
    const size_t optionsLine = log_.find(savedOptions);
    ASSERT_NE(optionsLine, std::string::npos) << log_;
    const size_t start = optionsLine + savedOptions.size();
    std::stringstream optionText;
    optionText << std::ifstream(log_.substr(start, log_.find('"', start) - start)).rdbuf();
    EXPECT_NE(optionText.str().find("wrenplayer_echo = \"disabled\""), std::string::npos) << optionText.str();
    EXPECT_NE(optionText.str().find("wrenplayer_cycles = \"100\""), std::string::npos) << optionText.str();
    const size_t rate = log_.find("Set audio input rate to: ");
    ASSERT_NE(rate, std::string::npos);
    EXPECT_NEAR(std::atof(log_.c_str() + rate + 25), 32000.0, 32000.0 * 0.01);

    // Battery RAM (memory 0, 2 KB) saved by RetroArch itself: the demo counted one play.
    const std::vector<uint8_t> saved = ReadWholeFile(folder_ + "/saves/demo.srm");
    ASSERT_EQ(saved.size(), 2048u) << log_;
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "WREN");
    EXPECT_EQ(saved[4] | saved[5] << 8, 1);

    HeadlessOptions options;
    options.RomPath = folder_ + "/headless/demo.sfc";
    fs::create_directories(folder_ + "/headless");
    fs::copy_file(rom_, options.RomPath);
    options.Frames = 600;
    options.Sound = true;
    options.ScreenshotPath = folder_ + "/headless.png";
    ASSERT_EQ(RunHeadless(options, stdout, stderr), HEADLESS_DONE);
    const RgbImage reference = LoadPng(options.ScreenshotPath);
    const RgbImage shown = LoadPng(shot);
    ASSERT_FALSE(reference.Empty());
    ASSERT_FALSE(shown.Empty()) << "RetroArch wrote no screenshot";
    // RetroArch scales 256 x 224 to 4:3 without smoothing: the middle of each scaled pixel is the
    // pixel. Its conversion of 5-bit components may round differently from ours by a step.
    EXPECT_NEAR(static_cast<double>(shown.Width) / shown.Height, 4.0 / 3.0, 0.01);
    int matching = 0;
    for (int y = 0; y < reference.Height; y++) {
        for (int x = 0; x < reference.Width; x++) {
            const int sx = static_cast<int>((x + 0.5) * shown.Width / reference.Width);
            const int sy = static_cast<int>((y + 0.5) * shown.Height / reference.Height);
            bool same = true;
            for (int c = 0; c < 3; c++)
                same = same && std::abs(shown.At(sx, sy)[c] - reference.At(x, y)[c]) <= 8;
            matching += same;
        }
    }
    const int pixels = reference.Width * reference.Height;
    EXPECT_GE(matching, pixels * 99 / 100) << matching << " of " << pixels << " pixels match";
}

} // namespace
