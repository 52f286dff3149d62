// The SA-1's units that work without its CPU: the arithmetic unit, the bit reader, DMA, type-2
// character conversion, the bitmap view of BW-RAM, ROM and BW-RAM paging, and the interrupt lines
// between the two CPUs.
#include "tests/coproc/sa1_fixture.h"

namespace {

// Writes the mode to $2250, then both operands low byte first. $2254 goes last because, as the
// accumulate test below shows, that write is what makes the unit produce a result.
void SetMath(uint8_t control, uint16_t a, uint16_t b)
{
    KorSA1WriteRegister(control, 0x2250);
    KorSA1WriteRegister(a & 0xFF, 0x2251);
    KorSA1WriteRegister(a >> 8, 0x2252);
    KorSA1WriteRegister(b & 0xFF, 0x2253);
    KorSA1WriteRegister(b >> 8, 0x2254);
}

// Reads the five result bytes through the SA-1's register reads, lowest byte first.
std::vector<uint8_t> ResultBytes()
{
    std::vector<uint8_t> bytes;
    for (uint16_t a = 0x2306; a <= 0x230A; a++)
        bytes.push_back(KorSA1ReadRegister(a));
    return bytes;
}

struct MathCase {
    const char* Name;
    uint8_t Mode;
    uint16_t A, B;
    std::vector<uint8_t> Result; // $2306-$230A
};

TEST_F(Sa1Test, MultiplyAndDivideGiveTheResultBytes)
{
    // A product fills all five bytes sign-extended: 1234 x -3 = -3702 = $FFFFFFF18A, giving 8A F1
    // FF FF FF. For division, $2306-$2307 hold the quotient and $2308-$2309 the remainder: 1000 /
    // $FFFF gives quotient 0 and remainder $03E8.
    const MathCase cases[] = {
        {"1234 x -3", 0, 1234, 0xFFFD, {0x8A, 0xF1, 0xFF, 0xFF, 0xFF}},
        {"-32768 x -32768", 0, 0x8000, 0x8000, {0x00, 0x00, 0x00, 0x40, 0x00}},
        {"-6 / 3", 1, 0xFFFA, 3, {0xFE, 0xFF, 0x00, 0x00, 0x00}},
        {"-7 / 2: remainder takes the sign of the dividend", 1, 0xFFF9, 2, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"divisor is unsigned", 1, 1000, 0xFFFF, {0x00, 0x00, 0xE8, 0x03, 0x00}},
        {"7 / 0 leaves the dividend as remainder", 1, 7, 0, {0x00, 0x00, 0x07, 0x00, 0x00}},
    };
    for (const MathCase& c : cases) {
        // SetMath rewrites $2250 for every case, so no mode or sum carries over from the previous
        // case.
        SetMath(c.Mode, c.A, c.B);
        EXPECT_EQ(ResultBytes(), c.Result) << c.Name;
    }
}

// Like SetMath but without the $2250 write, so a running multiply-accumulate sum is not cleared
// between products.
void SetOperands(uint16_t a, uint16_t b)
{
    KorSA1WriteRegister(a & 0xFF, 0x2251);
    KorSA1WriteRegister(a >> 8, 0x2252);
    KorSA1WriteRegister(b & 0xFF, 0x2253);
    KorSA1WriteRegister(b >> 8, 0x2254);
}

// Writing mode 2 clears the sum; each $2254 write then adds a signed product.
TEST_F(Sa1Test, MultiplyAccumulateSumsUntilCleared)
{
    KorSA1WriteRegister(0x02, 0x2250);
    SetOperands(100, static_cast<uint16_t>(-200));
    SetOperands(300, 300);
    // 100 x -200 + 300 x 300 = 70000 = $011170.
    EXPECT_EQ(ResultBytes(), (std::vector<uint8_t>{0x70, 0x11, 0x01, 0x00, 0x00})) << "-20000 + 90000";
    KorSA1WriteRegister(0x02, 0x2250);
    EXPECT_EQ(ResultBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    // $7FFF x $7FFF = $3FFF0001, and five of them make $13FFB0005. That sum is past 32 bits, so
    // the fifth byte becomes 1.
    for (int i = 0; i < 5; i++)
        SetOperands(0x7FFF, 0x7FFF);
    EXPECT_EQ(ResultBytes(), (std::vector<uint8_t>{0x05, 0x00, 0xFB, 0x3F, 0x01})) << "the fifth byte";
}

TEST_F(Sa1Test, BitReaderWindowsFollowTheStream)
{
    const uint8_t stream[] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE};
    std::memcpy(IRam() + 0x100, stream, sizeof stream); // the SA-1 sees it at $3100
    // The stream address is $00:3100; writing $225B completes it and loads the first window.
    Write(0x2258, 0x00);
    Write(0x2259, 0x00);
    Write(0x225A, 0x31);
    Write(0x225B, 0x00);
    struct Step {
        const char* Name;
        uint8_t Control; // written to $2258 (fixed mode advances on the write)
        uint16_t Window;
    };
    // Worked: the stream read as one little-endian number is ...DEF09ABC56781234. After 4 bits the
    // window is $8123; after 16 more (bit 20) it is $C567; after 12 more (bit 32) $9ABC; after 1
    // more (bit 33) $4D5E. Bit 33 lies 4 whole bytes on, which is why the address ends at $3104.
    const Step steps[] = {
        {"4 bits on", 0x04, 0x8123},
        {"0 means 16 bits", 0x00, 0xC567},
        {"12 bits on crosses a word", 0x0C, 0x9ABC},
        {"1 bit on", 0x01, 0x4D5E},
    };
    EXPECT_EQ(Read(0x230C) | (Read(0x230D) << 8), 0x1234) << "the address write loads the first window";
    for (const Step& s : steps) {
        Write(0x2258, s.Control);
        EXPECT_EQ(Read(0x230C) | (Read(0x230D) << 8), s.Window) << s.Name;
    }
    EXPECT_EQ(Shadow(0x2259) | (Shadow(0x225A) << 8), 0x3104) << "the address moved on by words";
}

TEST_F(Sa1Test, BitReaderAutoModeAdvancesOnReadingTheHighByte)
{
    const uint8_t stream[] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A};
    std::memcpy(IRam() + 0x100, stream, sizeof stream);
    // $88 selects automatic advance with 8 bits per step.
    Write(0x2258, 0x88); // automatic, 8 bits
    Write(0x2259, 0x00);
    Write(0x225A, 0x31);
    Write(0x225B, 0x00);
    EXPECT_EQ(Read(0x230C), 0x34);
    // This read moves the window on by 8 bits, from $1234 to $7812, so the next low-byte read
    // gives $12.
    EXPECT_EQ(Read(0x230D), 0x12); // and advances
    EXPECT_EQ(Read(0x230C), 0x12);
    EXPECT_EQ(Read(0x230D), 0x78);
    EXPECT_EQ(Read(0x230C), 0x78);
}

