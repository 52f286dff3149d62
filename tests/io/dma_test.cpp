// General DMA: the register patterns, direction, address stepping, bank wrapping, the 65536-byte
// transfer with its scan-line events, and the channel registers after a transfer.
#include "tests/io/io_fixture.h"

#include "core/emulation.h"
#include "core/picture/tile_cache.h"

namespace {

using DmaTest = IoTest;

TEST_F(DmaTest, TransferPatterns)
{
    // Eight bytes 1..8 to the four sound ports: each port keeps the last byte its pattern sent it.
    const struct {
        uint8_t mode;
        uint8_t ports[4];
    } cases[] = {
        {0, {8, 0, 0, 0}}, {1, {7, 8, 0, 0}}, {2, {8, 0, 0, 0}}, {3, {6, 8, 0, 0}},
        {4, {5, 6, 7, 8}}, {5, {7, 8, 0, 0}}, {6, {8, 0, 0, 0}}, {7, {6, 8, 0, 0}},
    };
    for (int i = 0; i < 8; i++)
        MemoryMap.WorkRam[0x100 + i] = static_cast<uint8_t>(i + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        for (uint16_t port = 0x2140; port < 0x2144; port++)
            MemoryMap.RegisterShadow[port] = 0;
        ProgramDma(2, c.mode, 0x40, 0x7E0100, 8);
        Write(0x420B, 0x04);
        for (int port = 0; port < 4; port++)
            EXPECT_EQ(Shadow(static_cast<uint16_t>(0x2140 + port)), c.ports[port]) << port;
    }
}

TEST_F(DmaTest, ModeOneToVramAlternatesLowAndHigh)
{
    MemoryMap.WorkRam[0] = 0xA1;
    MemoryMap.WorkRam[1] = 0xB2;
    MemoryMap.WorkRam[2] = 0xC3;
    KorWritePpu(0x80, 0x2115);
    ProgramDma(0, 0x01, 0x18, 0x7E0000, 3);
    CPU.CycleCount = 0; // a multiple of 8 master cycles since power-on: the start waits no longer
    const int32_t before = CPU.CycleCount;
    Write(0x420B, 0x01);
    EXPECT_EQ(MemoryMap.VideoRam[0], 0xA1);
    EXPECT_EQ(MemoryMap.VideoRam[1], 0xB2);
    EXPECT_EQ(MemoryMap.VideoRam[2], 0xC3);
    EXPECT_EQ(MemoryMap.VideoRam[3], 0x00);
    EXPECT_EQ(PPU.VramAddr, 1);
    // 8 cycles to start, 8 for the channel, 8 a byte; then the CPU waits for its own clock: the
    // stop lasts a whole number of the $420B write's 6-cycle cycles, 40 becomes 42.
    EXPECT_EQ(CPU.CycleCount - before, 8 + 8 + 3 * 8 + 2);
    // After the transfer: the address moved, the count is spent.
    EXPECT_EQ(Shadow(0x4302), 0x03);
    EXPECT_EQ(Shadow(0x4305), 0x00);
    EXPECT_EQ(Shadow(0x4306), 0x00);
    EXPECT_EQ(DmaChannels[0].ByteCount, 0);
    EXPECT_EQ(DmaChannels[0].IndirectAddress, 0);
    EXPECT_EQ(CPU.DmaActive, 0);
}

TEST_F(DmaTest, ChannelsRunInAscendingOrder)
{
    MemoryMap.WorkRam[0x00] = 0xAA;
    MemoryMap.WorkRam[0x01] = 0xBB;
    MemoryMap.WorkRam[0x10] = 0xCC;
    MemoryMap.WorkRam[0x11] = 0xDD;
    KorWritePpu(0x80, 0x2115);
    ProgramDma(1, 0x01, 0x18, 0x7E0010, 2);
    ProgramDma(0, 0x01, 0x18, 0x7E0000, 2);
    Write(0x420B, 0x03);
    EXPECT_EQ(MemoryMap.VideoRam[0], 0xAA);
    EXPECT_EQ(MemoryMap.VideoRam[1], 0xBB);
    EXPECT_EQ(MemoryMap.VideoRam[2], 0xCC);
    EXPECT_EQ(MemoryMap.VideoRam[3], 0xDD);
}

TEST_F(DmaTest, SourceStepping)
{
    // Bytes of bank $7E at the offsets read; bank $7F holds different bytes, so a transfer that
    // left its bank would show it.
    MemoryMap.WorkRam[0xFFFF] = 0x11;
    MemoryMap.WorkRam[0x0000] = 0x22;
    MemoryMap.WorkRam[0x0001] = 0x33;
    MemoryMap.WorkRam[0x10000] = 0xEE;
    const struct {
        uint8_t control;
        uint16_t start;
        uint8_t bytes[3];
        uint16_t endAddress;
    } cases[] = {
        {0x00, 0xFFFF, {0x11, 0x22, 0x33}, 0x0002}, // wraps within the bank
        {0x10, 0x0001, {0x33, 0x22, 0x11}, 0xFFFE}, // decrement
        {0x08, 0x0000, {0x22, 0x22, 0x22}, 0x0000}, // fixed: the address registers stay
        {0x18, 0xFFFF, {0x11, 0x11, 0x11}, 0xFFFF}, // fixed wins over decrement
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.control) << " " << c.start);
        std::memset(MemoryMap.VideoRam, 0, 8);
        KorWritePpu(0x00, 0x2115);
        KorWritePpu(0x00, 0x2116);
        KorWritePpu(0x00, 0x2117);
        ProgramDma(3, c.control, 0x18, 0x7E0000 | c.start, 3);
        Write(0x420B, 0x08);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(MemoryMap.VideoRam[2 * i], c.bytes[i]) << i;
        EXPECT_EQ(Shadow(0x4332) | Shadow(0x4333) << 8, c.endAddress);
        EXPECT_EQ(DmaChannels[3].AAddress, c.endAddress);
    }
}

