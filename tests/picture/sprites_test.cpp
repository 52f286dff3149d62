// Sprites drawn through the renderer with OAM, VRAM and the palette set directly: sizes, tile
// layout and flips, the second tile table, priority among sprites and rotation, priority against
// the backgrounds, wrapping at the picture edges, colour math by palette, the sub screen, windows.
#include <gtest/gtest.h>

#include "tests/picture/render_fixture.h"

namespace {

constexpr uint32_t SPRITE_TILES = 0x4000; // VRAM byte address of sprite tile 0 in these tests

class SpriteTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        PPU.ObjCharBase = SPRITE_TILES;
        PPU.ObjCharGap = 0;
        PPU.ObjSizeSel = 0;
        // Every sprite starts hidden below the picture (Y 224 with a 224-line picture wraps to -32).
        for (auto& sprite : PPU.Sprites)
            sprite = SpriteEntry{0, 224, 0, 0, 0, 0, 0, 0};
        Render.SpriteListDirty = 1;
        SetColour(0, BACKDROP);
        MainScreen(0x10);
    }

    static void Sprite(int index, int x, int y, int tile, int palette = 0, int priority = 0,
                       bool large = false, bool flipH = false, bool flipV = false)
    {
        PPU.Sprites[index] = SpriteEntry{static_cast<int16_t>(x),
                                         static_cast<uint16_t>(y & 0xFF),
                                         static_cast<uint16_t>(tile),
                                         flipV,
                                         flipH,
                                         static_cast<uint8_t>(priority),
                                         static_cast<uint8_t>(palette),
                                         large};
        Render.SpriteListDirty = 1;
    }
    // Sprite tile n (4 bits per pixel) in the first table.
    static void SpriteTile(int tile, uint8_t index, int markX = -1, int markY = -1, uint8_t markIndex = 0)
    {
        PutSolidTile(4, SPRITE_TILES + tile * 32, index, markX, markY, markIndex);
    }
    // Sprite colour `index` of `palette` (palette entries 128-255).
    static void SpriteColour(int palette, int index, uint16_t bgr15)
    {
        SetColour(128 + palette * 16 + index, bgr15);
    }
    static uint16_t SpriteOut(int palette, int index)
    {
        const uint16_t c = PPU.Cgram[128 + palette * 16 + index];
        return Out565(c & 31, (c >> 5) & 31, c >> 10);
    }

    static constexpr uint16_t BACKDROP = 0x0C63; // Bgr15(3, 3, 3)
    static uint16_t BackdropOut() { return Out565(3, 3, 3); }
};

struct SizeCase {
    uint8_t SizeSel;
    int Small, Large;
};

TEST_F(SpriteTest, EachSizeSelectionGivesItsSmallAndLargeSquares)
{
    const SizeCase cases[] = {{0, 8, 16},  {1, 8, 32},  {2, 8, 64},  {3, 16, 32},
                              {4, 16, 64}, {5, 32, 64}, {6, 32, 64}, {7, 32, 64}};
    for (int tile = 0; tile < 256; tile++)
        SpriteTile(tile, 1);
    SpriteColour(0, 1, Bgr15(31, 0, 0));
    for (const SizeCase& c : cases) {
        for (bool large : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "size selection " << int(c.SizeSel) << (large ? " large" : " small"));
            PPU.ObjSizeSel = c.SizeSel;
            Sprite(0, 100, 50, 0, 0, 0, large);
            DrawFrame();
            const int size = large ? c.Large : c.Small;
            EXPECT_EQ(Pixel(100, 50), SpriteOut(0, 1));
            EXPECT_EQ(Pixel(100 + size - 1, 50 + size - 1), SpriteOut(0, 1));
            EXPECT_EQ(Pixel(100 + size, 50), BackdropOut());
            EXPECT_EQ(Pixel(100, 50 + size), BackdropOut());
            EXPECT_EQ(Pixel(99, 50), BackdropOut());
            EXPECT_EQ(Pixel(100, 49), BackdropOut());
        }
    }
}

