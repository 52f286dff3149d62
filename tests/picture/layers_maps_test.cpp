// Background layers: map shapes, scrolling, flips, 16x16 tiles, spans and per-line scroll.
#include "tests/picture/render_fixture.h"

namespace {

constexpr uint32_t MAP = 0x0000;   // BG1 map (up to four screens, 8 KB)
constexpr uint32_t CHARS = 0x8000; // BG1 tile data

class LayerMapsTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Mode(1); // BG1: 4 bits per pixel
        MainScreen(0x01);
        Layer(0, MAP, CHARS);
        Scroll(0, 0, 0xFFFF); // layer line = screen line
        for (int i = 1; i < 16; i++)
            SetColour(i, Bgr15(i, 31 - i, i & 7));
        SetColour(0, Bgr15(0, 0, 31));
    }
    // Colour index i of palette 0 as drawn.
    static uint16_t ColourOf(int index) { return Render.Colour16[index]; }
    // 4-bit tile number n at CHARS.
    static void Solid(int tile, uint8_t index) { PutSolidTile(4, CHARS + 32 * tile, index); }
};

TEST_F(LayerMapsTest, MapShapesChooseTheScreens)
{
    // Screen slot s (at MAP + 2048 s) holds tile s + 1 of colour s + 1.
    for (int slot = 0; slot < 4; slot++) {
        Solid(slot + 1, static_cast<uint8_t>(slot + 1));
        FillScreen(MAP + 2048 * slot, static_cast<uint16_t>(slot + 1));
    }
    struct Case {
        int shape;
        uint16_t scrollX, scrollY; // layer (X, Y) at the top-left pixel: (scrollX, scrollY + 1)
        int slot;
    } cases[] = {
        {0, 0, 0xFFFF, 0},   {0, 256, 0xFFFF, 0}, {0, 0, 255, 0},    {0, 256, 255, 0},    {1, 0, 0xFFFF, 0},
        {1, 256, 0xFFFF, 1}, {1, 0, 255, 0},      {1, 256, 255, 1},  {2, 0, 0xFFFF, 0},   {2, 256, 0xFFFF, 0},
        {2, 0, 255, 1},      {2, 256, 255, 1},    {3, 0, 0xFFFF, 0}, {3, 256, 0xFFFF, 1}, {3, 0, 255, 2},
        {3, 256, 255, 3},    {3, 512, 511, 0}, // the 512-pixel space wraps
    };
    for (const Case& c : cases) {
        PPU.Layers[0].MapShape = static_cast<uint16_t>(c.shape);
        Scroll(0, c.scrollX, c.scrollY);
        DrawFrame();
        EXPECT_EQ(Pixel(0, 0), ColourOf(c.slot + 1))
            << "shape " << c.shape << " at " << c.scrollX << "," << c.scrollY;
    }
}

TEST_F(LayerMapsTest, SingleScreenRepeatsEvery256Pixels)
{
    Solid(1, 1);
    Solid(2, 2);
    FillScreen(MAP, 1);
    PutMapEntry(MAP, 0, 0, 2);
    Scroll(0, 128, 0xFFFF);
    DrawFrame();
    EXPECT_EQ(Pixel(127, 0), ColourOf(1));
    EXPECT_EQ(Pixel(128, 0), ColourOf(2)); // layer x 256 is column 0 again
    EXPECT_EQ(Pixel(135, 7), ColourOf(2));
    EXPECT_EQ(Pixel(136, 0), ColourOf(1));
    // Shape 1 puts the second screen there instead.
    PPU.Layers[0].MapShape = 1;
    FillScreen(MAP + 2048, 1);
    DrawFrame();
    EXPECT_EQ(Pixel(128, 0), ColourOf(1));
    EXPECT_EQ(Pixel(0, 0), ColourOf(1));
}

TEST_F(LayerMapsTest, HorizontalScrollStartsInsideTheFirstTile)
{
    uint8_t ramp[8][8];
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++)
            ramp[y][x] = static_cast<uint8_t>(x + 1);
    }
    PutTile(4, CHARS + 32, ramp);
    Solid(2, 9);
    FillScreen(MAP, 2);
    PutMapEntry(MAP, 0, 0, 1);
    Scroll(0, 3, 0xFFFF);
    DrawFrame();
    for (int x = 0; x < 5; x++)
        EXPECT_EQ(Pixel(x, 0), ColourOf(x + 4)) << x;
    EXPECT_EQ(Pixel(5, 0), ColourOf(9));
    // The right edge ends in a 3-pixel piece of the tile at layer column 32 (= column 0).
    EXPECT_EQ(Pixel(253, 0), ColourOf(1));
    EXPECT_EQ(Pixel(255, 0), ColourOf(3));
}

TEST_F(LayerMapsTest, VerticalScrollIsOneLineAheadOfTheRegister)
{
    uint8_t rows[8][8];
    for (int y = 0; y < 8; y++)
        std::memset(rows[y], y + 1, 8);
    PutTile(4, CHARS + 32, rows);
    FillScreen(MAP, 1);
    Scroll(0, 0, 0); // the first picture line shows layer line 1
    DrawFrame();
    EXPECT_EQ(Pixel(0, 0), ColourOf(2));
    EXPECT_EQ(Pixel(0, 6), ColourOf(8));
    EXPECT_EQ(Pixel(0, 7), ColourOf(1));
}

