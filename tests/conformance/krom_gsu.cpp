// krom's SuperFX instruction tests: each cartridge starts small GSU programs, reads the result
// register and SFR back and prints "PASS" or "FAIL" for each check in the BG1 map ($7C00-$7FFF);
// the first failure stops the program, the end is a jump to itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/cartridge/cartridge.h"
#include "core/coproc/superfx.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/conformance/rom_verdicts.h"
#include "tests/support/test_support.h"

namespace {

const char* const GsuTests[] = {
    "ADC", "ADD", "AND", "ASR",   "BIC", "CACHEINJECT", "CMP",   "DEC",   "DIV2",  "FMULT", "HIB",
    "IBT", "INC", "IWT", "LMULT", "LOB", "LSR",         "MERGE", "MOVE",  "MOVES", "MULT",  "NOT",
    "OR",  "ROL", "ROR", "SBC",   "SEX", "SUB",         "SWAP",  "UMULT", "XOR",
};

// Tests that fail by design: the test, its first failing screen row (none: the program never
// reaches its end) and why.
struct GsuDeparture {
    const char* Test;
    const char* FailRow;
    const char* Reason;
};

// None today: CACHEINJECT, which runs code the CPU wrote into the cache RAM, passes.
const GsuDeparture GsuDepartures[] = {
    {"", "", ""},
};

KromVerdict RunGsuTest(const std::string& path)
{
    KromVerdict verdict;
    StartCoreForTest();
    KorResetPlatformHooks();
    Platform.ReadPad = IdlePad;
    verdict.Loaded = KorLoadCartridge(path.c_str()) == 1 && EmuSettings.SuperFx;
    if (!verdict.Loaded) return verdict;
    RunToKromVerdict(verdict, 60 * 60, [] {
        Render.DrawThisFrame = 0; // the verdicts are in VRAM
        KorEmulateFrame();
    });
    KorResetPlatformHooks();
    return verdict;
}

const GsuDeparture* DepartureOf(const std::string& test)
{
    for (const GsuDeparture& departure : GsuDepartures)
        if (*departure.Test && test == departure.Test) return &departure;
    return nullptr;
}

TEST(KromGsu, EveryTestPassesOrFailsByDesign)
{
    REQUIRE_TESTDATA();
    int passed = 0, failedByDesign = 0, failed = 0;
    for (const char* test : GsuTests) {
        const std::string path = TestDataDir() + "/roms/krom/gsu/" + test + "/GSU" + test + ".sfc";
        ASSERT_TRUE(FileExists(path)) << path;
        const KromVerdict verdict = RunGsuTest(path);
        ASSERT_TRUE(verdict.Loaded) << test << " did not load as a SuperFX cartridge";
        const bool pass = verdict.Passed();
        if (const GsuDeparture* departure = DepartureOf(test)) {
            EXPECT_FALSE(pass) << test << " passes now: remove it from the departures";
            EXPECT_EQ(FailRow(verdict.Screen), departure->FailRow)
                << test << " stops at another check than the one the departure explains:\n"
                << ScreenRows(verdict.Screen);
            if (*departure->FailRow == '\0') {
                EXPECT_FALSE(verdict.Ended) << test;
            }
            failedByDesign++;
            continue;
        }
        if (pass) {
            passed++;
            continue;
        }
        failed++;
        ADD_FAILURE() << test << (verdict.Ended ? "" : " did not reach its end") << "\n"
                      << ScreenRows(verdict.Screen);
    }
    std::printf("krom gsu: %d of %zu passed, %d failed by design, %d failed\n", passed, std::size(GsuTests),
                failedByDesign, failed);
}

} // namespace