struct DmaCase {
    const char* Name;
    uint8_t Control;
    uint32_t Source, Destination;
    uint16_t Length;
    // Function pointers rather than addresses, so the expected bytes are taken from the buffers
    // after each case has refilled them.
    uint8_t* (*Target)(); // where the copy should land
    uint8_t* (*Origin)(); // where the source bytes are
    // The number of bytes that should arrive, which can differ from Length, as in the I-RAM case.
    uint32_t CopiedBytes;
};

uint8_t* IRamAt100() { return MemoryMap.RegisterShadow + 0x3100; }
uint8_t* IRamAt300() { return MemoryMap.RegisterShadow + 0x3300; }
uint8_t* BwRamAt1000() { return MemoryMap.BatteryRam + 0x1000; }
uint8_t* BwRamAt2000() { return MemoryMap.BatteryRam + 0x2000; }
// ROM offset $10 is $00:8010 in the LoROM view, because bank 0's upper 32 KB begins at ROM offset
// 0.
uint8_t* RomAt8010() { return MemoryMap.RomImage + 0x10; } // $00:8010 in the LoROM view

TEST_F(Sa1Test, DmaCopiesBetweenRomBwRamAndIRam)
{
    // From these cases, the low bits of $2230 pick the source (0 ROM, 1 BW-RAM, 2 I-RAM) and bit 2
    // picks BW-RAM as the destination.
    const DmaCase cases[] = {
        {"ROM to I-RAM", 0x80, 0x008010, 0x0300, 0x40, IRamAt300, RomAt8010, 0x40},
        {"BW-RAM to I-RAM", 0x81, 0x001000, 0x0300, 0x20, IRamAt300, BwRamAt1000, 0x20},
        {"I-RAM length $500 copies $100", 0x82, 0x0100, 0x0300, 0x500, IRamAt300, IRamAt100, 0x100},
        {"ROM to BW-RAM", 0x84, 0x008010, 0x002000, 0x80, BwRamAt2000, RomAt8010, 0x80},
    };
    for (const DmaCase& c : cases) {
        // The patterns differ by offset and by source, so a copy from the wrong place or at the
        // wrong offset shows up. $400 bytes cover every source range used.
        for (uint32_t i = 0; i < 0x400; i++) {
            MemoryMap.RomImage[i] = static_cast<uint8_t>(i * 7 + 1);
            MemoryMap.BatteryRam[0x1000 + i] = static_cast<uint8_t>(i * 3 + 5);
            IRamAt100()[i] = static_cast<uint8_t>(i ^ 0x5A);
        }
        // Both destinations are pre-filled with $EE so the byte just past the copy can be checked
        // as untouched.
        std::memset(IRamAt300(), 0xEE, 0x400);
        std::memset(BwRamAt2000(), 0xEE, 0x400);
        const std::vector<uint8_t> expected(c.Origin(), c.Origin() + c.CopiedBytes);
        Write(0x2230, c.Control);
        for (int i = 0; i < 3; i++)
            Write(static_cast<uint16_t>(0x2232 + i), static_cast<uint8_t>(c.Source >> (8 * i)));
        Write(0x2238, c.Length & 0xFF);
        Write(0x2239, c.Length >> 8);
        // The status shadow is cleared so the end flag read afterwards can only come from this
        // transfer.
        Shadow(0x2301) = 0;
        // The destination is written last because a destination write starts the copy; the next
        // test starts one with $2236 alone.
        Write(0x2235, c.Destination & 0xFF);
        Write(0x2236, (c.Destination >> 8) & 0xFF);
        Write(0x2237, (c.Destination >> 16) & 0xFF);
        EXPECT_EQ(std::vector<uint8_t>(c.Target(), c.Target() + c.CopiedBytes), expected) << c.Name;
        EXPECT_EQ(c.Target()[c.CopiedBytes], 0xEE) << c.Name << ": nothing past the length";
        EXPECT_TRUE(Read(0x2301) & 0x20) << c.Name << ": end flag";
    }
}

