// byuu's main-bus timing programs (2005-08): IRQ and NMI trigger positions and the $4210/$4211 read
// windows, DMA and HDMA behaviour and timing, VRAM access windows. Each program runs its numbered
// sub-tests and ends in STP: colour 0 (the backdrop) blue ($7C00) when every sub-test passed, red
// ($001F) when one failed; battery RAM byte $70:0000 holds the sub-test reached, $70:0001 a detail
// for some. A program that never reaches STP leaves a black screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/cartridge/cartridge.h"
#include "core/core.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu_state.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "shell/game_files.h"
#include "tests/conformance/rom_verdicts.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint8_t BYUU_STP_OPCODE = 0xDB;
constexpr uint16_t BYUU_PASS_BLUE = 0x7C00;
constexpr uint16_t BYUU_FAIL_RED = 0x001F;

struct ByuuVerdict {
    bool Loaded = false;
    bool Stopped = false;
    uint16_t Colour0 = 0;
    uint8_t SubTest = 0;
    uint8_t Detail = 0;

    bool Passed() const { return Stopped && Colour0 == BYUU_PASS_BLUE; }
    std::string Text() const
    {
        char text[96];
        if (!Loaded) return "not loaded";
        if (Passed()) return "blue";
        std::snprintf(text, sizeof text, "%s, sub-test %u, detail $%02X",
                      !Stopped                   ? "never finished"
                      : Colour0 == BYUU_FAIL_RED ? "red"
                                                 : "stopped with another colour",
                      SubTest, Detail);
        return text;
    }
};

ByuuVerdict RunByuuProgram(const std::string& path)
{
    ByuuVerdict verdict;
    StartCoreForTest();
    KorResetPlatformHooks();
    Platform.ReadPad = IdlePad;
    verdict.Loaded = KorLoadCartridge(path.c_str()) == 1;
    if (!verdict.Loaded) return verdict;
    // Every program finishes in a few seconds on the console.
    constexpr int BYUU_MAX_FRAMES = 60 * 20;
    for (int frame = 0; frame < BYUU_MAX_FRAMES && !verdict.Stopped; frame++) {
        Render.DrawThisFrame = 0; // the verdict is in the palette and battery RAM
        KorEmulateFrame();
        verdict.Stopped = CPU.PC[0] == BYUU_STP_OPCODE;
    }
    verdict.Colour0 = PPU.Cgram[0];
    verdict.SubTest = MemoryMap.BatteryRam[0];
    verdict.Detail = MemoryMap.BatteryRam[1];
    KorResetPlatformHooks();
    return verdict;
}

// Programs that do not pass yet, with the cause measured: the verdict they reach instead.
struct ByuuDeparture {
    const char* Program;
    const char* Reason;
};

const ByuuDeparture ByuuDepartures[] = {
    {"test_hdma",
     "red at sub-test 1 (the $4305-$430A values after the indirect set-up are right; the first "
     "OPHCT latch is dot 50 for the console's $38 = 56): its `bit $4212 : bmi -` loop, run at its "
     "exact 52-cycle phase (the same with idle-loop skipping off), reads the V-blank end in the "
     "bus cycle that starts 2 cycles before line 0, so the code after it runs 24 cycles earlier "
     "than on the console. It passed while the skip jumped the loop to the event, which put that "
     "read 26 cycles later; the set-up cost (12 cycles, the ending table's address byte free) "
     "dates from then"},
    {"test_hdmasync", "red (battery byte $85 instead of the console's $83 ... first latch): HDMA's line "
                      "cost lands at the end of the instruction crossing dot 278, without the CPU's "
                      "resumption on the clock of the bus cycle HDMA interrupted, which this program "
                      "measures at every DMA-clock phase"},
    {"test_hdmatiming",
     "red (battery byte 0 is the first latch, $4F for the console's $4E): four of its eight "
     "checked runs match to the half dot, the other four are a dot off (runs 1, 2 and 5 "
     "for the missing resumption on the interrupted bus cycle's clock, run 7's HDMA read "
     "of $2137 by channel 0 a dot early)"},
};

const ByuuDeparture* ByuuDepartureOf(const std::string& program)
{
    for (const ByuuDeparture& departure : ByuuDepartures)
        if (program == departure.Program) return &departure;
    return nullptr;
}

class ByuuTimingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ByuuTimingTest, EndsBlue)
{
    REQUIRE_TESTDATA();
    const std::string name = GetParam();
    const std::string path = TestDataDir() + "/roms/byuu-timing/" + name + ".smc";
    ASSERT_TRUE(FileExists(path)) << path;
    const ByuuVerdict verdict = RunByuuProgram(path);
    ASSERT_TRUE(verdict.Loaded) << path;
    std::printf("%s: %s\n", name.c_str(), verdict.Text().c_str());
    if (const ByuuDeparture* departure = ByuuDepartureOf(name)) {
        // A listed program must keep failing, so that a fix is noticed and the list kept true.
        EXPECT_FALSE(verdict.Passed())
            << name << " passes now: take it off the list (" << departure->Reason << ")";
        return;
    }
    EXPECT_TRUE(verdict.Passed()) << name << ": " << verdict.Text();
}

INSTANTIATE_TEST_SUITE_P(Byuu, ByuuTimingTest,
                         ::testing::Values("test_dma", "test_dmavalid", "test_hdma", "test_hdmadisable",
                                           "test_hdmasync", "test_hdmatiming", "test_irq", "test_nmi",
                                           "test_vram"));

} // namespace
