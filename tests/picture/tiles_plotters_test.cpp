// Tile conversion, the tile cache's states and the plotter roles, driven directly.
#include "tests/picture/render_fixture.h"

#include "core/picture/plotters.h"

namespace {

// Each test starts from a 2-bit-per-pixel layer tied to the 2 bpp tile cache, with both depth
// buffers and the frame zeroed and a draw depth of 10; tests needing another width overwrite the
// same LayerContext fields.
class TilesTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        KorRebuildColours();
        std::memset(MainDepthBuffer, 0, FRAME_PIXELS);
        std::memset(SubDepthBuffer, 0, FRAME_PIXELS);
        std::memset(FrameBuffer, 0, sizeof FrameBuffer);
        LayerContextRecord& lc = LayerContext;
        // Clearing the whole record first means any field not set below starts at zero rather than
        // keeping a previous test's value.
        lc = {};
        lc.BitsPerPixel = 2;
        // A 2 bpp tile takes 16 bytes, so tile n starts at n << 4; tile 5 covers bytes 0x50 to
        // 0x5F, as the invalidation test expects.
        lc.TileBytesShift = 4;
        lc.PaletteShift = 2;
        lc.PaletteMask = 7;
        lc.Tiles = TileCaches.Tiles[TILES_2BPP];
        lc.TileFlags = TileCaches.Valid[TILES_2BPP];
        DrawContext.Target = FrameBuffer;
        DrawContext.TargetDepth = MainDepthBuffer;
        // Depth 10 is both the value a pixel must beat and the value stored, so a pixel is drawn
        // only where the stored depth is below 10.
        DrawContext.DepthTest = DrawContext.DepthStore = 10;
    }
    // Converts the tile at a byte address into 64 one-byte colour indices, row by row, at the
    // given width, and keeps the cache state it returns in last.
    static std::vector<uint8_t> Unpack(int bitsPerPixel, uint32_t address)
    {
        LayerContext.BitsPerPixel = static_cast<uint32_t>(bitsPerPixel);
        std::vector<uint8_t> pixels(64);
        last = KorUnpackTile(pixels.data(), address);
        return pixels;
    }
    static inline uint8_t last;
};

TEST_F(TilesTest, TwoBitRowTakesPlaneZeroAsLowBit)
{
    MemoryMap.VideoRam[0x100] = 0x80; // plane 0, row 0
    MemoryMap.VideoRam[0x101] = 0x01; // plane 1, row 0
    // Bit 7 is the leftmost pixel: 0x80 in plane 0 gives pixel 0 index 1, and 0x01 in plane 1
    // gives pixel 7 index 1 << 1 = 2.
    const auto pixels = Unpack(2, 0x100);
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[7], 2);
    for (int x = 1; x < 7; x++)
        EXPECT_EQ(pixels[x], 0) << x;
    // One non-zero pixel is enough for the result to be TILE_CONVERTED rather than TILE_BLANK.
    EXPECT_EQ(last, TILE_CONVERTED);
}

TEST_F(TilesTest, EachPlaneLandsOnItsBit)
{
    // Plane n of row 3 lives at 16 * (n / 2) + 2 * 3 + (n & 1).
    for (int plane = 0; plane < 8; plane++) {
        // An 8 bpp tile spans 64 bytes, so this clears every plane before each single-bit case.
        std::memset(MemoryMap.VideoRam, 0, 64);
        // For plane 5 the byte is 16 * 2 + 6 + 1 = 39, and 0x20 is bit 5, the third pixel from the
        // left, so only pixels[26] should be set, to 1 << 5 = 32.
        MemoryMap.VideoRam[16 * (plane / 2) + 6 + (plane & 1)] = 0x20; // pixel 2
        const auto pixels = Unpack(8, 0);
        EXPECT_EQ(pixels[3 * 8 + 2], 1 << plane) << "plane " << plane;
        int others = 0;
        for (int i = 0; i < 64; i++)
            others += pixels[i] != 0;
        EXPECT_EQ(others, 1) << "plane " << plane;
    }
    // A 4-bit tile ignores the bytes of planes 4-7.
    std::memset(MemoryMap.VideoRam, 0, 64);
    // By the formula above byte 32 is plane 4 of row 0; a 4 bpp tile reads only bytes 0-31, so the
    // tile still unpacks as blank.
    MemoryMap.VideoRam[32] = 0xFF;
    Unpack(4, 0);
    EXPECT_EQ(last, TILE_BLANK);
}