TEST_F(Sa1Test, DmaEndRaisesTheSa1InterruptOnlyWhenEnabled)
{
    // Runs once with bit 5 of $220A clear and once set. The interrupt should appear only in the
    // second run.
    for (const uint8_t enable : {uint8_t{0x00}, uint8_t{0x20}}) {
        KorSA1Init();
        Shadow(0x220A) = enable;
        // $82 is I-RAM to I-RAM with a length of 1, a transfer that ends at once.
        Write(0x2230, 0x82);
        Write(0x2238, 1);
        Write(0x2236, 0x01);
        EXPECT_EQ(SA1.Sa1IrqSources, enable) << int(enable);
        EXPECT_EQ((SA1.Flags & SA1_IRQ_PENDING) != 0, enable != 0);
    }
}

// Type-2 conversion: eight rows of 8-bit pixels written to $2240-$224F become a planar 8-bit tile.
TEST_F(Sa1Test, BitmapRowsBecomePlanarTilesAtEightBits)
{
    // $A0 selects type-2 conversion; the type-1 test below uses $B0.
    Write(0x2230, 0xA0);
    Write(0x2231, 0x00); // 8 bits per pixel
    Write(0x2235, 0x00);
    Write(0x2236, 0x01); // I-RAM $3100
    // Varies all eight bits with both row and column, so a swapped plane or column changes the
    // value.
    auto pixel = [](int r, int c) { return static_cast<uint8_t>(r * 37 + c * 11 + (r ^ c) * 64); };
    // 16 bytes per write: two pixel rows of 8.
    for (int half = 0; half < 2; half++) {
        for (int pair = 0; pair < 4; pair++)
            for (int i = 0; i < 16; i++) {
                // Each 16-byte write carries two rows, so pair p of half h covers rows 8h+2p and
                // 8h+2p+1.
                const int r = half * 8 + pair * 2 + i / 8;
                Write(static_cast<uint16_t>(0x2240 + i), pixel(r, i % 8));
            }
        // An 8-bit tile is 64 bytes, so the second tile begins 64 bytes after the first.
        const uint8_t* tile = IRam() + 0x100 + 64 * half;
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) {
                int value = 0;
                for (int k = 0; k < 8; k++)
                    if (tile[2 * r + (k & 1) + 16 * (k >> 1)] & (0x80 >> c)) value |= 1 << k;
                ASSERT_EQ(value, pixel(half * 8 + r, c))
                    << "tile " << half << " row " << r << " column " << c;
            }
    }
}

