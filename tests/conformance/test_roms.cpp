// Self-checking test programs from outside the project, run on the whole machine (loader, CPU,
// registers, DMA, renderer's capture): the verdicts are read from the BG1 tile map in VRAM, where
// each tile number is an ASCII code.
//  - gilyon cputest: "Success"/"Failed" at VRAM word $0032, the test number at $006E-$0071; on a
//    failure it waits for button A, the failing test number in WRAM $7E:0010.
//  - krom cpu and bank tests: "PASS"/"FAIL" lines in the map at $7C00-$7FFF; a failure stops the
//    program, the end is a jump to itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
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

uint32_t HeldButtons;
uint32_t RunnerPad(int pad) { return pad == 0 ? PAD_CONNECTED | HeldButtons : 0; }

class TestRomRunner {
  public:
    bool Load(const std::string& path)
    {
        StartCoreForTest();
        KorResetPlatformHooks();
        Platform.ReadPad = RunnerPad;
        HeldButtons = 0;
        return KorLoadCartridge(path.c_str()) == 1;
    }
    ~TestRomRunner() { KorResetPlatformHooks(); }

    void RunFrame()
    {
        Render.DrawThisFrame = 0; // the verdicts are in VRAM; nothing needs drawing
        KorEmulateFrame();
    }

    // 24-bit address of the next instruction (kept current at every frame end).
    static uint32_t ProgramCounter() { return CpuRegs.PB << 16 | (CpuRegs.PC & 0xFFFF); }
};

struct CpuTestResult {
    bool Finished = false;
    std::set<int> Failures; // tests that reported a failure
    int Stuck = -1;         // a test the program never came back from
};

// Runs cputest to its end, pressing A after each failure.
CpuTestResult RunCpuTest(const std::string& romPath)
{
    CpuTestResult result;
    TestRomRunner runner;
    if (!runner.Load(romPath)) return result;
    const bool verbose = std::getenv("WRENPLAYER_TEST_VERBOSE") != nullptr;
    constexpr int MAX_FRAMES = 60 * 600;
    // Every test takes microseconds; one that shows no progress for this long will not return.
    constexpr int STUCK_FRAMES = 10;
    int pressFrames = 0;
    int lastTest = -1, framesOnTest = 0;
    for (int frame = 0; frame < MAX_FRAMES; frame++) {
        runner.RunFrame();
        const std::string status = MapText(0x32, 7);
        const int test = MemoryMap.WorkRam[0x10] | MemoryMap.WorkRam[0x11] << 8;
        // The end: the program spins at $00:81A2 (showing "Success" when nothing failed).
        if (TestRomRunner::ProgramCounter() == 0x0081A2) {
            if (verbose) std::fprintf(stderr, "frame %d: end, \"%s\"\n", frame, status.c_str());
            result.Finished = true;
            return result;
        }
        // A press: held for a few frames, then released for a few, as the program waits for both.
        if (pressFrames > 0) {
            HeldButtons = --pressFrames >= 4 ? static_cast<uint32_t>(PAD_A) : 0u;
            continue;
        }
        // A failure shows "Failed" and waits for a key in the loop at $00:8239-$825A.
        const uint32_t pc = TestRomRunner::ProgramCounter();
        if (status.compare(0, 6, "Failed") == 0 && pc >= 0x008239 && pc < 0x00825B) {
            if (verbose)
                std::fprintf(stderr, "frame %d: test %04X failed (%s)\n", frame, test,
                             MapText(0x6E, 4).c_str());
            result.Failures.insert(test);
            HeldButtons = PAD_A;
            pressFrames = 8;
            framesOnTest = 0;
            continue;
        }
        framesOnTest = test == lastTest ? framesOnTest + 1 : 0;
        lastTest = test;
        if (framesOnTest >= STUCK_FRAMES) {
            result.Stuck = test;
            break;
        }
    }
    if (verbose)
        std::fprintf(stderr, "no end: test %s, \"%s\" at %06X\n", MapText(0x6E, 4).c_str(),
                     MapText(0x32, 7).c_str(), TestRomRunner::ProgramCounter());
    return result;
}