// A 16x16 sprite at tile 0x0F is made of tiles 0x0F, 0x10 (top) and 0x1F, 0x20 (bottom); each tile
// here has its own colour and a mark in its top-left pixel, so flips show both the tile order and
// the mirrored pixels.
TEST_F(SpriteTest, LargeSpritesLayTilesInRowsOfSixteenAndFlipAsAWhole)
{
    const int tiles[4] = {0x0F, 0x10, 0x1F, 0x20};
    for (int i = 0; i < 4; i++) {
        SpriteTile(tiles[i], static_cast<uint8_t>(1 + i), 0, 0, 15);
        SpriteColour(2, 1 + i, Bgr15(8 * i + 1, 0, 0));
    }
    SpriteColour(2, 15, Bgr15(31, 31, 31));
    struct FlipCase {
        bool FlipH, FlipV;
        int TopLeft, TopRight, BottomLeft, BottomRight; // tile index 0-3 shown in each quadrant
        int MarkX, MarkY;                               // where the top-left tile's mark lands
    };
    const FlipCase cases[] = {
        {false, false, 0, 1, 2, 3, 0, 0},
        {true, false, 1, 0, 3, 2, 7, 0},
        {false, true, 2, 3, 0, 1, 0, 7},
        {true, true, 3, 2, 1, 0, 7, 7},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipH " << c.FlipH << " flipV " << c.FlipV);
        Sprite(3, 40, 60, 0x0F, 2, 0, true, c.FlipH, c.FlipV);
        DrawFrame();
        EXPECT_EQ(Pixel(40 + 3, 60 + 3), SpriteOut(2, 1 + c.TopLeft));
        EXPECT_EQ(Pixel(48 + 3, 60 + 3), SpriteOut(2, 1 + c.TopRight));
        EXPECT_EQ(Pixel(40 + 3, 68 + 3), SpriteOut(2, 1 + c.BottomLeft));
        EXPECT_EQ(Pixel(48 + 3, 68 + 3), SpriteOut(2, 1 + c.BottomRight));
        EXPECT_EQ(Pixel(40 + c.MarkX, 60 + c.MarkY), SpriteOut(2, 15));
    }
}

TEST_F(SpriteTest, TilesOfTheSecondTableLieTheGapFurtherOn)
{
    // Tile 0x100 follows tile 0xFF directly without a gap, and 0x2000 bytes later with one.
    PutSolidTile(4, SPRITE_TILES + 0x100 * 32, 1);
    PutSolidTile(4, SPRITE_TILES + 0x100 * 32 + 0x2000, 2);
    SpriteColour(0, 1, Bgr15(31, 0, 0));
    SpriteColour(0, 2, Bgr15(0, 31, 0));
    Sprite(0, 10, 10, 0x100);
    DrawFrame();
    EXPECT_EQ(Pixel(12, 12), SpriteOut(0, 1));
    PPU.ObjCharGap = 0x2000;
    DrawFrame();
    EXPECT_EQ(Pixel(12, 12), SpriteOut(0, 2));
}

TEST_F(SpriteTest, EarlierSpritesWinAndRotationMovesTheFirstOne)
{
    SpriteTile(1, 1);
    SpriteTile(2, 2);
    SpriteColour(0, 1, Bgr15(31, 0, 0));
    SpriteColour(0, 2, Bgr15(0, 31, 0));
    Sprite(4, 20, 20, 1);
    Sprite(5, 24, 20, 2); // overlaps columns 24-27
    DrawFrame();
    EXPECT_EQ(Pixel(25, 22), SpriteOut(0, 1));
    EXPECT_EQ(Pixel(30, 22), SpriteOut(0, 2));

    // A new first sprite without any OAM change still takes effect.
    PPU.SpriteStart = 5;
    DrawFrame();
    EXPECT_EQ(Pixel(25, 22), SpriteOut(0, 2));
    EXPECT_EQ(Pixel(21, 22), SpriteOut(0, 1));

    // Rotation wraps: starting at 6, sprite 4 comes after 127 and 0-3, still before 5.
    PPU.SpriteStart = 6;
    DrawFrame();
    EXPECT_EQ(Pixel(25, 22), SpriteOut(0, 1));
}

