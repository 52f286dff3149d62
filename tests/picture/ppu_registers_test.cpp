// Picture registers: the write-twice latches, the Mode 7 multiply, counters, fixed colour, the
// work-RAM port, the routing of the read-only range, and the power-on state.
#include "tests/picture/ppu_fixture.h"

#include "core/settings.h"

namespace {

TEST_F(PpuTest, ScrollRegistersAreWriteTwiceLatches)
{
    Write(0x210D, 0x34);
    Write(0x210D, 0x12);
    EXPECT_EQ(PPU.Layers[0].ScrollX, 0x1234);
    Write(0x210D, 0x05);
    EXPECT_EQ(PPU.Layers[0].ScrollX, 0x0512);

    // $210D-$2114: X then Y for BG1 to BG4.
    for (int reg = 0; reg < 8; reg++) {
        Write(static_cast<uint16_t>(0x210D + reg), 0xCD);
        Write(static_cast<uint16_t>(0x210D + reg), static_cast<uint8_t>(reg));
        const LayerRegs& layer = PPU.Layers[reg / 2];
        EXPECT_EQ((reg & 1) ? layer.ScrollY : layer.ScrollX, reg << 8 | 0xCD) << reg;
    }
}

TEST_F(PpuTest, Mode7MatrixLatchKeepsTheSign)
{
    Write(0x211D, 0x00);
    Write(0x211D, 0x80);
    EXPECT_EQ(PPU.Mode7C, -32768);
    Write(0x211D, 0x01);
    EXPECT_EQ(PPU.Mode7C, 0x0180);
    Write(0x211F, 0xFF);
    Write(0x211F, 0xFF);
    EXPECT_EQ(PPU.Mode7X, -1);
}

TEST_F(PpuTest, MultiplyResult)
{
    // Before any Mode 7 write the result reads what the shadow holds: 0 after reset.
    EXPECT_EQ(Read(0x2134), 0);
    EXPECT_EQ(Read(0x2136), 0);

    const struct {
        uint16_t a;
        uint8_t bHigh;
        uint32_t product; // 24 bits
    } cases[] = {
        {0x8000, 0xFF, 0x008000},                           // -32768 * -1
        {0x8000, 0x7F, 0xC08000},                           // -32768 * 127
        {0x0100, 0x02, 0x000200}, {0xFFFF, 0x80, 0x000080}, // -1 * -128
        {0x7FFF, 0x80, 0xC00080},                           // 32767 * -128
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << int(c.bHigh));
        Write(0x211B, static_cast<uint8_t>(c.a));
        Write(0x211B, static_cast<uint8_t>(c.a >> 8));
        Write(0x211C, 0x55); // the low byte of B does not take part
        Write(0x211C, c.bHigh);
        EXPECT_EQ(Read(0x2134), c.product & 0xFF);
        EXPECT_EQ(Read(0x2135), (c.product >> 8) & 0xFF);
        EXPECT_EQ(Read(0x2136), c.product >> 16);
    }
}

TEST_F(PpuTest, ReadOnlyRangeIgnoresWrites)
{
    for (uint16_t address = 0x2134; address <= 0x213F; address++) {
        const uint8_t before = Shadow(address);
        Write(address, static_cast<uint8_t>(before ^ 0xA5));
        EXPECT_EQ(Shadow(address), before) << std::hex << address;
    }
}

TEST_F(PpuTest, CounterLatchAndToggles)
{
    EmuSettings.CyclesPerLine = 1364;
    CPU.ScanLine = 0x105;
    // The read samples the counters 2 cycles into its 6-cycle access, 4 cycles before the clock
    // that stands at the access's end: cycle 1000, 4 master cycles a dot before the long dots: dot 250.
    CPU.CycleCount = 1000 + 4;
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = 1364;
    EXPECT_EQ(Read(0x2137), 0);
    EXPECT_EQ(PPU.CountersLatched, 1);
    EXPECT_EQ(Read(0x213C), 250);
    EXPECT_EQ(Read(0x213C), 0);
    EXPECT_EQ(Read(0x213D), 0x05);
    EXPECT_EQ(Read(0x213D), 0x01);
    // $213F resets both toggles and reports the video standard.
    EXPECT_EQ(Read(0x213D), 0x05);
    EXPECT_EQ(Read(0x213F) & 0x10, 0);
    EXPECT_EQ(Read(0x213D), 0x05);
    EmuSettings.Pal = 1;
    EXPECT_EQ(Read(0x213F) & 0x10, 0x10);
    EmuSettings.Pal = 0;

    // An instruction that ran past the line end latches in the next line: 1364 + 10 - 4 is dot 1
    // of line $104; past the frame's last line ($105 without interlace) it is line 0.
    // (No line event is due here, as during a DMA read that runs none.)
    CPU.NextEventCycle = 1 << 30;
    CPU.ScanLine = 0x103;
    CPU.CycleCount = 1364 + 10;
    Read(0x2137);
    EXPECT_EQ(PPU.HCounterLatch, 1);
    EXPECT_EQ(PPU.VCounterLatch, 0x104);
    CPU.ScanLine = 0x105;
    Read(0x2137);
    EXPECT_EQ(PPU.VCounterLatch, 0);

    // The high read returns all eight bits of the latch's high byte.
    PPU.HCounterLatch = 0xAB12;
    PPU.HCounterReadHigh = 1;
    EXPECT_EQ(Read(0x213C), 0xAB);
}

