// A position saved while the SuperFX draws (superfx_scene with the speed fix, so one drawing spans
// several scan lines and frames) holds its block "GSU" and restores the GSU running: after the load
// the register window, cache and internal values are those of the save, and the machine goes on
// exactly as it did.
#include "tests/persist/freeze_fixture.h"

#include "core/coproc/superfx_state.h"
#include "core/persist/freeze_superfx.h"
#include "shell/game_files.h"

namespace {

// Values compared before and after a load: a copy of the register window, plus GSU internals that
// the window does not hold.
struct GsuSnapshot {
    Bytes Window;
    uint8_t Colour, PlotOption, Dest, Source, RomBuffer, Pipe;
    uint32_t CacheLines;
    uint16_t LastRamAddr;
};

GsuSnapshot TakeGsuSnapshot()
{
    // The window starts at $3000 in the register shadow. The GSU_WINDOW_BYTES from there include
    // the cache RAM, as the message in ExpectSameGsu says.
    const uint8_t* window = MemoryMap.RegisterShadow + 0x3000;
    return {Bytes(window, window + GSU_WINDOW_BYTES),
            Gsu.GsuColour,
            Gsu.GsuPlotOption,
            Gsu.GsuDest,
            Gsu.GsuSource,
            Gsu.GsuRomBuffer,
            Gsu.GsuPipe,
            Gsu.GsuCacheLines,
            Gsu.GsuLastRamAddr};
}

void ExpectSameGsu(const GsuSnapshot& a, const GsuSnapshot& b)
{
    EXPECT_TRUE(a.Window == b.Window) << "register window and cache RAM";
    EXPECT_EQ(a.Colour, b.Colour);
    EXPECT_EQ(a.PlotOption, b.PlotOption);
    EXPECT_EQ(a.Dest, b.Dest);
    EXPECT_EQ(a.Source, b.Source);
    EXPECT_EQ(a.RomBuffer, b.RomBuffer);
    EXPECT_EQ(a.Pipe, b.Pipe);
    EXPECT_EQ(a.CacheLines, b.CacheLines);
    EXPECT_EQ(a.LastRamAddr, b.LastRamAddr);
}

// True while the SFR_GO bit is set in the byte at $3030 of the shadow.
bool GsuRunning() { return MemoryMap.RegisterShadow[0x3030] & SFR_GO; }

class FreezeSuperFx : public FreezeTest {
  protected:
    // The tests switch the SuperFX settings on. Resetting them here keeps later tests in the same
    // process from running with them.
    void TearDown() override
    {
        EmuSettings.SuperFx = 0;
        EmuSettings.SuperFxSpeedFix = 0;
        FreezeTest::TearDown();
    }
};

TEST_F(FreezeSuperFx, PositionTakenMidDrawingRoundTrips)
{
    REQUIRE_ROM("superfx_scene");
    ASSERT_TRUE(Load("superfx_scene", 0));
    ASSERT_TRUE(EmuSettings.SuperFx);
    EmuSettings.SuperFxSpeedFix = 1;
    Run(3);
    // After the first three frames, at most 20 more are run, stopping at the first one that ends
    // with the GSU still drawing.
    for (int f = 0; f < 20 && !GsuRunning(); f++)
        Run(1);
    ASSERT_TRUE(GsuRunning()) << "a frame ended while the GSU was drawing";
    const GsuSnapshot saved = TakeGsuSnapshot();
    const std::string path = PathOf("scene.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);

    const FreezeImage image = ParseFreeze(ReadStream(path));
    ASSERT_FALSE(image.Blocks.empty());
    EXPECT_EQ(image.Blocks.back().Tag, "GSU");
    EXPECT_EQ(image.Blocks.back().Data.size(), 12u);

    std::vector<MachineSnapshot> straight;
    std::vector<GsuSnapshot> straightGsu;
    for (int f = 0; f < 6; f++) {
        Run(1);
        straight.push_back(TakeSnapshot());
        straightGsu.push_back(TakeGsuSnapshot());
    }
    // Five frames past the save move the machine away, so the checks below pass only if the load
    // restored it.
    Run(5);
    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    {
        SCOPED_TRACE("right after the load");
        // Checked before any frame runs, so the values come straight from the file and not from
        // further drawing.
        ExpectSameGsu(saved, TakeGsuSnapshot());
    }
    for (int f = 0; f < 6; f++) {
        SCOPED_TRACE("frame " + std::to_string(f + 1) + " after the load");
        Run(1);
        ExpectSameMachine(straight[f], TakeSnapshot());
        ExpectSameGsu(straightGsu[f], TakeGsuSnapshot());
    }
}

TEST_F(FreezeSuperFx, LoadedSelectorsAreBroughtIntoRange)
{
    // Selectors are set out of range before the check. The expected results match masking: 0xFF &
    // 0x0F = 15, 0x3C & 0x0F = 12, 0xFF & 0x1F = 0x1F.
    Gsu.GsuDest = 0xFF;
    Gsu.GsuSource = 0x3C;
    Gsu.GsuPlotOption = 0xFF;
    KorCheckLoadedGsu();
    EXPECT_EQ(Gsu.GsuDest, 15);
    EXPECT_EQ(Gsu.GsuSource, 12);
    EXPECT_EQ(Gsu.GsuPlotOption, 0x1F);
}

} // namespace