TEST_F(TilesTest, BlankTileDrawsNothingAndStaysBlankUntilInvalidated)
{
    Plotters = PlotterSets[PLOT_PLAIN];
    FrameBuffer[0] = 0x1234;
    // Tile 5's bytes are all zero, so drawing converts it, finds no coloured pixel and records
    // TILE_BLANK, leaving frame and depth untouched.
    Plotters.PlotTile(5, 0, 0, 8);
    EXPECT_EQ(TileCaches.Valid[TILES_2BPP][5], TILE_BLANK);
    EXPECT_EQ(FrameBuffer[0], 0x1234);
    EXPECT_EQ(MainDepthBuffer[0], 0);

    // A VRAM byte inside tile 5 (2 bpp: bytes 0x50-0x5F) marks exactly one tile per cache stale.
    TileCaches.Valid[TILES_2BPP][4] = TileCaches.Valid[TILES_2BPP][6] = TILE_CONVERTED;
    // Neighbours on each side are marked converted so the checks show only the tile holding byte
    // 0x50 goes stale; at 32 bytes a tile, tile 2 is 0x40-0x5F, and at 64 bytes, tile 1 is
    // 0x40-0x7F.
    TileCaches.Valid[TILES_4BPP][2] = TileCaches.Valid[TILES_4BPP][3] = TILE_CONVERTED;
    TileCaches.Valid[TILES_8BPP][1] = TileCaches.Valid[TILES_8BPP][0] = TILE_CONVERTED;
    Render.LinesDone = Render.LineReached = 0;
    PPU.VramIncOnHigh = 0;
    KorWritePpu(0x28, 0x2116); // word address 0x28 = byte 0x50
    KorWritePpu(0x00, 0x2117);
    KorWritePpu(0xFF, 0x2118);
    // Each cache maps byte 0x50 to its own tile: 0x50 >> 4 = 5, 0x50 >> 5 = 2 and 0x50 >> 6 = 1.
    EXPECT_EQ(TileCaches.Valid[TILES_2BPP][5], TILE_STALE);
    EXPECT_EQ(TileCaches.Valid[TILES_2BPP][4], TILE_CONVERTED);
    EXPECT_EQ(TileCaches.Valid[TILES_2BPP][6], TILE_CONVERTED);
    EXPECT_EQ(TileCaches.Valid[TILES_4BPP][2], TILE_STALE);
    EXPECT_EQ(TileCaches.Valid[TILES_4BPP][3], TILE_CONVERTED);
    EXPECT_EQ(TileCaches.Valid[TILES_8BPP][1], TILE_STALE);
    EXPECT_EQ(TileCaches.Valid[TILES_8BPP][0], TILE_CONVERTED);

    // Drawing row 0 again finds the tile stale, converts it anew and sets it back to
    // TILE_CONVERTED; the written byte now gives pixel 0 a colour, so the frame is overwritten.
    Plotters.PlotTile(5, 0, 0, 1);
    EXPECT_EQ(TileCaches.Valid[TILES_2BPP][5], TILE_CONVERTED);
    EXPECT_EQ(FrameBuffer[0], Render.Colour16[3]);
}

// A tile whose column x has colour index x (0 transparent), drawn at screen column 8.
struct ClipCase {
    // Start column and number of columns to draw; the count may run past the tile's last column.
    uint32_t firstColumn, columnCount;
    // Tile-word flip bits; 0x4000 is the horizontal flip in these cases.
    uint16_t flips;
    std::vector<int> written; // screen columns relative to 8
};