// Mode 1, BG1 covering the screen with a low- or high-priority tile; a sprite of each priority.
TEST_F(SpriteTest, SpritePrioritiesFallBetweenTheBackgroundPriorities)
{
    Mode(1);
    Layer(0, 0x0000, 0x8000);
    PutSolidTile(4, 0x8000 + 32, 1);
    SetColour(1, Bgr15(0, 0, 31));
    SpriteTile(1, 1);
    SpriteColour(0, 1, Bgr15(31, 0, 0));
    MainScreen(0x11);
    struct PriorityCase {
        int SpritePriority;
        bool TileHigh;
        bool SpriteShows;
    };
    const PriorityCase cases[] = {
        {0, false, false}, {1, false, false}, {2, false, true}, {3, false, true},
        {0, true, false},  {1, true, false},  {2, true, false}, {3, true, true},
    };
    for (const PriorityCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sprite priority " << c.SpritePriority << " tile high " << c.TileHigh);
        FillScreen(0x0000, static_cast<uint16_t>(1 | (c.TileHigh ? 0x2000 : 0)));
        ForgetTiles();
        Sprite(0, 64, 64, 1, 0, c.SpritePriority);
        DrawFrame();
        EXPECT_EQ(Pixel(66, 66), c.SpriteShows ? SpriteOut(0, 1) : Out565(0, 0, 31));
    }
}

struct EdgeCase {
    int X, Y, Lines;
    bool Large;
    int ProbeX, ProbeY;
    bool Drawn;
};

TEST_F(SpriteTest, SpritesPastThePictureEdgesAreCutOrWrapped)
{
    for (int tile = 0; tile < 0x40; tile++)
        SpriteTile(tile, 1);
    SpriteColour(0, 1, Bgr15(31, 0, 0));
    const EdgeCase cases[] = {
        // Y 250 with 224 lines: top -6, the last 10 lines at the top of the picture.
        {100, 250, 224, true, 100, 0, true},
        {100, 250, 224, true, 100, 9, true},
        {100, 250, 224, true, 100, 10, false},
        // With 239 lines Y 230 is still on the picture, Y 240 wraps to -16 and is not listed.
        {100, 230, 239, true, 100, 238, true},
        {100, 240, 239, true, 100, 0, false},
        // X -8 shows the right half of a 16-pixel sprite; X -16 nothing.
        {-8, 30, 224, true, 0, 30, true},
        {-8, 30, 224, true, 7, 30, true},
        {-8, 30, 224, true, 8, 30, false},
        {-16, 30, 224, true, 0, 30, false},
        // The right edge cuts the sprite.
        {250, 30, 224, true, 255, 30, true},
        {255, 30, 224, false, 255, 31, true},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "X " << c.X << " Y " << c.Y << " probe " << c.ProbeX << "," << c.ProbeY);
        Sprite(7, c.X, c.Y, 0, 0, 0, c.Large);
        DrawFrame(c.Lines);
        EXPECT_EQ(Pixel(c.ProbeX, c.ProbeY), c.Drawn ? SpriteOut(0, 1) : BackdropOut());
    }
}

TEST_F(SpriteTest, AllOneHundredAndTwentyEightSpritesOnOneLineAreDrawn)
{
    for (int tile = 0; tile < 8; tile++) {
        SpriteTile(tile, static_cast<uint8_t>(tile + 1));
        for (int palette = 0; palette < 8; palette++) {
            SpriteColour(palette, tile + 1, Bgr15(3 * tile + 1, 4 * palette, 31 - tile));
        }
    }
    // Sprite s at 254 - 2s: its first two columns are covered by no earlier sprite.
    for (int s = 0; s < 128; s++)
        Sprite(s, 254 - 2 * s, 100, s & 7, (s >> 3) & 7);
    DrawFrame();
    for (int s = 0; s < 128; s++) {
        const uint16_t expected = SpriteOut((s >> 3) & 7, (s & 7) + 1);
        ASSERT_EQ(Pixel(254 - 2 * s, 103), expected) << "sprite " << s;
        ASSERT_EQ(Pixel(255 - 2 * s, 103), expected) << "sprite " << s;
    }
}