// Type 2 at 2 and 4 bits per pixel: one row of 8 pixel bytes and the planar bytes it must give
// (worked out by hand: bit k of pixel c goes to bit 7 - c of plane k; planes 0/1 of row r are bytes
// 2r/2r+1, planes 2/3 the same 16 bytes further on; pixel bits above the depth are dropped).
struct Type2Case {
    const char* Name;
    uint8_t Depth; // $2231 bits 0-1
    uint8_t Row[8];
    std::vector<uint8_t> Planes; // plane 0, 1 (, 2, 3)
};

TEST_F(Sa1Test, BitmapRowsBecomePlanarTilesAtTwoAndFourBits)
{
    const Type2Case cases[] = {
        {"2 bpp ramp", 2, {0, 1, 2, 3, 3, 2, 1, 0}, {0x5A, 0x3C}},
        {"2 bpp drops the upper bits", 2, {0xFC, 0xFD, 0xFE, 0xFF, 0x04, 0x05, 0x06, 0x07}, {0x55, 0x33}},
        {"depth 3 is 2 bpp too", 3, {3, 3, 0, 0, 1, 1, 2, 2}, {0xCC, 0xC3}},
        {"4 bpp mixed", 1, {0x0, 0xF, 0x8, 0x4, 0x2, 0x1, 0xA, 0x5}, {0x45, 0x4A, 0x51, 0x62}},
        {"4 bpp drops the upper bits",
         1,
         {0xF0, 0x31, 0xC2, 0x73, 0x84, 0xE5, 0x96, 0x27},
         {0x55, 0x33, 0x0F, 0x00}},
    };
    for (const Type2Case& c : cases) {
        // Depth 1 is 4 bpp at 32 bytes a character; depths 2 and 3 are 2 bpp at 16 bytes.
        const uint32_t tileBytes = c.Depth == 1 ? 32 : 16;
        for (const int character : {0, 1}) {
            const int row = character ? 2 : 5; // a different row in each of the two characters
            std::memset(IRam() + 0x100, 0xEE, 0x100);
            // Bit 7 of $2231 ends the previous conversion (the type-1 test shows this), so each
            // character starts from the tile's beginning.
            Write(0x2231, 0x80); // a fresh conversion
            Write(0x2230, 0xA0);
            Write(0x2231, c.Depth);
            Write(0x2235, 0x00);
            Write(0x2236, 0x01); // I-RAM $3100
            // For character 1 the first four writes fill character 0 with the same row pattern,
            // and the next four fill character 1, which is the only one checked.
            for (int write = 0; write < 4 * (character + 1); write++)
                for (int i = 0; i < 16; i++)
                    Write(static_cast<uint16_t>(0x2240 + i),
                          (write % 4) * 2 + i / 8 == row ? c.Row[i % 8] : 0);
            // Worked, with "2 bpp ramp" 0,1,2,3,3,2,1,0: bit 0 of each pixel gives 01011010 = $5A
            // for plane 0, and bit 1 gives 00111100 = $3C for plane 1.
            std::vector<uint8_t> expected(tileBytes, 0);
            for (size_t plane = 0; plane < c.Planes.size(); plane++)
                expected[16 * (plane >> 1) + 2 * row + (plane & 1)] = c.Planes[plane];
            const uint8_t* tile = IRam() + 0x100 + character * tileBytes;
            EXPECT_EQ(std::vector<uint8_t>(tile, tile + tileBytes), expected)
                << c.Name << ", character " << character;
            EXPECT_EQ(tile[tileBytes], 0xEE) << c.Name << ": nothing past the character";
        }
    }
}

