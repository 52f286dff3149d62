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
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/memory/cartridge.h"
#include "core/memory/memory_map.h"
#include "core/picture/render_state.h"
#include "tests/conformance/rom_verdicts.h"
#include "tests/support/test_support.h"

namespace {

// Why a test program's check fails by design.
constexpr const char* BANK_END_WORD =
    "a 16-bit access at $xx:FFFF takes its second byte from $xx:0000: the bus reads both bytes through "
    "the block entry of the first";
constexpr const char* EMULATION_DIRECT_PAGE =
    "emulation mode: direct-page indexing and (dp,X) pointers are not wrapped within the page";
constexpr const char* EMULATION_STACK = "emulation mode: pushes and pulls are not confined to page 1";
constexpr const char* ONE_BYTE_WDM = "WDM is one byte long, so its operand runs as the next opcode";
constexpr const char* ONE_BYTE_WDM_STACK =
    "the one-byte WDM of the test before ran its operand $AB (PLB), leaving S one byte off";
constexpr const char* DECIMAL_OVERFLOW = "decimal ADC/SBC take V from the decimal result, not the binary sum";
constexpr const char* DECIMAL_INVALID_DIGITS = "decimal ADC/SBC on digits above 9";
constexpr const char* STATUS_4210_BITS =
    "$4210 reads only the NMI flag (no CPU version, no open-bus bits), so BIT $4210 leaves V clear";

struct Departures {
    const char* Reason;
    std::vector<int> Tests;
};

// Tests of gilyon's cputest that fail by design (test numbers as in tests-*.txt).
const Departures CpuTestBasicDepartures[] = {
    {BANK_END_WORD, {0x0007, 0x0008, 0x003B, 0x003C, 0x0068, 0x006F, 0x008D, 0x00CD, 0x00CE, 0x00E0, 0x00E3,
                     0x00EA, 0x00EB, 0x00FD, 0x0100, 0x013D, 0x0146, 0x0192, 0x019B, 0x01C3, 0x01C4, 0x01D6,
                     0x01DB, 0x01E4, 0x01E5, 0x01F7, 0x01FC, 0x0243, 0x024A, 0x026B, 0x026C, 0x02C0, 0x02C7,
                     0x02DC, 0x02E3, 0x02FF, 0x0300, 0x0332, 0x0333, 0x0344, 0x0347, 0x034E, 0x034F, 0x0360,
                     0x0363, 0x03A0, 0x03A6, 0x03B0, 0x03B8, 0x03BA, 0x03F3, 0x03F4, 0x0425, 0x0426}},
    {ONE_BYTE_WDM_STACK, {0x0298}},
    {DECIMAL_OVERFLOW, {0x0437, 0x0451}},
};

const Departures CpuTestFullDepartures[] = {
    {BANK_END_WORD,
     {0x0003, 0x0008, 0x0009, 0x000A, 0x000D, 0x000F, 0x0012, 0x0017, 0x0051, 0x0056, 0x0057, 0x0058, 0x005B,
      0x005D, 0x0060, 0x0065, 0x009C, 0x00A3, 0x00CB, 0x0115, 0x011A, 0x011B, 0x011C, 0x011F, 0x0121, 0x0124,
      0x0129, 0x0132, 0x0135, 0x0138, 0x013D, 0x013E, 0x013F, 0x0142, 0x0144, 0x0147, 0x014C, 0x0155, 0x0158,
      0x01C5, 0x01CE, 0x023E, 0x0247, 0x027A, 0x027F, 0x0280, 0x0281, 0x0284, 0x0286, 0x0289, 0x028E, 0x0297,
      0x029C, 0x02A1, 0x02A6, 0x02A7, 0x02A8, 0x02AB, 0x02AD, 0x02B0, 0x02B5, 0x02BE, 0x02C3, 0x0346, 0x034D,
      0x0374, 0x0379, 0x037A, 0x037B, 0x037E, 0x0380, 0x0383, 0x0388, 0x03F9, 0x0400, 0x041F, 0x0426, 0x044B,
      0x0450, 0x0451, 0x0452, 0x0455, 0x0457, 0x045A, 0x045F, 0x0498, 0x049D, 0x049E, 0x049F, 0x04A2, 0x04A4,
      0x04A7, 0x04AC, 0x04B4, 0x04B7, 0x04BA, 0x04BF, 0x04C0, 0x04C1, 0x04C4, 0x04C6, 0x04C9, 0x04CE, 0x04D6,
      0x04D9, 0x054E, 0x0554, 0x0563, 0x056F, 0x0571, 0x05AE, 0x05B3, 0x05B4, 0x05B5, 0x05B8, 0x05BA, 0x05BD,
      0x05C2, 0x05FC, 0x0601, 0x0602, 0x0603, 0x0606, 0x0608, 0x060B, 0x0610}},
    {EMULATION_DIRECT_PAGE,
     {0x0024, 0x0025, 0x0027, 0x003F, 0x0071, 0x0072, 0x0074, 0x008C, 0x00B0, 0x00BC, 0x00E2, 0x015C,
      0x015D, 0x015F, 0x0177, 0x0192, 0x0194, 0x01AC, 0x01DD, 0x01EB, 0x0213, 0x0214, 0x0216, 0x022E,
      0x0256, 0x0264, 0x02C9, 0x02CA, 0x02CC, 0x02E4, 0x02F8, 0x0302, 0x0309, 0x030B, 0x0323, 0x0337,
      0x0341, 0x035A, 0x0366, 0x0394, 0x0395, 0x0397, 0x03AF, 0x040D, 0x0419, 0x0433, 0x043F, 0x046C,
      0x046D, 0x046F, 0x0487, 0x04DD, 0x04DE, 0x04E0, 0x04F8, 0x050B, 0x0512, 0x0516, 0x0518, 0x0530,
      0x0543, 0x054A, 0x055C, 0x05CF, 0x05D0, 0x05D2, 0x05EA, 0x061E, 0x061F, 0x0621, 0x0639}},
    // 0444 (RTS) and 0448 (RTI) return through page 2 into nowhere; the runner resumes at the next test.
    {EMULATION_STACK,
     {0x0101, 0x0103, 0x0272, 0x0274, 0x0277, 0x03C2, 0x03C4, 0x03C7, 0x03D4, 0x03D5, 0x03D6, 0x03D9,
      0x03DC, 0x03E0, 0x03E3, 0x03E6, 0x03E9, 0x03EB, 0x03ED, 0x03EF, 0x03F1, 0x0444, 0x0446, 0x0448}},
    {ONE_BYTE_WDM, {0x03C0}},
    {DECIMAL_OVERFLOW, {0x0618, 0x0647}},
    {DECIMAL_INVALID_DIGITS, {0x05CB, 0x05F9, 0x061A, 0x0649}},
};

const char* DepartureReason(const Departures* table, size_t count, int test)
{
    for (size_t i = 0; i < count; i++)
        for (int listed : table[i].Tests)
            if (listed == test) return table[i].Reason;
    return nullptr;
}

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
    std::set<int> Stuck;    // tests after which the program never came back
};