// Colour math on sprites: add the fixed colour. Palettes 4-7 take part, 0-3 never do.
TEST_F(SpriteTest, OnlyPalettesFourToSevenTakePartInColourMath)
{
    SpriteTile(1, 1);
    for (int palette = 0; palette < 8; palette++)
        SpriteColour(palette, 1, Bgr15(10, 0, 0));
    PPU.FixedRed = 5;
    Shadow(0x2131, 0x10); // add, on sprites
    for (int palette = 0; palette < 8; palette++)
        Sprite(palette, 16 * palette, 40, 1, palette);
    DrawFrame();
    for (int palette = 0; palette < 8; palette++) {
        EXPECT_EQ(Pixel(16 * palette + 2, 42), Out565(palette >= 4 ? 15 : 10, 0, 0)) << "palette " << palette;
    }
    EXPECT_EQ(Pixel(9, 42), BackdropOut()); // the backdrop has no math here
}

TEST_F(SpriteTest, SpritesOnTheSubScreenShowThroughColourMath)
{
    SpriteTile(1, 1);
    SpriteColour(0, 1, Bgr15(0, 12, 0));
    SetColour(0, Bgr15(8, 0, 0));
    MainScreen(0x00);
    SubScreen(0x10);
    Shadow(0x2130, 0x02); // add the sub screen
    Shadow(0x2131, 0x20); // on the backdrop
    Sprite(0, 50, 50, 1);
    DrawFrame();
    EXPECT_EQ(Pixel(52, 52), Out565(8, 12, 0));
    EXPECT_EQ(Pixel(40, 52), Out565(8, 0, 0)); // fixed colour 0 where the sub screen is empty

    // Half: the average of backdrop and sub-screen sprite.
    Shadow(0x2131, 0x60);
    DrawFrame();
    EXPECT_EQ(Pixel(52, 52), Out565(4, 6, 0));
}

TEST_F(SpriteTest, TheSpriteWindowCutsSpritesInsideTiles)
{
    SpriteTile(1, 1);
    SpriteColour(0, 1, Bgr15(31, 31, 0));
    Sprite(0, 60, 20, 1);
    Window1(62, 65); // hides columns 62-65
    UseWindow1(AREA_SPRITES);
    Shadow(0x212E, 0x10);
    PPU.WindowsDirty = 1;
    DrawFrame();
    const bool shown[8] = {true, true, false, false, false, false, true, true};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(Pixel(60 + i, 22), shown[i] ? SpriteOut(0, 1) : BackdropOut()) << "column " << 60 + i;
    }
}

TEST_F(SpriteTest, ASpriteSplitAcrossTwoFlushesIsDrawnWhole)
{
    SpriteTile(1, 1, 3, 3, 2);
    SpriteTile(17, 1, 3, 3, 2);
    SpriteColour(0, 1, Bgr15(31, 0, 0));
    SpriteColour(0, 2, Bgr15(0, 0, 31));
    PPU.ObjSizeSel = 0;
    Sprite(0, 30, 95, 1, 0, 0, true);
    BeginFrame(100);
    FlushAsRegistersDo();
    CaptureLines(100, 224);
    KorEndFrame();
    for (int y = 95; y < 111; y++) {
        const bool mark = (y == 98 || y == 106);
        EXPECT_EQ(Pixel(33, y), mark ? SpriteOut(0, 2) : SpriteOut(0, 1)) << "line " << y;
    }
    EXPECT_EQ(Pixel(33, 111), BackdropOut());
}

} // namespace
