// The data ports: VRAM step, remapping, read-ahead and tile invalidation; OAM addressing, latches
// and decoding; CGRAM writes and reads.
#include "tests/picture/ppu_fixture.h"

#include "core/picture/tile_cache.h"

namespace {

void SetVramAddress(uint16_t word)
{
    KorWritePpu(static_cast<uint8_t>(word), 0x2116);
    KorWritePpu(static_cast<uint8_t>(word >> 8), 0x2117);
}

TEST_F(PpuTest, VramControlDecoding)
{
    const struct {
        uint8_t control;
        uint32_t incOnHigh;
        uint8_t step;
        uint16_t remapCount;
        uint16_t remapShift;
        uint16_t remapMask;
    } cases[] = {
        {0x00, 0, 1, 0, 0, 0},      {0x01, 0, 32, 0, 0, 0},
        {0x02, 0, 128, 0, 0, 0},    {0x83, 1, 128, 0, 0, 0},
        {0x04, 0, 1, 32, 5, 0xFF},  {0x05, 0, 1, 32, 5, 0xFF}, // remap forces step 1
        {0x8A, 1, 1, 64, 6, 0x1FF}, {0x0F, 0, 1, 128, 7, 0x3FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.control));
        Write(0x2115, c.control);
        EXPECT_EQ(PPU.VramIncOnHigh, c.incOnHigh);
        EXPECT_EQ(PPU.VramStep, c.step);
        EXPECT_EQ(PPU.VramRemapCount, c.remapCount);
        if (c.remapCount) {
            EXPECT_EQ(PPU.VramRemapShift, c.remapShift);
            EXPECT_EQ(PPU.VramRemapMask, c.remapMask);
        }
    }
}

TEST_F(PpuTest, VramAddressStepsAfterTheChosenByte)
{
    Write(0x2115, 0x81); // step 32 after the high byte
    SetVramAddress(0x1000);
    Write(0x2118, 0x11);
    EXPECT_EQ(PPU.VramAddr, 0x1000);
    Write(0x2119, 0x22);
    EXPECT_EQ(PPU.VramAddr, 0x1020);
    EXPECT_EQ(MemoryMap.VideoRam[0x2000], 0x11);
    EXPECT_EQ(MemoryMap.VideoRam[0x2001], 0x22);

    Write(0x2115, 0x00); // step 1 after the low byte
    Write(0x2119, 0x33);
    EXPECT_EQ(PPU.VramAddr, 0x1020);
    Write(0x2118, 0x44);
    EXPECT_EQ(PPU.VramAddr, 0x1021);
    EXPECT_EQ(MemoryMap.VideoRam[0x2041], 0x33);
    EXPECT_EQ(MemoryMap.VideoRam[0x2040], 0x44);

    // The word address wraps at 64 KB of VRAM.
    SetVramAddress(0xFFFF);
    Write(0x2118, 0x55);
    EXPECT_EQ(PPU.VramAddr, 0x0000);
    EXPECT_EQ(MemoryMap.VideoRam[0xFFFE], 0x55);
}

TEST_F(PpuTest, VramRemapping)
{
    // Written word address -> word actually written, for each remap size.
    const struct {
        uint8_t control;
        uint16_t word;
        uint16_t remapped;
    } cases[] = {
        {0x04, 0x0020, 0x0001}, // 32: aaaaaaaa bbb ccccc -> aaaaaaaa ccccc bbb
        {0x04, 0x0001, 0x0008}, {0x04, 0x00FF, 0x00FF},
        {0x04, 0x1234, 0x12A1}, {0x08, 0x0040, 0x0001}, // 64: 9-bit groups
        {0x08, 0x003F, 0x01F8}, {0x0C, 0x0080, 0x0001}, // 128: 10-bit groups
        {0x0C, 0x007F, 0x03F8}, {0x0C, 0x7C00, 0x7C00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.control) << " " << c.word);
        std::memset(MemoryMap.VideoRam, 0, VIDEO_RAM_BYTES);
        Write(0x2115, static_cast<uint8_t>(c.control | 0x80)); // step after the high byte
        SetVramAddress(c.word);
        Write(0x2118, 0xAB);
        Write(0x2119, 0xCD);
        EXPECT_EQ(MemoryMap.VideoRam[c.remapped * 2], 0xAB);
        EXPECT_EQ(MemoryMap.VideoRam[c.remapped * 2 + 1], 0xCD);
        EXPECT_EQ(PPU.VramAddr, static_cast<uint16_t>(c.word + 1)); // the register itself is not remapped
    }
}