void CheckCpuTest(const char* name)
{
    REQUIRE_TESTDATA();
    const std::string dir = TestDataDir() + "/roms/gilyon/";
    const CpuTestResult result = RunCpuTest(dir + name + ".sfc");
    EXPECT_TRUE(result.Finished) << name << " did not reach its end";
    if (result.Stuck >= 0)
        ADD_FAILURE() << name << ": test " << std::hex << result.Stuck << " never returned (see tests-*.txt)";
    for (int test : result.Failures)
        ADD_FAILURE() << name << ": test " << std::hex << test << " failed (see tests-*.txt)";
    std::printf("%s: %s, %zu tests failed\n", name, result.Finished ? "ran to its end" : "did not finish",
                result.Failures.size());
}

TEST(TestRoms, GilyonCpuTestBasic) { CheckCpuTest("cputest-basic"); }
TEST(TestRoms, GilyonCpuTestFull) { CheckCpuTest("cputest-full"); }

KromVerdict RunKromCpuTest(const std::string& path)
{
    KromVerdict verdict;
    TestRomRunner runner;
    if (!runner.Load(path)) return verdict;
    constexpr uint8_t STP = 0xDB;
    bool resetPressed = false;
    RunToKromVerdict(verdict, 60 * 120, [&] {
        // The STP check asks for the reset button and passes when the program comes back through
        // the reset vector with work RAM and the screen intact; pressed once.
        if (!resetPressed && CPU.PC[0] == STP && verdict.Screen.find("Please Reset") != std::string::npos) {
            KorResetCPU();
            resetPressed = true;
        }
        runner.RunFrame();
    });
    return verdict;
}

class KromTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KromTest, PassesEveryCheck)
{
    REQUIRE_TESTDATA();
    const std::string path = TestDataDir() + "/roms/krom/" + GetParam();
    ASSERT_TRUE(FileExists(path)) << path;
    ExpectKromPassed(GetParam(), RunKromCpuTest(path));
}

INSTANTIATE_TEST_SUITE_P(Cpu, KromTest,
                         ::testing::Values("cpu/ADC/CPUADC.sfc", "cpu/AND/CPUAND.sfc", "cpu/ASL/CPUASL.sfc",
                                           "cpu/BIT/CPUBIT.sfc", "cpu/BRA/CPUBRA.sfc", "cpu/CMP/CPUCMP.sfc",
                                           "cpu/DEC/CPUDEC.sfc", "cpu/EOR/CPUEOR.sfc", "cpu/INC/CPUINC.sfc",
                                           "cpu/JMP/CPUJMP.sfc", "cpu/LDR/CPULDR.sfc", "cpu/LSR/CPULSR.sfc",
                                           "cpu/MOV/CPUMOV.sfc", "cpu/MSC/CPUMSC.sfc", "cpu/ORA/CPUORA.sfc",
                                           "cpu/PHL/CPUPHL.sfc", "cpu/PSR/CPUPSR.sfc", "cpu/RET/CPURET.sfc",
                                           "cpu/ROL/CPUROL.sfc", "cpu/ROR/CPUROR.sfc", "cpu/SBC/CPUSBC.sfc",
                                           "cpu/STR/CPUSTR.sfc", "cpu/TRN/CPUTRN.sfc"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(4, name.find('/', 4) - 4);
                         });

INSTANTIATE_TEST_SUITE_P(Bank, KromTest,
                         ::testing::Values("bank/HiROMFastROM/BANKHiROMFastROM.sfc",
                                           "bank/HiROMSlowROM/BANKHiROMSlowROM.sfc",
                                           "bank/LoROMFastROM/BANKLoROMFastROM.sfc",
                                           "bank/LoROMSlowROM/BANKLoROMSlowROM.sfc",
                                           "bank/WRAM/BANKWRAM.sfc"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             const size_t start = name.find('/') + 1;
                             return name.substr(start, name.find('/', start) - start);
                         });

} // namespace