TEST_F(DmaTest, PictureToMemory)
{
    // Two palette entries read back through $213B into work RAM.
    KorWritePpu(0x05, 0x2121);
    KorWritePpu(0x34, 0x2122);
    KorWritePpu(0x12, 0x2122);
    KorWritePpu(0x78, 0x2122);
    KorWritePpu(0x56, 0x2122);
    KorWritePpu(0x05, 0x2121);
    ProgramDma(4, 0x80, 0x3B, 0x7E0100, 4);
    CPU.CycleCount = 0;
    const int32_t before = CPU.CycleCount;
    Write(0x420B, 0x10);
    EXPECT_EQ(MemoryMap.WorkRam[0x100], 0x34);
    EXPECT_EQ(MemoryMap.WorkRam[0x101], 0x12);
    EXPECT_EQ(MemoryMap.WorkRam[0x102], 0x78);
    EXPECT_EQ(MemoryMap.WorkRam[0x103], 0x56);
    EXPECT_EQ(DmaChannels[4].AAddress, 0x0104);
    // 8 cycles to start, 8 for the channel, 8 a byte whatever the A-bus memory (48, already a
    // whole number of 6-cycle CPU cycles).
    EXPECT_EQ(CPU.CycleCount - before, 8 + 8 + 4 * 8);
}

TEST_F(DmaTest, FullBankTransferRunsTheEventsItCovers)
{
    for (uint32_t i = 0; i < 0x10000; i++)
        MemoryMap.WorkRam[i] = static_cast<uint8_t>(i ^ (i >> 8));
    KorWritePpu(0x80, 0x2115);
    ProgramDma(0, 0x01, 0x18, 0x7E0000, 0); // 0 = 65536 bytes
    CPU.ScanLine = 0;
    CPU.CycleCount = 0;
    CPU.NextEventKind = EVENT_HBLANK_START;
    CPU.NextEventCycle = KorHdmaEventCycle();
    Write(0x420B, 0x01);
    EXPECT_EQ(std::memcmp(MemoryMap.VideoRam, MemoryMap.WorkRam, 0x10000), 0);
    // 8 cycles to start (the clock at 0 is already a multiple of 8), 8 for the channel and 8 a
    // byte: 524304 cycles, and the refresh's 40 in every line from line 1 on: 540104, rounded up to
    // 540108, a whole number of 6-cycle CPU cycles. Line 395 at cycle 1328: 395 x 1364 + 1328 =
    // 540108; across one frame wrap of 262 lines.
    EXPECT_EQ(CPU.CycleCount, 1328);
    EXPECT_EQ(CPU.ScanLine, 395u - 262u);
    EXPECT_TRUE(CPU.PendingFlags & PENDING_FRAME_ENDED);
    EXPECT_LE(CPU.CycleCount, CPU.NextEventCycle);
    EXPECT_EQ(CPU.DmaActive, 0);
}

