// Background layers by BG mode: depth order and priority, palettes and colour depths, direct colour,
// offset-per-tile and mosaic.
#include "tests/picture/render_fixture.h"

#include <string>

namespace {

// BG n: map at 0x800 n, tile data at 0x8000 + 0x2000 n; every map entry is tile 1.
uint32_t MapOf(int layer) { return 0x800u * layer; }
uint32_t CharsOf(int layer) { return 0x8000u + 0x2000u * layer; }

// Bits per pixel of each layer by mode.
constexpr int BITS[7][4] = {{2, 2, 2, 2}, {4, 4, 2, 0}, {4, 4, 0, 0}, {8, 4, 0, 0},
                            {8, 2, 0, 0}, {4, 2, 0, 0}, {4, 0, 0, 0}};

class LayerModesTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        for (int layer = 0; layer < 4; layer++)
            Layer(layer, MapOf(layer), CharsOf(layer));
        Scroll(0, 0, 0xFFFF);
        SetColour(0, Bgr15(1, 2, 3));
    }
    // Fills a layer with tile 1 of a solid colour index, palette and priority; returns the palette
    // entry its pixels show.
    static int SolidLayer(int mode, int layer, int palette, bool priority)
    {
        const int bits = BITS[mode][layer] ? BITS[mode][layer] : 2;
        const uint8_t index = bits == 8 ? static_cast<uint8_t>(0x80 + 8 * layer + palette) : 1;
        PutSolidTile(bits, CharsOf(layer) + 8 * bits, index);
        FillScreen(MapOf(layer), static_cast<uint16_t>(1 | palette << 10 | (priority ? 0x2000 : 0)));
        if (bits == 8) return index;
        const int base = mode == 0 ? 32 * layer : 0;
        return base + (palette << (bits == 4 ? 4 : 2)) + 1;
    }
};

struct OrderCase {
    int mode;
    int upper;
    bool upperPriority;
    int lower;
    bool lowerPriority;
    bool bg3OnTop;
};

TEST_F(LayerModesTest, DepthOrderByModeAndPriority)
{
    const OrderCase cases[] = {
        {0, 0, false, 1, false, false}, // 10 over 9
        {0, 1, true, 0, false, false},  // 13 over 10
        {0, 0, true, 1, true, false},   // 14 over 13
        {0, 2, true, 3, true, false},   // 6 over 5
        {0, 3, true, 2, false, false},  // 5 over 3
        {0, 1, false, 2, true, false},  // 9 over 6
        {1, 0, false, 1, false, false}, // 10 over 9
        {1, 1, true, 0, false, false},  // 13 over 10
        {1, 2, true, 0, true, true},    // BG3 on top: 17 over 14
        {1, 0, true, 2, false, true},   // BG3 on top lifts only its high tiles: 14 over 3
        {1, 1, false, 2, true, false},  // 9 over 6
        {2, 1, true, 0, false, false},  // 9 over 5
        {2, 0, true, 1, true, false},   // 13 over 9
        {3, 0, false, 1, false, false}, // 5 over 2
        {4, 1, true, 0, false, false},  // 9 over 5
        {5, 0, true, 1, true, false},   // 13 over 9
    };
    for (const OrderCase& c : cases) {
        SetUp();
        Mode(c.mode);
        PPU.Bg3OnTop = c.bg3OnTop;
        const int upper = SolidLayer(c.mode, c.upper, 1, c.upperPriority);
        const int lower = SolidLayer(c.mode, c.lower, 2, c.lowerPriority);
        ASSERT_NE(upper, lower);
        SetColour(upper, Bgr15(31, 0, 0));
        SetColour(lower, Bgr15(0, 31, 0));
        MainScreen(static_cast<uint8_t>(1 << c.upper | 1 << c.lower));
        const std::string what = "mode " + std::to_string(c.mode) + " BG" + std::to_string(c.upper + 1) +
                                 " over BG" + std::to_string(c.lower + 1);
        DrawFrame();
        EXPECT_EQ(Pixel(40, 40), Out565(31, 0, 0)) << what;
        // The same order holds with colour math on (the main screen draws 32 higher).
        Shadow(0x2131, 0x20);
        DrawFrame();
        EXPECT_EQ(Pixel(40, 40), Out565(31, 0, 0)) << what << " with colour math";
        Shadow(0x2131, 0x00);
    }
}

TEST_F(LayerModesTest, LayersTheModeLacksAreNotDrawn)
{
    const std::pair<int, int> absent[] = {{1, 3}, {2, 2}, {3, 3}, {5, 2}, {6, 1}};
    for (auto [mode, layer] : absent) {
        SetUp();
        Mode(mode);
        SetColour(SolidLayer(mode, layer, 1, true), Bgr15(31, 31, 31));
        MainScreen(static_cast<uint8_t>(1 << layer));
        DrawFrame();
        EXPECT_EQ(Pixel(10, 10), Out565(1, 2, 3)) << "mode " << mode << " BG" << layer + 1;
    }
}