TEST_F(PpuTest, FixedColourComponents)
{
    Write(0x2132, 0xE0 | 31);
    EXPECT_EQ(PPU.FixedRed, 31);
    EXPECT_EQ(PPU.FixedGreen, 31);
    EXPECT_EQ(PPU.FixedBlue, 31);
    Write(0x2132, 0x40 | 7);
    EXPECT_EQ(PPU.FixedRed, 31);
    EXPECT_EQ(PPU.FixedGreen, 7);
    EXPECT_EQ(PPU.FixedBlue, 31);
}

TEST_F(PpuTest, RegisterFieldDecoding)
{
    Write(0x2105, 0xA9); // mode 1, BG3 on top, BG2 and BG4 big tiles
    EXPECT_EQ(PPU.ScreenMode, 1);
    EXPECT_EQ(PPU.Bg3OnTop, 1);
    EXPECT_EQ(PPU.Layers[0].BigTiles, 0);
    EXPECT_EQ(PPU.Layers[1].BigTiles, 1);
    EXPECT_EQ(PPU.Layers[3].BigTiles, 1);

    Write(0x2106, 0x35); // size 4, BG1 and BG3
    EXPECT_EQ(PPU.MosaicSize, 4);
    EXPECT_EQ(PPU.MosaicOn[0], 1u);
    EXPECT_EQ(PPU.MosaicOn[1], 0u);
    EXPECT_EQ(PPU.MosaicOn[2], 1u);
    Write(0x2106, 0x0F); // size 1: no mosaic anywhere
    EXPECT_EQ(PPU.MosaicOn[0], 0u);

    Write(0x2109, 0x7F); // BG3 map
    EXPECT_EQ(PPU.Layers[2].MapAddr, 0x7C00);
    EXPECT_EQ(PPU.Layers[2].MapShape, 3);
    Write(0x210C, 0x73);
    EXPECT_EQ(PPU.Layers[2].CharAddr, 0x3000);
    EXPECT_EQ(PPU.Layers[3].CharAddr, 0x7000);

    Write(0x2101, 0xBB); // size 5, gap 3, base 3
    EXPECT_EQ(PPU.ObjSizeSel, 5);
    EXPECT_EQ(PPU.ObjCharGap, 3 << 13);
    EXPECT_EQ(PPU.ObjCharBase, 3 << 14);

    Write(0x2124, 0x5A); // BG3: both windows enabled, not inverted; BG4: both inverted, not enabled
    EXPECT_EQ(PPU.Win1Enable[AREA_BG3], 1);
    EXPECT_EQ(PPU.Win1Outside[AREA_BG3], 1u);
    EXPECT_EQ(PPU.Win2Enable[AREA_BG3], 1);
    EXPECT_EQ(PPU.Win2Outside[AREA_BG3], 1u);
    EXPECT_EQ(PPU.Win1Enable[AREA_BG4], 0);
    EXPECT_EQ(PPU.Win1Outside[AREA_BG4], 0u);
    EXPECT_EQ(PPU.Win2Outside[AREA_BG4], 0u);

    Write(0x212B, 0x0E);
    EXPECT_EQ(PPU.WinLogic[AREA_SPRITES], 2);
    EXPECT_EQ(PPU.WinLogic[AREA_COLOUR], 3);

    Write(0x211A, 0xC3);
    EXPECT_EQ(PPU.Mode7Outside, 3);
    EXPECT_EQ(PPU.Mode7FlipX, 1u);
    EXPECT_EQ(PPU.Mode7FlipY, 1u);

    Write(0x2133, 0x04);
    EXPECT_EQ(PPU.VisibleLines, 239);
    Write(0x2133, 0x00);
    EXPECT_EQ(PPU.VisibleLines, 224);
}

