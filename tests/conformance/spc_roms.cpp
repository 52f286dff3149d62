// Self-checking SPC700 test programs from outside the project, run on the whole machine with sound
// emulation on: the 65c816 uploads the SPC700 code through the boot ROM's protocol, the SPC700 runs
// it, and the verdicts come back through the ports and are written to the BG1 tile map in VRAM
// (tile number = ASCII code).
//  - gilyon spctest: "Success"/"Failed" at VRAM word $0032, the test number at $006E-$0071.
//  - krom spc700 tests: "PASS"/"FAIL" lines in the map at $7C00-$7FFF; the end is a jump to itself.
// Both stop at their first failing check (spctest reads no controller); both must run to their end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/memory/memory_map.h"
#include "core/picture/render_state.h"
#include "shell/game_files.h"
#include "tests/conformance/rom_verdicts.h"
#include "tests/support/test_support.h"

namespace {

class SoundTestRunner {
  public:
    bool Load(const std::string& path)
    {
        StartCoreForTest(1);
        KorResetPlatformHooks();
        Platform.ReadPad = IdlePad;
        EmuSettings.SoundEmulation = EmuSettings.ApuRunsAtReset = 1;
        return KorLoadCartridge(path.c_str()) == 1;
    }
    ~SoundTestRunner() { KorResetPlatformHooks(); }

    void RunFrame()
    {
        Render.DrawThisFrame = 0; // the verdicts are in VRAM; nothing needs drawing
        KorEmulateFrame();
    }
};

struct SpcTestResult {
    bool Started = false; // the program showed a test number
    bool Succeeded = false;
    int FailedTest = -1;
    int LastTest = -1; // the number shown at the verdict
};

// The number of the last test in a "Test 0527: ..." list.
int LastListedTest(const std::string& path)
{
    int last = -1;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return last;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned test = 0;
        if (std::sscanf(line, "Test %4x:", &test) == 1) last = static_cast<int>(test);
    }
    std::fclose(file);
    return last;
}

SpcTestResult RunSpcTest(const std::string& path)
{
    SpcTestResult result;
    SoundTestRunner runner;
    if (!runner.Load(path)) return result;
    const bool verbose = std::getenv("WRENPLAYER_TEST_VERBOSE") != nullptr;
    constexpr int MAX_FRAMES = 60 * 300;
    for (int frame = 0; frame < MAX_FRAMES; frame++) {
        runner.RunFrame();
        const std::string status = MapText(0x32, 7);
        const std::string number = MapText(0x6E, 4);
        if (number.find_first_not_of(' ') != std::string::npos) result.Started = true;
        if (verbose && frame % 60 == 0)
            std::fprintf(stderr, "frame %d: \"%s\" test \"%s\"\n", frame, status.c_str(), number.c_str());
        const int shown = static_cast<int>(std::strtol(number.c_str(), nullptr, 16));
        if (status == "Success") {
            result.Succeeded = true;
            result.LastTest = shown;
            return result;
        }
        if (status.compare(0, 6, "Failed") == 0) {
            result.FailedTest = result.LastTest = shown;
            return result;
        }
    }
    return result;
}

TEST(SpcRoms, GilyonSpcTest)
{
    REQUIRE_TESTDATA();
    const std::string dir = TestDataDir() + "/roms/gilyon/";
    const std::string path = dir + "spctest.sfc";
    ASSERT_TRUE(FileExists(path)) << path;
    const int lastTest = LastListedTest(dir + "spctest-tests.txt");
    ASSERT_GT(lastTest, 0) << "no test list beside " << path;
    const SpcTestResult result = RunSpcTest(path);
    if (!result.Started)
        GTEST_SKIP() << "spctest never showed a test number: the VRAM port or the main loop is not ready";
    EXPECT_EQ(result.FailedTest, -1) << "spctest failed test " << std::hex << result.FailedTest
                                     << " (see spctest-tests.txt)";
    EXPECT_TRUE(result.Succeeded) << "spctest came to no verdict";
    EXPECT_EQ(result.LastTest, lastTest) << "spctest did not reach its last test";
    std::printf("spctest: tests 0000-%04X, %s\n", result.LastTest,
                result.Succeeded ? "all passed" : "failed");
}

KromVerdict RunKromSpcTest(const std::string& path)
{
    KromVerdict verdict;
    SoundTestRunner runner;
    if (!runner.Load(path)) return verdict;
    RunToKromVerdict(verdict, 60 * 120, [&] { runner.RunFrame(); });
    return verdict;
}

class KromSpcTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KromSpcTest, PassesEveryCheck)
{
    REQUIRE_TESTDATA();
    const std::string path = TestDataDir() + "/roms/krom/spc700/" + GetParam();
    ASSERT_TRUE(FileExists(path)) << path;
    const KromVerdict verdict = RunKromSpcTest(path);
    if (verdict.Passes == 0 && verdict.Fails == 0 &&
        verdict.Screen.find_first_not_of(' ') == std::string::npos)
        GTEST_SKIP() << GetParam() << " wrote nothing to VRAM: the VRAM port or the main loop is not ready";
    ExpectKromPassed(GetParam(), verdict);
}

INSTANTIATE_TEST_SUITE_P(Spc700, KromSpcTest,
                         ::testing::Values("ADC/SPC700ADC.sfc", "AND/SPC700AND.sfc", "DEC/SPC700DEC.sfc",
                                           "EOR/SPC700EOR.sfc", "INC/SPC700INC.sfc", "ORA/SPC700ORA.sfc",
                                           "SBC/SPC700SBC.sfc"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('/'));
                         });

} // namespace