TEST_F(LayerModesTest, ModeZeroGivesEachLayerItsOwnPalettes)
{
    Mode(0);
    for (int layer = 0; layer < 4; layer++) {
        const int entry = SolidLayer(0, layer, 3, false);
        EXPECT_EQ(entry, 32 * layer + 13);
        SetColour(entry, Bgr15(layer * 8, 31, 0));
        MainScreen(static_cast<uint8_t>(1 << layer));
        DrawFrame();
        EXPECT_EQ(Pixel(0, 0), Out565(layer * 8, 31, 0)) << "BG" << layer + 1;
    }
}

TEST_F(LayerModesTest, EightBitLayerUsesThePaletteOrDirectColour)
{
    Mode(3);
    MainScreen(0x01);
    PutSolidTile(8, CharsOf(0) + 64, 0xC5);
    FillScreen(MapOf(0), static_cast<uint16_t>(1 | 5 << 10)); // palette bits 101
    SetColour(0xC5, Bgr15(3, 4, 5));
    DrawFrame();
    EXPECT_EQ(Pixel(3, 3), Out565(3, 4, 5));

    // Direct colour: 0xC5 = BB GGG RRR = 11 000 101, palette bits give the low bits (r 1, g 0, b 1).
    Shadow(0x2130, 0x01);
    PPU.MasterLevel = 7; // not applied to direct colour
    DrawFrame();
    EXPECT_EQ(Pixel(3, 3), Out565(5 << 2 | 2, 0, 3 << 3 | 4));
    // Mode 4's BG1 too; BG2 of mode 3 never.
    Mode(4);
    DrawFrame();
    EXPECT_EQ(Pixel(3, 3), Out565(5 << 2 | 2, 0, 3 << 3 | 4));
}

TEST_F(LayerModesTest, ModeSixTilesAreFourBitsPerPixel)
{
    Mode(6);
    MainScreen(0x01);
    PutSolidTile(4, CharsOf(0) + 32, 7);
    FillScreen(MapOf(0), static_cast<uint16_t>(1 | 2 << 10));
    SetColour(2 * 16 + 7, Bgr15(9, 9, 9));
    DrawFrame();
    EXPECT_EQ(Pixel(100, 100), Out565(9, 9, 9));
    // A VRAM write into the tile (plane 3 of every row, through the data port) shows at once.
    PPU.VramIncOnHigh = 1;
    PPU.VramStep = 1;
    PPU.VramRemapCount = 0;
    KorWritePpu(0x18, 0x2116); // word 0x4018: planes 2-3 of the tile at byte 0x8020
    KorWritePpu(0x40, 0x2117);
    for (int row = 0; row < 8; row++)
        KorWritePpu(0xFF, 0x2119);
    SetColour(2 * 16 + 15, Bgr15(20, 20, 20));
    DrawFrame();
    EXPECT_EQ(Pixel(100, 100), Out565(20, 20, 20));
}

// Offset-per-tile: BG1's map has tile (column, row) coloured by where it is, so a pixel tells which
// layer tile it came from.
class OffsetPerTileTest : public LayerModesTest {
  protected:
    static constexpr uint32_t OFFSETS = 0x3000; // BG3's map: the offset table

    void SetUp() override
    {
        LayerModesTest::SetUp();
        Layer(2, OFFSETS, CharsOf(2));
        Scroll(2, 0, 0xFFFF);
        EmuSettings.OffsetPerTileBias = 0;
        EmuSettings.Mode2WithoutOffsets = 0;
    }
    // Layer `layer` at 4 or 8 bits per pixel, whose map entry (column, row) shows palette entry
    // 1 + column % 8 + 16 * (row % 8), coloured (column % 8, row % 8, 0).
    static void MarkedLayer(int layer, int bits)
    {
        for (int row = 0; row < 8; row++) {
            for (int column = 0; column < 8; column++) {
                SetColour(1 + column + 16 * row, Bgr15(column, row, 0));
                if (bits == 8)
                    PutSolidTile(8, CharsOf(layer) + 64 * (1 + column + 8 * row),
                                 static_cast<uint8_t>(1 + column + 16 * row));
            }
        }
        for (int column = 0; column < 8 && bits == 4; column++) {
            PutSolidTile(4, CharsOf(layer) + 32 * (1 + column), static_cast<uint8_t>(1 + column));
        }
        for (int row = 0; row < 32; row++) {
            for (int column = 0; column < 32; column++) {
                // 4 bpp: tile 1 + column % 8 of colour index column % 8 + 1, palette row % 8.
                const uint16_t word = bits == 8 ? static_cast<uint16_t>(1 + column % 8 + 8 * (row % 8))
                                                : static_cast<uint16_t>((1 + column % 8) | (row % 8) << 10);
                PutMapEntry(MapOf(layer), column, row, word);
            }
        }
    }
    static uint16_t TileColour(int column, int row) { return Out565(column % 8, row % 8, 0); }
};