TEST_F(TilesTest, ClippedPlotWritesOnlyItsColumns)
{
    const ClipCase cases[] = {
        {3, 2, 0x0000, {3, 4}},
        {3, 2, 0x4000, {3, 4}},
        {0, 8, 0x0000, {1, 2, 3, 4, 5, 6, 7}}, // column 0 is transparent
        {0, 8, 0x4000, {0, 1, 2, 3, 4, 5, 6}}, // flipped: the transparent pixel moves to column 7
        {6, 5, 0x0000, {6, 7}},                // the count is cut at the tile's end
        {0, 1, 0x4000, {0}},
    };
    // Switches the layer to 4 bpp: 32-byte tiles (1 << 5) read from the 4 bpp cache.
    LayerContext.BitsPerPixel = 4;
    LayerContext.TileBytesShift = 5;
    LayerContext.PaletteShift = 4;
    LayerContext.Tiles = TileCaches.Tiles[TILES_4BPP];
    LayerContext.TileFlags = TileCaches.Valid[TILES_4BPP];
    uint8_t pixels[8][8];
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++)
            pixels[y][x] = static_cast<uint8_t>(x);
    }
    // The pixels go to byte 0x20, which at 32 bytes a tile is tile 1, the tile the plots below
    // name.
    PutTile(4, 0x20, pixels);
    // Colour i is 0x100 + i, so every drawn pixel is non-zero and shows which source column it
    // came from.
    for (int i = 0; i < 16; i++)
        Render.Colour16[i] = static_cast<uint16_t>(0x100 + i);
    Plotters = PlotterSets[PLOT_PLAIN];
    for (const ClipCase& c : cases) {
        std::memset(FrameBuffer, 0, 64);
        std::memset(MainDepthBuffer, 0, 64);
        Plotters.PlotTileClipped(1u | c.flips, 8, c.firstColumn, c.columnCount, 0, 1);
        std::vector<int> written;
        for (int x = 0; x < 24; x++) {
            if (FrameBuffer[x]) written.push_back(x - 8);
        }
        EXPECT_EQ(written, c.written)
            << "first " << c.firstColumn << " count " << c.columnCount << " flips " << c.flips;
        for (int x : written) {
            // A horizontal flip reads source column 7 - x, so under flip written column 2 holds
            // 0x105.
            const int source = (c.flips & 0x4000) ? 7 - x : x;
            EXPECT_EQ(FrameBuffer[8 + x], 0x100 + source);
            EXPECT_EQ(MainDepthBuffer[8 + x], 10);
        }
    }
}

TEST_F(TilesTest, DepthTestKeepsHigherPixels)
{
    PutSolidTile(2, 0x10, 1);
    Render.Colour16[1] = 0x1111;
    for (int x = 0; x < 8; x++)
        MainDepthBuffer[x] = static_cast<uint8_t>(x + 7); // 7..14
    Plotters = PlotterSets[PLOT_PLAIN];
    Plotters.PlotTile(1, 0, 0, 1);
    for (int x = 0; x < 8; x++) {
        // Only columns 0-2 hold depths 7, 8 and 9, below the draw depth of 10; a stored depth
        // equal to 10 already blocks the pixel.
        const bool drawn = x + 7 < 10;
        EXPECT_EQ(FrameBuffer[x], drawn ? 0x1111 : 0) << x;
        EXPECT_EQ(MainDepthBuffer[x], drawn ? 10 : x + 7) << x;
    }
}