TEST_F(DmaTest, EveryKindOfSourceBlockIsReadSafely)
{
    // Whole-bank transfers starting in each kind of block (registers, battery RAM, ROM, nothing)
    // read only memory that exists; the sanitizer build checks it.
    for (MemoryLayout layout : {MemoryLayout::LoRom, MemoryLayout::HiRom}) {
        MemoryMap.BatteryRamMask = 0x1FFF;
        KorBuildLayout(layout, {});
        for (uint32_t source : {0x002100u, 0x004300u, 0x006000u, 0x306000u, 0x700000u, 0x7E0000u, 0x808000u,
                                0xC00000u, 0xFF8000u}) {
            SCOPED_TRACE(testing::Message() << std::hex << source);
            ProgramDma(7, 0x00, 0x40, source, 0);
            Write(0x420B, 0x80);
            EXPECT_EQ(DmaChannels[7].AAddress, source & 0xFFFF);
        }
    }
}

TEST_F(DmaTest, BrightnessRunEndsAsItsBytesOneByOne)
{
    // Power-on: forced blank on while the stored $2100 is 0. Bit 7 is acted on only where it differs
    // from the byte before, so a run that only passes through $85 still ends unblanked.
    const struct {
        uint8_t bytes[4];
        uint8_t count;
        uint8_t level;
        uint32_t forceBlank;
    } cases[] = {
        {{0x05, 0x85, 0x05}, 3, 5, 0},
        {{0x00, 0x00, 0x00}, 3, 0, 1}, // nothing changes
        {{0x8F, 0x05, 0x05, 0x0A}, 4, 10, 0},
        {{0x03, 0x83}, 2, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.count) << " bytes from " << std::hex << int(c.bytes[0]));
        KorPowerUpPpu();
        std::memcpy(MemoryMap.WorkRam + 0x200, c.bytes, c.count);
        ProgramDma(1, 0x00, 0x00, 0x7E0200, c.count);
        Write(0x420B, 0x02);
        EXPECT_EQ(PPU.MasterLevel, c.level);
        EXPECT_EQ(PPU.ForceBlank, c.forceBlank);
        EXPECT_EQ(Shadow(0x2100), c.bytes[c.count - 1]);
    }
}

TEST_F(DmaTest, FixedColourRunSetsEachComponentItsBytesSelect)
{
    // Red 31, green 20, blue 9 from three bytes, then a byte that selects no component.
    const uint8_t bytes[4] = {0x3F, 0x54, 0x89, 0x05};
    std::memcpy(MemoryMap.WorkRam + 0x280, bytes, 4);
    ProgramDma(1, 0x00, 0x32, 0x7E0280, 4);
    Write(0x420B, 0x02);
    EXPECT_EQ(PPU.FixedRed, 31);
    EXPECT_EQ(PPU.FixedGreen, 20);
    EXPECT_EQ(PPU.FixedBlue, 9);
    EXPECT_EQ(Shadow(0x2132), 0x05);
}

TEST_F(DmaTest, PortRunsMoveLikeTheirByteWrites)
{
    // Palette: four bytes from entry $7F make two colours; OAM: the high table's first byte sets
    // sprite 0-3's X bit 8 and size; work RAM through $2180 wraps at 128 KB.
    const uint8_t colours[4] = {0x1F, 0x00, 0xE0, 0x83};
    std::memcpy(MemoryMap.WorkRam + 0x300, colours, 4);
    KorWritePpu(0x0F, 0x2100);
    KorWritePpu(0x7F, 0x2121);
    ProgramDma(0, 0x00, 0x22, 0x7E0300, 4);
    Write(0x420B, 0x01);
    EXPECT_EQ(PPU.Cgram[0x7F], 0x001F);
    EXPECT_EQ(PPU.Cgram[0x80], 0x03E0); // bit 15 dropped
    EXPECT_EQ(Render.Colour16[0x7F], 0xF800);
    EXPECT_EQ(PPU.CgramAddr, 0x81);

    MemoryMap.WorkRam[0x400] = 0b11000110; // sprite 0: large; 1: X - 256; 3: X - 256, large
    KorWritePpu(0x00, 0x2102);
    KorWritePpu(0x01, 0x2103);
    ProgramDma(0, 0x00, 0x04, 0x7E0400, 1);
    Write(0x420B, 0x01);
    EXPECT_EQ(PPU.Oam[512], 0b11000110);
    EXPECT_EQ(PPU.Sprites[0].Large, 1);
    EXPECT_EQ(PPU.Sprites[0].X, 0);
    EXPECT_EQ(PPU.Sprites[1].X, -256);
    EXPECT_EQ(PPU.Sprites[1].Large, 0);
    EXPECT_EQ(PPU.Sprites[3].X, -256);
    EXPECT_EQ(PPU.Sprites[3].Large, 1);

    // From ROM ($00:8500, LoRom offset $500) to the work-RAM port, which wraps at 128 KB.
    MemoryMap.RomImage[0x500] = 0x5A;
    MemoryMap.RomImage[0x501] = 0xA5;
    KorWritePpu(0xFF, 0x2181);
    KorWritePpu(0xFF, 0x2182);
    KorWritePpu(0x01, 0x2183);
    ProgramDma(0, 0x00, 0x80, 0x008500, 2);
    Write(0x420B, 0x01);
    EXPECT_EQ(MemoryMap.WorkRam[0x1FFFF], 0x5A);
    EXPECT_EQ(MemoryMap.WorkRam[0x00000], 0xA5);
    EXPECT_EQ(PPU.WramPortAddr, 1u);
}