// Entry points of the tests ("al 03ABF0 .test0444" lines of the labels file).
std::map<int, uint32_t> ReadTestEntries(const std::string& labelsPath)
{
    std::map<int, uint32_t> entries;
    FILE* file = std::fopen(labelsPath.c_str(), "r");
    if (!file) return entries;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned address = 0, test = 0;
        if (std::sscanf(line, "al %6x .test%4x", &address, &test) == 2)
            entries[static_cast<int>(test)] = address;
    }
    std::fclose(file);
    return entries;
}

// The tests run one after the other; each starts by checking that the previous test number is in
// WRAM $0010. A test the program never returns from is abandoned: the next test is entered in the
// state a passing test leaves (native mode, 8-bit A, 16-bit X and Y, stack at $01EF).
bool ResumeAfter(int test, const std::map<int, uint32_t>& entries)
{
    const auto next = entries.find(test + 1);
    if (next == entries.end()) return false;
    MemoryMap.WorkRam[0x10] = static_cast<uint8_t>(test);
    MemoryMap.WorkRam[0x11] = static_cast<uint8_t>(test >> 8);
    CpuRegs.PB = next->second >> 16;
    CpuRegs.PC = next->second & 0xFFFF;
    CpuRegs.P = STATUS_MEMORY8 | STATUS_IRQ_DISABLE;
    CpuRegs.S = 0x01EF;
    CpuRegs.D = 0;
    CpuRegs.DB = 0;
    CPU.WaiActive = 0;
    KorRebuildCpuDispatch();
    return true;
}