TEST_F(TilesTest, VerticalFlipAndRowWindowing)
{
    uint8_t pixels[8][8] = {};
    for (int y = 0; y < 8; y++)
        pixels[y][0] = static_cast<uint8_t>(y % 3 + 1);
    PutTile(2, 0x10, pixels);
    for (int i = 0; i < 4; i++)
        Render.Colour16[i] = static_cast<uint16_t>(i);
    Plotters = PlotterSets[PLOT_PLAIN];
    // Rows 2-4 of the flipped tile are source rows 5, 4, 3.
    Plotters.PlotTile(1 | 0x8000, 0, 2, 3);
    // Drawn rows land at screen rows 0-2 although they are tile rows 2-4; flipped row r is source
    // row 7 - r, so row 2 shows 5 % 3 + 1 = 3.
    EXPECT_EQ(Pixel(0, 0), 5 % 3 + 1);
    EXPECT_EQ(Pixel(0, 1), 4 % 3 + 1);
    EXPECT_EQ(Pixel(0, 2), 3 % 3 + 1);
    // Only three rows were asked for, so screen row 3 stays empty.
    EXPECT_EQ(Pixel(0, 3), 0);
}

TEST_F(TilesTest, HalfAgainstFixedOnlyHalvesTilesButNotMosaicBlocks)
{
    PutSolidTile(2, 0x10, 1);
    Render.Colour16[1] = Out565(20, 20, 20);
    DrawContext.FixedPixel = Out565(10, 10, 10);
    DrawContext.MathSelect = 0x41;  // add, half
    DrawContext.MathControl = 0x00; // against the fixed colour only
    // A sub depth of DEPTH_FIXED_COLOUR on these columns makes the math combine with FixedPixel
    // there.
    std::memset(SubDepthBuffer, DEPTH_FIXED_COLOUR, 16);
    // The plotter set is chosen from MathSelect and MathControl, so it has to be picked after both
    // are set.
    KorSelectPlotters(0);
    Plotters.PlotTile(1, 0, 0, 1);
    // The tile is halved: (20 + 10) / 2 = 15 in each field.
    EXPECT_EQ(Pixel(0, 0), Out565(15, 15, 15));
    // The block draws four columns from column 8 without halving, so 20 + 10 = 30, and column 12
    // stays untouched.
    Plotters.PlotBlock(1, 8, 0, 4, 0, 1);
    EXPECT_EQ(Pixel(8, 0), Out565(30, 30, 30));
    EXPECT_EQ(Pixel(11, 0), Out565(30, 30, 30));
    EXPECT_EQ(Pixel(12, 0), 0);
}

// The seven sets against a pixel over each kind of sub-screen depth.
struct MathCase {
    uint8_t select, control;
    // Expected pixel over a sub depth of DEPTH_BACKDROP, of DEPTH_FIXED_COLOUR, and of an ordinary
    // depth of 9.
    uint16_t overBackdrop, overFixed, overSub;
};

TEST_F(TilesTest, PlotterSetsCombineByTheSubScreenDepth)
{
    // Raw(r, g, b): green as the 6-bit field colour math works on.
    auto raw = [](uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); };
    // The fields are raw 5-6-5, so green runs 0-63: 40 + 8 = 48 against the fixed colour, while 40
    // + 60 = 100 clamps to 63 against the sub pixel.
    const uint16_t p = raw(20, 40, 20), f = raw(8, 8, 2), s = raw(4, 60, 6);
    // With MathControl 0x02 only a sub pixel is halved, so case two adds f at full strength (28,
    // 48, 22) but gives (20 + 4) / 2 = 12 red against s; with 0x00 the fixed colour is halved and
    // sub pixels are left alone.
    const MathCase cases[] = {
        {0x01, 0x02, p, raw(28, 48, 22), raw(24, 63, 26)}, // add, saturating green
        {0x41, 0x02, p, raw(28, 48, 22), raw(12, 50, 13)}, // add, half
        {0x41, 0x00, p, raw(14, 24, 11), p},               // add, half, fixed only
        {0x81, 0x02, p, raw(12, 32, 18), raw(16, 1, 14)},  // subtract: green floors to 1
        {0xC1, 0x02, p, raw(12, 32, 18), raw(8, 0, 7)},    // subtract, half
        {0xC1, 0x00, p, raw(6, 16, 9), p},                 // subtract, half, fixed only
    };
    PutSolidTile(2, 0x10, 1);
    Render.Colour16[1] = p;
    DrawContext.FixedPixel = f;
    // Columns 1 and 2 both hold s, but only column 2's depth makes the sub pixel the operand;
    // column 1 uses the fixed colour.
    SubScreenBuffer[1] = SubScreenBuffer[2] = s;
    for (const MathCase& c : cases) {
        std::memset(MainDepthBuffer, 0, 16);
        SubDepthBuffer[0] = DEPTH_BACKDROP;
        SubDepthBuffer[1] = DEPTH_FIXED_COLOUR;
        SubDepthBuffer[2] = 9;
        DrawContext.MathSelect = c.select;
        DrawContext.MathControl = c.control;
        // The set is picked again for each case because the math registers change.
        KorSelectPlotters(0);
        Plotters.PlotTile(1, 0, 0, 1);
        EXPECT_EQ(Pixel(0, 0), c.overBackdrop) << std::hex << int(c.select) << " " << int(c.control);
        EXPECT_EQ(Pixel(1, 0), c.overFixed) << std::hex << int(c.select) << " " << int(c.control);
        EXPECT_EQ(Pixel(2, 0), c.overSub) << std::hex << int(c.select) << " " << int(c.control);
    }
}

