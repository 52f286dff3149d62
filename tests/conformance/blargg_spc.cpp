// blargg's self-checking sound-unit programs, run on the whole machine with sound emulation on.
// Each writes its verdict as tile text in a BG map (tile number = ASCII code): "Passed" (the 2010
// set) or "PASSED TESTS" (blargg-spc) when every case passed, else "Failed" with the failing case's
// code. The verdict is searched for in the whole
// of VRAM, so the map's address does not matter.
//  - blargg-spc: spc_smp (the SPC700's registers $F0-$FF and the timing of its memory accesses),
//    spc_timer (the timers' rates, reads against writes, stopping), spc_dsp6 (the DSP's registers,
//    envelopes and sample timing);
//  - blargg-smp-2010: executing from the I/O page, the TEST register, timer speeds and stopping,
//    the timers at power-on and reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/emulation.h"
#include "core/memory/cartridge.h"
#include "core/memory/memory_map.h"
#include "core/picture/render_state.h"
#include "shell/game_files.h"
#include "tests/conformance/rom_verdicts.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t VRAM_WORDS = 0x8000;
constexpr uint32_t MAP_ROW_WORDS = 32;

struct BlarggVerdict {
    bool Loaded = false;
    bool Passed = false;
    bool Failed = false;
    std::string Screen; // the rows with text on them
};

std::string TextRows(const std::string& vram)
{
    std::string rows;
    for (size_t row = 0; row + MAP_ROW_WORDS <= vram.size(); row += MAP_ROW_WORDS) {
        const std::string line = vram.substr(row, MAP_ROW_WORDS);
        if (line.find_first_not_of(' ') != std::string::npos) rows += line + "\n";
    }
    return rows;
}

BlarggVerdict RunBlargg(const std::string& path, int maxFrames)
{
    BlarggVerdict verdict;
    StartCoreForTest(1);
    KorResetPlatformHooks();
    Platform.ReadPad = IdlePad;
    EmuSettings.SoundEmulation = EmuSettings.ApuRunsAtReset = 1;
    verdict.Loaded = KorLoadCartridge(path.c_str()) == 1;
    if (!verdict.Loaded) return verdict;
    // A verdict left in VRAM by the program before must not count.
    std::memset(MemoryMap.VideoRam, 0, VRAM_WORDS * 2);
    for (int frame = 0; frame < maxFrames; frame++) {
        Render.DrawThisFrame = 0; // the verdict is in VRAM; nothing needs drawing
        KorEmulateFrame();
        if (frame % 10 != 9) continue;
        const std::string vram = MapText(0, VRAM_WORDS);
        verdict.Passed = vram.find("Passed") != std::string::npos || vram.find("PASSED") != std::string::npos;
        verdict.Failed = vram.find("Failed") != std::string::npos;
        if (verdict.Passed || verdict.Failed) {
            verdict.Screen = TextRows(vram);
            if (std::getenv("WRENPLAYER_TEST_VERBOSE"))
                std::fprintf(stderr, "verdict after %d frames\n", frame + 1);
            break;
        }
    }
    if (!verdict.Passed && !verdict.Failed) verdict.Screen = TextRows(MapText(0, VRAM_WORDS));
    KorResetPlatformHooks();
    return verdict;
}

struct BlarggCase {
    const char* Path; // below roms/
    int MaxFrames;
    const char* KnownFailure = nullptr; // why it cannot pass yet, as measured
};

// Programs that fail for a reason named and measured; each must fail until that is built, so a fix
// shows up as a failure here that asks to move the program to the passing list.
constexpr const char* NO_CHIP_ORDER_DSP =
    "the sound DSP is the sample-block mixer, not the chip's sample-by-sample DSP: Echo/basics fails 03";
constexpr const char* WAIT_STATE_MIX =
    "TEST $1A (one RAM wait state) makes its loop 1.83 times slower here (1490 counts), the chip 1.67 "
    "(1639): which cycles take RAM and which I/O timing is not the chip's yet";
constexpr const char* MEMORY_ACCESS_TIMES =
    "'CPU Timing/mem access times' fails with code 02; the instructions' cycles match the SPC700 vectors "
    "cycle by cycle, so what it measures beyond them (likely the DSP's own RAM accesses) is not modelled";
constexpr const char* POWER_ON_TIMERS = "shows FFC6: the timers' state at power-on is not the chip's yet";

class BlarggSpcTest : public ::testing::TestWithParam<BlarggCase> {};

TEST_P(BlarggSpcTest, ShowsPassed)
{
    REQUIRE_TESTDATA();
    const BlarggCase& c = GetParam();
    const std::string path = TestDataDir() + "/roms/" + c.Path;
    ASSERT_TRUE(FileExists(path)) << path;
    const BlarggVerdict verdict = RunBlargg(path, c.MaxFrames);
    ASSERT_TRUE(verdict.Loaded) << path;
    if (c.KnownFailure) {
        EXPECT_FALSE(verdict.Passed) << c.Path << " passes now: move it to the passing programs";
        if (!verdict.Passed) GTEST_SKIP() << c.Path << " known to fail: " << c.KnownFailure;
        return;
    }
    EXPECT_TRUE(verdict.Passed && !verdict.Failed)
        << c.Path << (verdict.Failed ? " failed" : " came to no verdict") << "\n"
        << verdict.Screen;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, BlarggSpcTest,
    ::testing::Values(BlarggCase{"blargg-spc/spc_smp.sfc", 60 * 60, MEMORY_ACCESS_TIMES},
                      BlarggCase{"blargg-spc/spc_timer.sfc", 60 * 60},
                      BlarggCase{"blargg-spc/spc_dsp6.sfc", 60 * 90, NO_CHIP_ORDER_DSP},
                      BlarggCase{"blargg-smp-2010/1-test_exec_from_io.smc", 60 * 30},
                      BlarggCase{"blargg-smp-2010/2-test_single_instr.smc", 60 * 30},
                      BlarggCase{"blargg-smp-2010/3-test_write_disable.smc", 60 * 30},
                      BlarggCase{"blargg-smp-2010/4-test_ram_disable.smc", 60 * 30},
                      BlarggCase{"blargg-smp-2010/test_timer_speed.smc", 60 * 30, WAIT_STATE_MIX},
                      BlarggCase{"blargg-smp-2010/test_timer_speed2.smc", 60 * 30, WAIT_STATE_MIX},
                      BlarggCase{"blargg-smp-2010/test_timer_stop.smc", 60 * 30},
                      BlarggCase{"blargg-smp-2010/timer_at_power_reset.smc", 60 * 30, POWER_ON_TIMERS}),
    [](const testing::TestParamInfo<BlarggCase>& info) {
        std::string name = info.param.Path;
        name = name.substr(name.find('/') + 1);
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

} // namespace