TEST_F(PpuTest, VramReadAhead)
{
    for (int i = 0; i < 16; i++)
        MemoryMap.VideoRam[0x200 + i] = static_cast<uint8_t>(0xA0 + i);
    Write(0x2115, 0x80); // step after the high byte
    // The address write fills the read-ahead from the new address; a stepping read refills it from
    // the old address before stepping, so the first word comes twice.
    SetVramAddress(0x0101);
    EXPECT_EQ(Read(0x2139), 0xA2);
    EXPECT_EQ(Read(0x213A), 0xA3);
    EXPECT_EQ(PPU.VramAddr, 0x0102);
    EXPECT_EQ(Read(0x2139), 0xA2);
    EXPECT_EQ(Read(0x213A), 0xA3);
    EXPECT_EQ(Read(0x213A), 0xA5);
    EXPECT_EQ(PPU.VramAddr, 0x0104);

    // A data write leaves the read-ahead alone: it still holds word $103.
    Write(0x2118, 0x77);
    EXPECT_EQ(Read(0x2139), 0xA6);

    // With remapping the read-ahead takes the remapped word.
    Write(0x2115, 0x04);
    MemoryMap.VideoRam[0x0008 * 2] = 0x5E; // word 1 remaps to word 8
    SetVramAddress(0x0001);
    EXPECT_EQ(Read(0x2139), 0x5E); // steps to 2, refilled from word 1 (8) again
    EXPECT_EQ(Read(0x2139), 0x5E);
}

TEST_F(PpuTest, VramWriteInvalidatesOneTilePerCache)
{
    for (int depth = 0; depth < TILE_DEPTHS; depth++)
        std::memset(TileCaches.Valid[depth], TILE_CONVERTED, TILE_FLAG_BYTES[depth]);
    SetVramAddress(0x1234); // byte address $2468
    Write(0x2119, 0x01);
    const uint32_t byteAddress = 0x2469;
    for (int depth = 0; depth < TILE_DEPTHS; depth++) {
        const uint32_t stale = byteAddress >> (4 + depth);
        for (uint32_t tile = 0; tile < TILE_FLAG_BYTES[depth]; tile++)
            ASSERT_EQ(TileCaches.Valid[depth][tile], tile == stale ? TILE_STALE : TILE_CONVERTED)
                << depth << " " << tile;
    }
}

TEST_F(PpuTest, OamAddressRules)
{
    Write(0x2103, 0x01);
    Write(0x2102, 0x10);
    EXPECT_EQ(PPU.OamAddr, 0x010);
    Write(0x2103, 0x01);
    EXPECT_EQ(PPU.OamAddr, 0x110);
    EXPECT_EQ(PPU.OamAddrReload, 0x110);
    // Without a $2102 write since the last $2103, bit 8 stays.
    Write(0x2103, 0x00);
    EXPECT_EQ(PPU.OamAddr, 0x110);
    EXPECT_EQ(Read(0x2102), 0x10);
    EXPECT_EQ(Read(0x2103), 0x01);

    // Priority rotation takes the sprite number from the address.
    Write(0x2102, 0x85);
    Write(0x2103, 0x80);
    EXPECT_EQ(PPU.OamRotation, 1);
    EXPECT_EQ(PPU.SpriteStart, 0x05);
    Write(0x2102, 0x23);
    EXPECT_EQ(PPU.SpriteStart, 0x23);
}

TEST_F(PpuTest, OamWritesDecodeSprites)
{
    Write(0x2102, 0x0A); // sprite 5
    Write(0x2103, 0x00);
    Write(0x2104, 0x34); // X
    Write(0x2104, 0x56); // Y
    Write(0x2104, 0x78); // tile
    Write(0x2104, 0xE7); // V flip, H flip, priority 2, palette 3, tile bit 8
    const SpriteEntry& s = PPU.Sprites[5];
    EXPECT_EQ(s.X, 0x34);
    EXPECT_EQ(s.Y, 0x56);
    EXPECT_EQ(s.Tile, 0x178);
    EXPECT_EQ(s.FlipV, 1);
    EXPECT_EQ(s.FlipH, 1);
    EXPECT_EQ(s.Pri, 2);
    EXPECT_EQ(s.Palette, 3);
    EXPECT_EQ(PPU.OamAddr, 0x00C);
    EXPECT_EQ(PPU.Oam[20], 0x34);
    EXPECT_EQ(PPU.Oam[23], 0xE7);

    // High table byte 1 covers sprites 4-7: two bits each (X bit 8, size).
    Write(0x2102, 0x00);
    Write(0x2103, 0x01);
    Write(0x2104, 0x00); // byte 0 (sprites 0-3)
    Write(0x2104, 0x6C); // byte 1: sprite 4 none, 5 both, 6 size, 7 X bit 8
    EXPECT_EQ(PPU.Sprites[4].Large, 0);
    EXPECT_EQ(PPU.Sprites[5].X, static_cast<int16_t>(0xFF34));
    EXPECT_EQ(PPU.Sprites[5].Large, 1);
    EXPECT_EQ(PPU.Sprites[6].X, 0);
    EXPECT_EQ(PPU.Sprites[6].Large, 1);
    EXPECT_EQ(PPU.Sprites[7].X, static_cast<int16_t>(0xFF00));
    EXPECT_EQ(PPU.Sprites[7].Large, 0);
}