// Type-1 conversion: a 2-bit bitmap in BW-RAM read by the main CPU's DMA as planar tiles.
TEST_F(Sa1Test, ConvertedTilesFollowTheBitmap)
{
    // The same call is made again at the end, once the conversion has been ended.
    EXPECT_EQ(KorSA1ConvertedTiles(0x40, 0, 16), nullptr) << "no conversion active";
    Write(0x2230, 0xB0);
    // $2231 here takes 2 bits per pixel and 2 characters per line.
    Write(0x2231, 0x02 | (1 << 2)); // 2 bits per pixel, 2 characters per line
    Write(0x2232, 0x00);
    Write(0x2233, 0x10);
    Write(0x2234, 0x00); // bitmap at BW-RAM $1000
    Shadow(0x2300) = 0;
    // Writing $2236 starts the type-1 conversion, and that sets bit 5 of $2300.
    Write(0x2236, 0x00);
    EXPECT_TRUE(Shadow(0x2300) & 0x20);
    // A line is 16 pixels = 4 bytes. Character 1, row 2: pixels 8-15 of line 2.
    uint8_t* bitmap = MemoryMap.BatteryRam + 0x1000;
    // Pixels pack two bits each, lowest bits first. A 16-pixel line is 4 bytes, so row 2 begins at
    // byte 8 and pixels 8-15 are bytes 10-11.
    bitmap[2 * 4 + 2] = 0b11'10'01'00; // pixels 8-11 = 0, 1, 2, 3
    bitmap[2 * 4 + 3] = 0b00'00'00'11; // pixel 12 = 3
    const uint8_t* tiles = KorSA1ConvertedTiles(0x40, 0x1000, 32);
    ASSERT_NE(tiles, nullptr);
    // Character 1 begins 16 bytes in. Its row 2 pixels are 0,1,2,3,3,0,0,0, so plane 0 is 01011000
    // and plane 1 is 00111000.
    EXPECT_EQ(tiles[16 + 2 * 2], 0b01011000) << "plane 0 of row 2";
    EXPECT_EQ(tiles[16 + 2 * 2 + 1], 0b00111000) << "plane 1 of row 2";
    Write(0x2231, 0x80);
    EXPECT_EQ(KorSA1ConvertedTiles(0x40, 0, 16), nullptr) << "ended by $2231 bit 7";
}

struct BitmapCase {
    const char* Name;
    uint8_t Format; // $223F
    uint32_t Address;
    uint8_t Value;
    uint32_t ByteOffset;
    uint8_t Byte;
};

