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

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/picture/render_state.h"
#include "core/sound/sdsp.h"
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
    KorSdspEnable(true); // the chip's DSP, as the desktop runs it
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
constexpr const char* MEMORY_ACCESS_TIMES =
    "'CPU Timing/mem access times' fails with code 02, the first opcode of its table (SET1 dp.0): it "
    "finds the cycle of each access by running the instruction on $FD (a read clears the counter) and "
    "$FA (a write sets the divider) at ten offsets against timer 1; the cycles themselves match the "
    "SPC700 vectors, so the difference is likely in how the timers take an access within its cycle (not "
    "found yet)";
constexpr const char* POWER_ON_TIMERS =
    "shows FFD8 and Failed; in its first 100 frames it only writes 0 to the sound ports and reads none, "
    "the SPC700 waits in the boot ROM, and the program asks for the console's reset to be pressed, "
    "which this runner cannot do";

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
        if (!verdict.Passed)
            GTEST_SKIP() << c.Path << " known to fail: " << c.KnownFailure << "\n" << verdict.Screen;
        return;
    }
    EXPECT_TRUE(verdict.Passed && !verdict.Failed)
        << c.Path << (verdict.Failed ? " failed" : " came to no verdict") << "\n"
        << verdict.Screen;
}

INSTANTIATE_TEST_SUITE_P(Programs, BlarggSpcTest,
                         ::testing::Values(BlarggCase{"blargg-spc/spc_smp.sfc", 60 * 60, MEMORY_ACCESS_TIMES},
                                           BlarggCase{"blargg-spc/spc_timer.sfc", 60 * 60},
                                           BlarggCase{"blargg-spc/spc_dsp6.sfc", 60 * 90},
                                           BlarggCase{"blargg-smp-2010/1-test_exec_from_io.smc", 60 * 30},
                                           BlarggCase{"blargg-smp-2010/2-test_single_instr.smc", 60 * 30},
                                           BlarggCase{"blargg-smp-2010/3-test_write_disable.smc", 60 * 30},
                                           BlarggCase{"blargg-smp-2010/4-test_ram_disable.smc", 60 * 30},
                                           BlarggCase{"blargg-smp-2010/test_timer_speed.smc", 60 * 30},
                                           BlarggCase{"blargg-smp-2010/test_timer_speed2.smc", 60 * 30},
                                           BlarggCase{"blargg-smp-2010/test_timer_stop.smc", 60 * 30},
                                           BlarggCase{"blargg-smp-2010/timer_at_power_reset.smc", 60 * 30,
                                                      POWER_ON_TIMERS}),
                         [](const testing::TestParamInfo<BlarggCase>& info) {
                             std::string name = info.param.Path;
                             name = name.substr(name.find('/') + 1);
                             name = name.substr(0, name.find('.'));
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

} // namespace