TEST_F(PpuTest, OamWritesAtTheEndAndRepeatedBytes)
{
    // Word 272 and above: no OAM change, no latch toggle, no step; only the shadow.
    PPU.OamAddr = 272;
    PPU.OamWriteLatch = 0;
    uint8_t before[544];
    std::memcpy(before, PPU.Oam, sizeof before);
    Write(0x2104, 0x99);
    EXPECT_EQ(PPU.OamAddr, 272);
    EXPECT_EQ(PPU.OamWriteLatch, 0);
    EXPECT_EQ(std::memcmp(before, PPU.Oam, sizeof before), 0);
    EXPECT_EQ(Shadow(0x2104), 0x99);

    // A byte equal to the stored one leaves the sprite list alone but still toggles and steps.
    PPU.OamAddr = 3;
    PPU.OamWriteLatch = 0;
    Render.SpriteListDirty = 0;
    Write(0x2104, 0x00);
    Write(0x2104, 0x00);
    EXPECT_EQ(Render.SpriteListDirty, 0u);
    EXPECT_EQ(PPU.OamAddr, 4);
    Write(0x2104, 0x01);
    EXPECT_EQ(Render.SpriteListDirty, 1u);
}

TEST_F(PpuTest, OamReads)
{
    for (int i = 0; i < 544; i++)
        PPU.Oam[i] = static_cast<uint8_t>(i * 3);
    Write(0x2102, 0x02);
    Write(0x2103, 0x00);
    EXPECT_EQ(Read(0x2138), PPU.Oam[4]);
    EXPECT_EQ(Read(0x2138), PPU.Oam[5]);
    EXPECT_EQ(PPU.OamAddr, 3);

    // The last word of the high table wraps the address to 0.
    PPU.OamAddr = 271;
    PPU.OamReadHigh = 0;
    EXPECT_EQ(Read(0x2138), PPU.Oam[542]);
    EXPECT_EQ(Read(0x2138), PPU.Oam[543]);
    EXPECT_EQ(PPU.OamAddr, 0);

    // Word addresses past the high table see it mirrored instead of memory beyond OAM.
    Write(0x2102, 0xFF);
    Write(0x2103, 0x01); // word 511
    EXPECT_EQ(Read(0x2138), PPU.Oam[512 + 30]);
    EXPECT_EQ(Read(0x2138), PPU.Oam[512 + 31]);
    EXPECT_EQ(PPU.OamAddr, 0);
}

TEST_F(PpuTest, CgramWritesAndReads)
{
    Write(0x2100, 0x0F);
    Write(0x2121, 0x10);
    Write(0x2122, 0x1F); // red 31
    Write(0x2122, 0xFC); // blue 31, bit 15 dropped
    EXPECT_EQ(PPU.Cgram[0x10], 0x7C1F);
    EXPECT_EQ(PPU.CgramAddr, 0x11);
    EXPECT_EQ(Render.Colour16[0x10], 0xF800 | 0x1F);
    EXPECT_EQ(Render.RedOf[0x10], 31u);
    EXPECT_EQ(Render.BlueOf[0x10], 31u);

    // Green straddles the two bytes and sits in bits 10-6 of the output pixel.
    Write(0x2122, 0xE0);
    Write(0x2122, 0x03);
    EXPECT_EQ(PPU.Cgram[0x11], 0x03E0);
    EXPECT_EQ(Render.Colour16[0x11], 31 << 6);

    // An unchanged high byte still moves to the next entry.
    Render.PaletteDirty = 0;
    Write(0x2121, 0x11);
    Write(0x2122, 0xE0);
    Write(0x2122, 0x03);
    EXPECT_EQ(Render.PaletteDirty, 0u);
    EXPECT_EQ(PPU.CgramAddr, 0x12);

    // The address wraps after entry 255.
    Write(0x2121, 0xFF);
    Write(0x2122, 0x01);
    Write(0x2122, 0x02);
    EXPECT_EQ(PPU.CgramAddr, 0x00);

    Write(0x2121, 0x10);
    EXPECT_EQ(Read(0x213B), 0x1F);
    EXPECT_EQ(Read(0x213B), 0x7C);
    EXPECT_EQ(Read(0x213B), 0xE0);
    EXPECT_EQ(PPU.CgramAddr, 0x11);
    EXPECT_EQ(Read(0x2121), 0x11);

    // Brightness scales the output colours.
    Write(0x2100, 0x08);
    EXPECT_EQ(Render.RedOf[0x10], 17u);
    EXPECT_EQ(Render.Colour16[0x10], 17 << 11 | 17);
}

} // namespace