TEST_F(Sa1Test, BitmapViewPacksPixelsIntoBwRam)
{
    // Bit 7 of $223F selects 2 bpp, and clear selects 4 bpp. For "4 bpp high bank", pixel $F0002
    // is byte $78001; the fixture's BatteryRamMask of $FFFF makes that $8001.
    const BitmapCase cases[] = {
        {"2 bpp pixel 1", 0x80, 0x600001, 0x03, 0x0000, 0x0C},
        {"2 bpp pixel 7 keeps only two bits", 0x80, 0x600007, 0xFE, 0x0001, 0x80},
        {"4 bpp pixel 1", 0x00, 0x600001, 0x0A, 0x0000, 0xA0},
        {"4 bpp high bank", 0x00, 0x6F0002, 0x05, 0x8001, 0x05},
    };
    for (const BitmapCase& c : cases) {
        std::memset(MemoryMap.BatteryRam, 0, 0x10000);
        Write(0x223F, c.Format);
        KorSA1WriteByte(c.Value, c.Address);
        EXPECT_EQ(MemoryMap.BatteryRam[c.ByteOffset], c.Byte) << c.Name;
        // A read gives back only the pixel's own bits: the value masked to 2 bits or 4 bits.
        EXPECT_EQ(KorSA1ReadByte(c.Address), c.Value & (c.Format ? 3 : 0xF)) << c.Name;
    }
}

TEST_F(Sa1Test, BwRamWindowPagesAndBitmapWindow)
{
    MemoryMap.BatteryRam[0x4000 + 5] = 0x77;
    // 8 KB pages, so page 2 begins at BW-RAM $4000.
    Write(0x2225, 0x02); // 8 KB page 2
    EXPECT_EQ(KorSA1ReadByte(0x006005), 0x77);
    EXPECT_EQ(KorSA1ReadByte(0x806005), 0x77);
    // Bit 7 maps the bitmap view into the window, here from byte $800. In 4 bpp, $6002 is the low
    // nibble of byte $801 and $6003 the high nibble.
    Write(0x2225, 0x81); // bitmap window from 2 KB
    Write(0x223F, 0x00);
    MemoryMap.BatteryRam[0x800 + 1] = 0x9C;
    EXPECT_EQ(KorSA1ReadByte(0x006002), 0x0C);
    EXPECT_EQ(KorSA1ReadByte(0x006003), 0x09);
    // The same value again does not map again.
    SA1.ReadMap[6] = MAP_UNMAPPED;
    Write(0x2225, 0x81);
    EXPECT_EQ(SA1.ReadMap[6], MAP_UNMAPPED);
    Write(0x2225, 0xFF); // 127 x 2 KB lies past the 128 KB: wraps
    EXPECT_EQ(SA1.ReadMap[6], MAP_BWRAM_BITMAP_WINDOW);
    MemoryMap.BatteryRam[0x7FF] = 0;
    // 127 x $800 + $FFF = $407FF, which past 128 KB wraps to $7FF. The odd pixel is the high
    // nibble, so the byte becomes $F0.
    KorSA1WriteByte(0x0F, 0x007FFF); // (127 x 2 KB + $FFF) within 128 KB
    EXPECT_EQ(MemoryMap.BatteryRam[0x7FF], 0xF0);
    // The main CPU's window ($2224).
    Write(0x2224, 0x03);
    // The main CPU's window moves in 8 KB steps, like the SA-1's.
    EXPECT_EQ(MemoryMap.BwRamWindow, MemoryMap.BatteryRam + 3 * 0x2000);
}

TEST_F(Sa1Test, RomPagingMovesBothMaps)
{
    MemoryMap.RomImage[0x100000 + 0x12345] = 0xAB;
    MemoryMap.RomImage[0x100000 + 0x8000 + 0x0123] = 0xCD;
    // Value 1 maps the second megabyte of ROM into bank $C0. The check below shows the main CPU's
    // map moves as well.
    Write(0x2220, 0x01);
    EXPECT_EQ(KorSA1ReadByte(0xC12345), 0xAB);
    EXPECT_EQ(*HostByte(MemoryMap.ReadMap[BlockOf(0xC12345)], 0xC12345), 0xAB);
    // Bank 1's upper 32 KB in the LoROM view is offset $8000 within the selected megabyte.
    EXPECT_EQ(KorSA1ReadByte(0x018123), 0xCD) << "LoROM view: bank 1 is the second 32 KB";
    // Seven megabytes lie past the 6 MB image. The mapped bank must still fall wholly inside it.
    Write(0x2223, 0x07); // past the 6 MB buffer: wraps into it
    const uintptr_t entry = SA1.ReadMap[BlockOf(0xF00000)];
    const uintptr_t low = reinterpret_cast<uintptr_t>(MemoryMap.RomImage);
    EXPECT_GE(entry, low);
    EXPECT_LT(entry + 0x10000, low + ROM_IMAGE_BYTES);
}