TEST_F(PpuTest, MasterBrightnessAndForcedBlank)
{
    // Forced blanking follows bit 7 when it differs from the last write (the shadow starts at 0,
    // the power-on state at 1; the frame's V-blank start takes the shadow's bit).
    Write(0x2100, 0x0F);
    EXPECT_EQ(PPU.MasterLevel, 15);
    EXPECT_EQ(PPU.ForceBlank, 1u);
    Write(0x2100, 0x8F);
    Write(0x2100, 0x0F);
    EXPECT_EQ(PPU.ForceBlank, 0u);
    EXPECT_EQ(Render.LevelRow, BrightnessTable.Level[15]);
    Write(0x2100, 0x88);
    EXPECT_EQ(PPU.ForceBlank, 1u);
    EXPECT_EQ(Render.LevelRow, BrightnessTable.Level[8]);

    const uint8_t row8[32] = {0, 1, 1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,
                              9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 17};
    for (int c = 0; c < 32; c++) {
        EXPECT_EQ(BrightnessTable.Level[8][c], row8[c]) << c;
        EXPECT_EQ(BrightnessTable.Level[15][c], c);
        EXPECT_EQ(BrightnessTable.Level[0][c], 0);
    }
}

TEST_F(PpuTest, WorkRamPortWrapsAt128K)
{
    Write(0x2181, 0xFF);
    Write(0x2182, 0xFF);
    Write(0x2183, 0x03); // only bit 0 counts
    EXPECT_EQ(PPU.WramPortAddr, 0x1FFFFu);
    Write(0x2180, 0x11);
    Write(0x2180, 0x22);
    EXPECT_EQ(MemoryMap.WorkRam[0x1FFFF], 0x11);
    EXPECT_EQ(MemoryMap.WorkRam[0x00000], 0x22);
    EXPECT_EQ(PPU.WramPortAddr, 1u);

    Write(0x2183, 0x01);
    Write(0x2182, 0xFF);
    Write(0x2181, 0xFF);
    EXPECT_EQ(Read(0x2180), 0x11);
    EXPECT_EQ(Read(0x2180), 0x22);
    // A loaded address beyond 17 bits is masked before it indexes work RAM.
    PPU.WramPortAddr = 0xFFFFFFFF;
    EXPECT_EQ(Read(0x2180), 0x11);
    EXPECT_EQ(PPU.WramPortAddr, 0u);
}

TEST_F(PpuTest, SoundPortsWithoutSoundEmulation)
{
    EmuSettings.SoundEmulation = 0;
    Write(0x2141, 0x5A);
    EXPECT_EQ(Shadow(0x2141), 0x5A);
    Write(0x2175, 0x66); // mirror of port 1
    EXPECT_EQ(Shadow(0x2175), 0x66);

    CPU.SkipNextBranch = 0;
    Read(0x2140);
    EXPECT_EQ(CPU.SkipNextBranch, 1);
}

TEST_F(PpuTest, FixedReads)
{
    const struct {
        uint16_t address;
        uint8_t value;
    } cases[] = {
        {0x2000, 0}, {0x20FF, 0}, {0x2184, 0}, {0x218F, 0},    {0x2190, 1},    {0x21C2, 0x20},
        {0x21C3, 0}, {0x21FF, 0}, {0x2800, 0}, {0x3000, 0x30}, {0x32FF, 0x30}, {0x3300, 0},
    };
    for (const auto& c : cases) {
        MemoryMap.RegisterShadow[c.address] = 0x77;
        EXPECT_EQ(Read(c.address), c.value) << std::hex << c.address;
    }
    // Without a SuperFX the window drops writes; other addresses keep them in the shadow.
    MemoryMap.RegisterShadow[0x3001] = 0x77;
    Write(0x3001, 0x12);
    EXPECT_EQ(Shadow(0x3001), 0x77);
    Write(0x2201, 0x12);
    EXPECT_EQ(Shadow(0x2201), 0x12);
}

TEST_F(PpuTest, PowerOnState)
{
    EXPECT_EQ(PPU.ForceBlank, 1u);
    EXPECT_EQ(PPU.VisibleLines, 224);
    EXPECT_EQ(PPU.VramStep, 1);
    EXPECT_EQ(PPU.SpriteLast, 127);
    EXPECT_EQ(PPU.Win1Left, 1);
    EXPECT_EQ(PPU.Win1Outside[AREA_COLOUR], 1u);
    EXPECT_EQ(PPU.Cgram[0], 0);
    EXPECT_EQ(PPU.Cgram[0x4F], (7 << 2) | (1 << 2) << 5); // red 28, green 4, blue 0
    EXPECT_EQ(PPU.Cgram[0xFF], (7 << 2) | (7 << 2) << 5 | (2 << 3) << 10);
    // Brightness 0: every colour black.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(Render.Colour16[i], 0);
    // The shadow holds the open-bus value except where registers start cleared.
    EXPECT_EQ(Shadow(0x2200), 0x22);
    EXPECT_EQ(Shadow(0x3456), 0x34);
    EXPECT_EQ(Shadow(0x0FFF), 0x0F);
    EXPECT_EQ(Shadow(0x1234), 0);
    EXPECT_EQ(Shadow(0x2100), 0);
    EXPECT_EQ(Shadow(0x40FF), 0);
    EXPECT_EQ(Shadow(0x4210), 0);
    EXPECT_EQ(Shadow(0x4300), 0x43);
}

} // namespace
