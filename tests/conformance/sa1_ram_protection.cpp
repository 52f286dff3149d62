// absindx's SA-1 RAM protection test: the SA-1 runs 222 checks of I-RAM and BW-RAM write protection,
// mirroring and open bus, and reports each result to the main CPU by its IRQ (vector from $220E,
// message byte in the vector's low byte). The program writes its verdict to WRAM $7E:0000
// (0 running, 1 passed, $FF failed); the test shown as "TEST ID" is at $7E:0031 (222, the last one,
// on the console's photo); per test, $7E:0200 + ID is 1 when it passed ($FF failed), $0300/$0400 +
// ID hold the actual and expected values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/picture/render_state.h"
#include "shell/game_files.h"
#include "tests/conformance/rom_verdicts.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t VERDICT_OFFSET = 0x0000; // TestFinished in the program's RAM map
constexpr uint8_t VERDICT_PASSED = 0x01;
constexpr uint8_t VERDICT_FAILED = 0xFF;
constexpr uint32_t SHOWN_TEST_OFFSET = 0x0031;
constexpr uint32_t PASS_COUNTS_OFFSET = 0x0200;
constexpr uint32_t ACTUALS_OFFSET = 0x0300;
constexpr uint32_t EXPECTS_OFFSET = 0x0400;
constexpr int LAST_TEST = 222;

struct ProtectionRun {
    bool Loaded = false;
    int Frames = 0;
    uint8_t Verdict = 0;
};

ProtectionRun RunProtectionTest(const std::string& path)
{
    ProtectionRun run;
    StartCoreForTest();
    KorResetPlatformHooks();
    Platform.ReadPad = IdlePad;
    run.Loaded = KorLoadCartridge(path.c_str()) == 1;
    if (!run.Loaded) return run;
    // The console's photo is taken seconds after power-on; all checks take well under that.
    constexpr int MAX_FRAMES = 60 * 60;
    for (run.Frames = 0; run.Frames < MAX_FRAMES; run.Frames++) {
        Render.DrawThisFrame = 0;
        KorEmulateFrame();
        run.Verdict = MemoryMap.WorkRam[VERDICT_OFFSET];
        if (run.Verdict != 0) break;
    }
    KorResetPlatformHooks();
    return run;
}

TEST(Sa1RamProtection, ReachesPassedLikeTheConsole)
{
    REQUIRE_TESTDATA();
    const std::string path = TestDataDir() + "/roms/absindx-sa1/SA1RamProtectionTest.sfc";
    ASSERT_TRUE(FileExists(path)) << path;
    const ProtectionRun run = RunProtectionTest(path);
    ASSERT_TRUE(run.Loaded);
    if (std::getenv("WRENPLAYER_TEST_VERBOSE")) {
        const uint8_t* ram = MemoryMap.WorkRam;
        std::fprintf(stderr, "verdict %02X after %d frames, test %d shown; failed:", run.Verdict, run.Frames,
                     ram[SHOWN_TEST_OFFSET]);
        for (int id = 1; id <= LAST_TEST; id++)
            if (ram[PASS_COUNTS_OFFSET + id] != 1)
                std::fprintf(stderr, " %d (%02X, expected %02X)", id, ram[ACTUALS_OFFSET + id],
                             ram[EXPECTS_OFFSET + id]);
        std::fprintf(stderr, "\n");
    }
    EXPECT_NE(run.Verdict, 0) << "the program never finished (hung before its end)";
    EXPECT_NE(run.Verdict, VERDICT_FAILED) << "a check failed; WRENPLAYER_TEST_VERBOSE=1 lists them";
    EXPECT_EQ(run.Verdict, VERDICT_PASSED);
    EXPECT_EQ(MemoryMap.WorkRam[SHOWN_TEST_OFFSET], LAST_TEST);
}

} // namespace