// ---- interrupt lines ----

TEST_F(Sa1Test, MainCpuInterruptsTheSa1WhenEnabled)
{
    Write(0x2200, 0x80); // requested while not enabled: flagged only
    EXPECT_TRUE(Read(0x2301) & 0x80);
    EXPECT_EQ(SA1.Sa1IrqSources, 0);
    Write(0x220A, 0x80); // enabling with the flag set raises it
    EXPECT_EQ(SA1.Sa1IrqSources, SA1_SOURCE_MAIN_CPU);
    EXPECT_TRUE(SA1.Flags & SA1_IRQ_PENDING);
    // The enable was already set, so writing it again is no rising edge and raises nothing new.
    Write(0x220A, 0x80); // no rising edge: nothing new
    Write(0x220B, 0x80);
    EXPECT_EQ(SA1.Sa1IrqSources, 0);
    EXPECT_FALSE(SA1.Flags & SA1_IRQ_PENDING);
    EXPECT_FALSE(Read(0x2301) & 0x80);
    // With the enable already on, a new request raises the interrupt immediately.
    Write(0x2200, 0x80);
    EXPECT_EQ(SA1.Sa1IrqSources, SA1_SOURCE_MAIN_CPU) << "enabled now: raised at once";
}

TEST_F(Sa1Test, Sa1InterruptsTheMainCpuWhenEnabled)
{
    // Bit 7 of $2209 requests the main CPU's IRQ, and the flag shows in $2300 even while $2201
    // leaves it disabled.
    Write(0x2209, 0x80);
    EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_SA1, 0u) << "not enabled";
    EXPECT_TRUE(Shadow(0x2300) & 0x80);
    Write(0x2201, 0x80); // enabling with the flag set raises it
    EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_SA1, IRQ_SOURCE_SA1);
    EXPECT_EQ(Read(0x2300) & 0x80, 0x80);
    Write(0x2202, 0x80);
    EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_SA1, 0u);
    EXPECT_EQ(Read(0x2300) & 0x80, 0);
    Write(0x2209, 0x80);
    EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_SA1, IRQ_SOURCE_SA1);
    // Clears the request so no SA-1 IRQ is left pending.
    Write(0x2202, 0x80);
}

TEST_F(Sa1Test, CharacterConversionStartRaisesTheDmaLine)
{
    // Enables bit 5, the line the character-conversion start raises below.
    Write(0x2201, 0x20);
    Write(0x2230, 0xB0);
    Write(0x2236, 0x00);
    EXPECT_EQ(CPU.IrqSources & IRQ_SOURCE_SA1_TIMER, IRQ_SOURCE_SA1_TIMER);
    EXPECT_EQ(SA1.Sa1ConvertState, 1);
    Write(0x2202, 0x20);
    // Clearing bit 5 through $2202 leaves no IRQ source set at all.
    EXPECT_EQ(CPU.IrqSources, 0u);
}

TEST_F(Sa1Test, InitLeavesTheSa1HeldInReset)
{
    // A nonzero arithmetic mode before Init shows that Init resets $2250.
    Write(0x2250, 0x01);
    KorSA1Init();
    EXPECT_EQ(Shadow(0x2200), 0x20);
    EXPECT_EQ(Shadow(0x2221), 0x01);
    EXPECT_EQ(Shadow(0x2223), 0x03);
    EXPECT_EQ(Shadow(0x2228), 0xFF);
    EXPECT_EQ(Shadow(0x2250), 0x00);
    EXPECT_EQ(SA1.Executing, 0);
    // A step while the SA-1 is held in reset must not start it running.
    KorSA1Step();
    EXPECT_EQ(SA1.Executing, 0);
}

} // namespace