TEST_F(OffsetPerTileTest, ModeTwoTakesBothScrollsFromTheTable)
{
    Mode(2);
    MainScreen(0x01);
    MarkedLayer(0, 4);
    PutMapEntry(OFFSETS, 0, 0, 0x2000 | 16); // column 0: H = 16 for BG1
    PutMapEntry(OFFSETS, 0, 1, 0x2000 | 31); // 32 words further: V = 31 + 1
    PutMapEntry(OFFSETS, 1, 0, 0x4000 | 64); // column 1: for BG2 only
    DrawFrame();
    EXPECT_EQ(Pixel(0, 0), TileColour(0, 0)) << "the first column keeps the layer's scroll";
    EXPECT_EQ(Pixel(7, 0), TileColour(0, 0));
    EXPECT_EQ(Pixel(8, 0), TileColour(3, 4)) << "x 8 + H 16 = column 3, line 0 + 32 = row 4";
    EXPECT_EQ(Pixel(15, 9), TileColour(3, 5));
    EXPECT_EQ(Pixel(16, 0), TileColour(2, 0)) << "an entry for the other layer changes nothing";
    EXPECT_EQ(Pixel(24, 0), TileColour(3, 0));

    // The bias is taken off the layer's own scroll where the entry does not apply.
    EmuSettings.OffsetPerTileBias = 8;
    DrawFrame();
    EXPECT_EQ(Pixel(16, 0), TileColour(1, 0));
    EXPECT_EQ(Pixel(8, 0), TileColour(3, 4));
    EXPECT_EQ(Pixel(0, 0), TileColour(0, 0));

    // Flagged games draw mode 2 plainly.
    EmuSettings.Mode2WithoutOffsets = 1;
    DrawFrame();
    EXPECT_EQ(Pixel(8, 0), TileColour(1, 0));
}

TEST_F(OffsetPerTileTest, ModeFourChoosesVerticalOrHorizontalByBit15)
{
    Mode(4);
    MainScreen(0x01);
    MarkedLayer(0, 8);
    PutMapEntry(OFFSETS, 0, 0, 0x8000 | 0x2000 | 31); // vertical: V = 32 for BG1
    PutMapEntry(OFFSETS, 1, 0, 0x2000 | 40);          // horizontal: H = 40
    PutMapEntry(OFFSETS, 2, 0, 0x4000 | 24);          // BG2's entry
    DrawFrame();
    EXPECT_EQ(Pixel(0, 0), TileColour(0, 0));
    EXPECT_EQ(Pixel(8, 0), TileColour(1, 4));
    EXPECT_EQ(Pixel(16, 0), TileColour(7, 0));
    EXPECT_EQ(Pixel(24, 0), TileColour(3, 0));
}

TEST_F(OffsetPerTileTest, ScrolledLayerSplitsEachColumnAtTileEdges)
{
    Mode(2);
    MainScreen(0x01);
    MarkedLayer(0, 4);
    PutMapEntry(OFFSETS, 0, 0, 0x2000 | 4); // H = 4 for screen column 1
    Scroll(0, 2, 0xFFFF);
    DrawFrame();
    EXPECT_EQ(Pixel(5, 0), TileColour(0, 0));
    EXPECT_EQ(Pixel(6, 0), TileColour(1, 0));
    EXPECT_EQ(Pixel(8, 0), TileColour(1, 0)); // x 8 + 4 = 12
    EXPECT_EQ(Pixel(11, 0), TileColour(1, 0));
    EXPECT_EQ(Pixel(12, 0), TileColour(2, 0));
    EXPECT_EQ(Pixel(16, 0), TileColour(2, 0)); // column 2: own scroll 2 gives x 18
}

TEST_F(LayerModesTest, MosaicRepeatsTheTopLeftPixelOfEachBlock)
{
    Mode(1);
    MainScreen(0x01);
    uint8_t pixels[8][8];
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++)
            pixels[y][x] = static_cast<uint8_t>(1 + (x + y) % 15);
    }
    PutTile(4, CharsOf(0) + 32, pixels);
    FillScreen(MapOf(0), 1);
    for (int i = 1; i < 16; i++)
        SetColour(i, Bgr15(i, 0, 0));
    PPU.MosaicSize = 4;
    PPU.MosaicOn[0] = 1;
    DrawFrame();
    auto source = [](int x, int y) { return Out565(1 + (x % 8 + y % 8) % 15, 0, 0); };
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 12; x++) {
            EXPECT_EQ(Pixel(x, y), source(x & ~3, y & ~3)) << x << "," << y;
        }
    }
    // Block edges stay on screen columns that are multiples of 4 when the layer scrolls.
    Scroll(0, 2, 0xFFFF);
    DrawFrame();
    EXPECT_EQ(Pixel(0, 0), source(2, 0));
    EXPECT_EQ(Pixel(3, 0), source(2, 0));
    EXPECT_EQ(Pixel(4, 0), source(6, 0));
    EXPECT_EQ(Pixel(7, 6), source(6, 4));
}

} // namespace