// Work RAM cannot feed its own port or be fed from it (byuu's test_dmavalid, measured on the
// console): from work RAM to $2180 nothing is written and the port's address stays; from $2180 to
// work RAM an undefined byte is stored (0 here) and the port's address stays. The channel's
// address and count move as for any transfer.
TEST_F(DmaTest, WorkRamThroughItsOwnPortIsRefused)
{
    for (const uint8_t control : {uint8_t{0x00}, uint8_t{0x80}}) {
        SCOPED_TRACE(int(control));
        std::memset(MemoryMap.WorkRam + 0x800, 0x55, 0x100);
        std::memset(MemoryMap.WorkRam + 0x1000, 0xAA, 0x100);
        KorWritePpu(0x00, 0x2181);
        KorWritePpu(0x08, 0x2182);
        KorWritePpu(0x00, 0x2183);
        ProgramDma(0, control, 0x80, 0x7E1000, 0x100);
        Write(0x420B, 0x01);
        EXPECT_EQ(PPU.WramPortAddr, 0x800u);
        EXPECT_EQ(MemoryMap.WorkRam[0x8FF], 0x55);
        EXPECT_EQ(MemoryMap.WorkRam[0x10FF], control ? 0x00 : 0xAA);
        EXPECT_EQ(Shadow(0x4302) | Shadow(0x4303) << 8, 0x1100);
        EXPECT_EQ(Shadow(0x4305) | Shadow(0x4306) << 8, 0);
    }
}

TEST_F(DmaTest, VramRunsStepAndRemapAsByteWrites)
{
    // $2115 = $84: step after the high byte, 32-word remapping (word w -> bits 0-4 moved up 3).
    // Word $0001 remaps to $0008, word $0002 to $0010. Mode 1 from word 1: low, high, low, high.
    const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(MemoryMap.WorkRam + 0x600, bytes, 4);
    KorWritePpu(0x84, 0x2115);
    KorWritePpu(0x01, 0x2116);
    KorWritePpu(0x00, 0x2117);
    TileCaches.Valid[TILES_2BPP][0x10 >> 4] = TILE_CONVERTED;
    ProgramDma(0, 0x01, 0x18, 0x7E0600, 4);
    Write(0x420B, 0x01);
    EXPECT_EQ(MemoryMap.VideoRam[0x10], 0x11);
    EXPECT_EQ(MemoryMap.VideoRam[0x11], 0x22);
    EXPECT_EQ(MemoryMap.VideoRam[0x20], 0x33);
    EXPECT_EQ(MemoryMap.VideoRam[0x21], 0x44);
    EXPECT_EQ(PPU.VramAddr, 3);
    EXPECT_EQ(TileCaches.Valid[TILES_2BPP][0x10 >> 4], TILE_STALE);

    // Mode 0 to $2119 alone: high bytes only, stepping after each.
    KorWritePpu(0x80, 0x2115);
    KorWritePpu(0x00, 0x2116);
    KorWritePpu(0x01, 0x2117);
    ProgramDma(0, 0x00, 0x19, 0x7E0600, 3);
    Write(0x420B, 0x01);
    EXPECT_EQ(MemoryMap.VideoRam[0x201], 0x11);
    EXPECT_EQ(MemoryMap.VideoRam[0x203], 0x22);
    EXPECT_EQ(MemoryMap.VideoRam[0x205], 0x33);
    EXPECT_EQ(MemoryMap.VideoRam[0x200], 0x00);
    EXPECT_EQ(PPU.VramAddr, 0x103);
}

} // namespace