TEST_F(TilesTest, ColourOperatorsOnOutputPixels)
{
    EXPECT_EQ(ColourSub(0x8410, 0x8410), 0x0821);
    EXPECT_EQ(ColourSub(0x0841, 0), 0x1042);
    EXPECT_EQ(ColourSub(Out565(31, 31, 31), Out565(1, 2, 3)), Out565(30, 29, 28));
    // Red 31 + 31 saturates at 31, green 1 + 2 gives 3, and blue 16 + 16 = 32 clamps to 31.
    EXPECT_EQ(ColourAdd(Out565(31, 1, 16), Out565(31, 2, 16)), Out565(31, 3, 31));
    EXPECT_EQ(ColourAdd(0x0020, 0x0020), 0x0040); // the extra green bit carries into green
    EXPECT_EQ(ColourHalfAdd(Out565(31, 0, 2), Out565(1, 31, 4)),
              Out565(16, 15, 3) | 0x20); // 62 / 2 = 31 in the 6-bit green
    // The difference is halved per field: red (31 - 1) / 2 = 15, while green and blue, whose
    // differences go negative, floor at 0.
    EXPECT_EQ(ColourHalfSub(Out565(31, 20, 2), Out565(1, 30, 4)), Out565(15, 0, 0));
    EXPECT_EQ(ColourHalfSub(Out565(9, 9, 9), Out565(9, 9, 9)), 0);
}

TEST_F(TilesTest, DirectColourTableIgnoresBrightness)
{
    // Master level 3 is set before the rebuild, so a match with the full-brightness values shows
    // the table does not follow it.
    PPU.MasterLevel = 3;
    KorRebuildColours();
    Render.DirectColourDirty = 1;
    KorMakeDirectColourTable();
    // Building the table clears the dirty flag.
    EXPECT_EQ(Render.DirectColourDirty, 0u);
    // Colour 0bBBGGGRRR, palette bits pbgr: red = RRR r 0, green = GGG g 0, blue = BB b 00.
    EXPECT_EQ(DirectColourTable[0][0xFF], Out565(28, 28, 24));
    // With palette 7 the palette bits are set too: red and green 11110 = 30, blue 11100 = 28.
    EXPECT_EQ(DirectColourTable[7][0xFF], Out565(30, 30, 28));
    EXPECT_EQ(DirectColourTable[1][0x01], Out565(6, 0, 0));
    EXPECT_EQ(DirectColourTable[2][0x08], Out565(0, 6, 0));
    EXPECT_EQ(DirectColourTable[4][0x40], Out565(0, 0, 12));
}

} // namespace