// Runs cputest to its end, pressing A after each failure.
CpuTestResult RunCpuTest(const std::string& romPath, const std::string& labelsPath)
{
    CpuTestResult result;
    const std::map<int, uint32_t> entries = ReadTestEntries(labelsPath);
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
            if (verbose)
                std::fprintf(stderr, "frame %d: test %04X never returned (%06X)\n", frame, test,
                             TestRomRunner::ProgramCounter());
            result.Stuck.insert(test);
            if (!ResumeAfter(test, entries)) break;
            framesOnTest = 0;
        }
    }
    if (verbose)
        std::fprintf(stderr, "no end: test %s, \"%s\" at %06X\n", MapText(0x6E, 4).c_str(),
                     MapText(0x32, 7).c_str(), TestRomRunner::ProgramCounter());
    return result;
}

template <size_t N> void CheckCpuTest(const char* name, const Departures (&departures)[N])
{
    REQUIRE_TESTDATA();
    const std::string dir = TestDataDir() + "/roms/gilyon/";
    // Only the full program comes with its labels (to step over a test that never returns).
    const CpuTestResult result = RunCpuTest(dir + name + ".sfc", dir + name + ".labels.txt");
    EXPECT_TRUE(result.Finished) << name << " did not reach its end";
    std::set<int> failed = result.Failures;
    failed.insert(result.Stuck.begin(), result.Stuck.end());
    int explained = 0;
    for (int test : failed) {
        if (DepartureReason(departures, N, test)) {
            explained++;
            continue;
        }
        ADD_FAILURE() << name << ": test " << std::hex << test
                      << (result.Stuck.count(test) ? " never returned" : " failed") << " (see tests-*.txt)";
    }
    std::printf("%s: %zu tests failed, %d of them by design (%zu never returned)\n", name, failed.size(),
                explained, result.Stuck.size());
}

TEST(TestRoms, GilyonCpuTestBasic) { CheckCpuTest("cputest-basic", CpuTestBasicDepartures); }
TEST(TestRoms, GilyonCpuTestFull) { CheckCpuTest("cputest-full", CpuTestFullDepartures); }

KromVerdict RunKromTest(const std::string& path)
{
    KromVerdict verdict;
    TestRomRunner runner;
    if (!runner.Load(path)) return verdict;
    constexpr int MAX_FRAMES = 60 * 120;
    for (int frame = 0; frame < MAX_FRAMES; frame++) {
        runner.RunFrame();
        if (ReadKromScreen(verdict)) break;
    }
    return verdict;
}

// The first failing check stops a krom program, so a departure ends its run at that check; the
// checks after it are not reached. Identified by the program and the failing row of the screen.
struct KromDeparture {
    const char* Rom;
    const char* FailRow;
    const char* Reason;
};

const KromDeparture KromDepartures[] = {
    {"cpu/ADC/CPUADC.sfc", "BCD,8   $00      0011   FAIL", DECIMAL_OVERFLOW}, // $49 + $51
    {"cpu/MSC/CPUMSC.sfc", "WDM     $42      0000   FAIL", ONE_BYTE_WDM},
    {"cpu/PHL/CPUPHL.sfc", "BIN,8   $25      0011   FAIL",
     STATUS_4210_BITS}, // PLP of the P that BIT $4210 left
};

class KromTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KromTest, PassesEveryCheck)
{
    REQUIRE_TESTDATA();
    const std::string path = TestDataDir() + "/roms/krom/" + GetParam();
    ASSERT_TRUE(FileExists(path)) << path;
    const KromVerdict verdict = RunKromTest(path);
    for (const KromDeparture& departure : KromDepartures) {
        if (std::strcmp(departure.Rom, GetParam()) != 0) continue;
        EXPECT_EQ(FailRow(verdict.Screen), departure.FailRow)
            << GetParam() << " stops at a check of its own:\n"
            << ScreenRows(verdict.Screen);
        return;
    }
    EXPECT_TRUE(verdict.Ended) << GetParam() << " did not reach its end\n" << ScreenRows(verdict.Screen);
    EXPECT_EQ(verdict.Fails, 0) << GetParam() << "\n" << ScreenRows(verdict.Screen);
    EXPECT_GE(verdict.Passes, 1) << GetParam() << "\n" << ScreenRows(verdict.Screen);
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