TEST_F(LayerMapsTest, FlipsMoveTheMarkedPixel)
{
    PutSolidTile(4, CHARS + 32, 1, 1, 2, 5); // pixel (1, 2) has colour 5
    struct Case {
        uint16_t flips;
        int x, y;
    } cases[] = {{0x0000, 1, 2}, {0x4000, 6, 2}, {0x8000, 1, 5}, {0xC000, 6, 5}};
    for (const Case& c : cases) {
        FillScreen(MAP, static_cast<uint16_t>(1 | c.flips));
        DrawFrame();
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                const bool marked = x == c.x && y == c.y;
                EXPECT_EQ(Pixel(x + 16, y + 8), ColourOf(marked ? 5 : 1))
                    << "flips " << c.flips << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(LayerMapsTest, BigTilesPickSubTilesByFlip)
{
    // Tile word 0x10: sub-tiles 0x10, 0x11 on top, 0x20, 0x21 below, coloured 1-4.
    Solid(0x10, 1);
    Solid(0x11, 2);
    Solid(0x20, 3);
    Solid(0x21, 4);
    PPU.Layers[0].BigTiles = 1;
    struct Case {
        uint16_t flips;
        int topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0x0000, 1, 2, 3, 4},
        {0x4000, 2, 1, 4, 3},
        {0x8000, 3, 4, 1, 2},
        {0xC000, 4, 3, 2, 1}, // the top-left sub-tile is t + 17
    };
    for (const Case& c : cases) {
        FillScreen(MAP, static_cast<uint16_t>(0x10 | c.flips));
        DrawFrame();
        // Screen tile 1 (pixels 16-31) of the first map row.
        EXPECT_EQ(Pixel(16, 0), ColourOf(c.topLeft)) << c.flips;
        EXPECT_EQ(Pixel(31, 7), ColourOf(c.topRight)) << c.flips;
        EXPECT_EQ(Pixel(16, 8), ColourOf(c.bottomLeft)) << c.flips;
        EXPECT_EQ(Pixel(24, 15), ColourOf(c.bottomRight)) << c.flips;
    }
}

TEST_F(LayerMapsTest, BigTilesSpan1024PixelsAndWrapTheTileNumber)
{
    PPU.Layers[0].BigTiles = 1;
    PPU.Layers[0].MapShape = 1;
    for (int sub : {0x00, 0x01, 0x10, 0x11}) {
        Solid(0x40 + sub, 1);
        Solid(0x80 + sub, 2);
    }
    FillScreen(MAP, 0x40);
    FillScreen(MAP + 2048, 0x80);
    Scroll(0, 512 - 8, 0xFFFF); // the second screen starts at layer x 512
    DrawFrame();
    EXPECT_EQ(Pixel(7, 0), ColourOf(1));
    EXPECT_EQ(Pixel(8, 0), ColourOf(2));
    // Tile 0x3FF's right neighbour is tile 0x000, not a tile of the next palette.
    Solid(0x3FF, 3);
    Solid(0x000, 4);
    FillScreen(MAP, 0x3FF);
    Scroll(0, 0, 0xFFFF);
    DrawFrame();
    EXPECT_EQ(Pixel(0, 0), ColourOf(3));
    EXPECT_EQ(Pixel(8, 0), ColourOf(4));
}

TEST_F(LayerMapsTest, NarrowWindowSpanDrawsExactlyItsPixels)
{
    Solid(1, 1);
    FillScreen(MAP, 1);
    Window1(20, 21);
    UseWindow1(AREA_BG1, true); // visible only inside [20, 21]
    Shadow(0x212E, 0x01);
    DrawFrame();
    for (int x = 17; x < 25; x++) {
        EXPECT_EQ(Pixel(x, 3), (x == 20 || x == 21) ? ColourOf(1) : ColourOf(0)) << x;
    }
}

TEST_F(LayerMapsTest, ScrollIsTakenPerCapturedLine)
{
    Solid(1, 1);
    Solid(2, 2);
    for (int row = 0; row < 32; row++) {
        for (int column = 0; column < 32; column++)
            PutMapEntry(MAP, column, row, static_cast<uint16_t>(1 + (column & 1)));
    }
    BeginFrame(100);
    Scroll(0, 8, 0xFFFF); // scroll registers do not flush
    CaptureLines(100, 224);
    KorEndFrame();
    EXPECT_EQ(Pixel(0, 99), ColourOf(1));
    EXPECT_EQ(Pixel(0, 100), ColourOf(2));
    EXPECT_EQ(Pixel(0, 223), ColourOf(2));
}

TEST_F(LayerMapsTest, TileDataIsReadWrappedAt64KB)
{
    // Tile data base 0xE000 with tile 0x100 (4 bpp): 0xE000 + 0x2000 wraps to 0x0000.
    Layer(0, 0x8000, 0xE000);
    PutSolidTile(4, 0x0000, 6);
    FillScreen(0x8000, 0x100);
    DrawFrame();
    EXPECT_EQ(Pixel(0, 0), ColourOf(6));
}

} // namespace
