// HDMA: entry headers, direct and indirect tables, the end of a table, the VRAM data port, the frame
// start and a channel started in the middle of a frame.
#include "tests/io/io_fixture.h"

namespace {

class HdmaTest : public IoTest {
  protected:
    void SetUp() override
    {
        IoTest::SetUp();
        // The work-RAM port counts HDMA writes: every byte lands at the next address from $2000.
        KorWritePpu(0x00, 0x2181);
        KorWritePpu(0x20, 0x2182);
        KorWritePpu(0x00, 0x2183);
    }

    static void Table(uint16_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            MemoryMap.WorkRam[address++] = b;
    }

    // Channel `channel` reads its table from $7E:`table`, writing to $21`bAddress`.
    static void Program(int channel, uint8_t control, uint8_t bAddress, uint16_t table)
    {
        const uint16_t base = static_cast<uint16_t>(0x4300 + 16 * channel);
        Write(base + 0, control);
        Write(base + 1, bAddress);
        Write(base + 2, static_cast<uint8_t>(table));
        Write(base + 3, static_cast<uint8_t>(table >> 8));
        Write(base + 4, 0x7E);
        Write(base + 7, 0x7E);
    }

    static uint32_t WritesSeen() { return PPU.WramPortAddr - 0x2000; }
};

TEST_F(HdmaTest, HeadersChooseOnceOrEveryLine)
{
    // $05: one write, five lines; $85: a write on each of five lines; then the end.
    Table(0x1000, {0x05, 0x11, 0x85, 0x21, 0x22, 0x23, 0x24, 0x25, 0x00});
    Program(0, 0x00, 0x80, 0x1000);
    Write(0x420C, 0x01);
    KorBeginHdmaFrame();
    EXPECT_EQ(HdmaActiveMask, 0x01);
    EXPECT_EQ(Render.HdmaStarted, 1u);

    const uint32_t writesAfterLine[] = {1, 1, 1, 1, 1, 2, 3, 4, 5, 6};
    uint8_t mask = HdmaActiveMask;
    for (int line = 0; line < 10; line++) {
        mask = KorRunHdmaLine(mask);
        EXPECT_EQ(WritesSeen(), writesAfterLine[line]) << line;
        // The last line loads the $00 header, which ends the channel there.
        EXPECT_EQ(mask, line < 9 ? 0x01 : 0x00) << line;
    }
    const uint8_t expected[] = {0x11, 0x21, 0x22, 0x23, 0x24, 0x25};
    EXPECT_EQ(std::memcmp(MemoryMap.WorkRam + 0x2000, expected, sizeof expected), 0);
    // The table address moves past the $00 that ended the table and reads back through
    // $4308/$4309; direct mode leaves $4305/$4306 as written (fullsnes: "not used" in direct mode).
    EXPECT_EQ(DmaChannels[0].TableAddress, 0x1009);
    EXPECT_EQ(Read(0x4308) | Read(0x4309) << 8, 0x1009);
    EXPECT_EQ(Read(0x4305) | Read(0x4306) << 8, 0xFFFF);
}

TEST_F(HdmaTest, Header80WritesOnceAndWaits128Lines)
{
    Table(0x1000, {0x80, 0x31, 0x01, 0x41, 0x00});
    Program(1, 0x00, 0x80, 0x1000);
    Write(0x420C, 0x02);
    KorBeginHdmaFrame();
    uint8_t mask = HdmaActiveMask;
    for (int line = 0; line < 128; line++)
        mask = KorRunHdmaLine(mask);
    EXPECT_EQ(WritesSeen(), 1u);
    mask = KorRunHdmaLine(mask);
    EXPECT_EQ(WritesSeen(), 2u);
    EXPECT_EQ(MemoryMap.WorkRam[0x2001], 0x41);
    EXPECT_EQ(KorRunHdmaLine(mask), 0);
}

TEST_F(HdmaTest, IndirectTableAndLineCost)
{
    Table(0x1000, {0x82, 0x00, 0x30, 0x00, 0x77});
    Table(0x3000, {1, 2, 3, 4, 5, 6, 7, 8});
    Program(2, 0x44, 0x40, 0x1000); // indirect, mode 4: four sound ports a line
    Write(0x420C, 0x04);
    KorBeginHdmaFrame();
    // The frame's set-up: 12 cycles and the DMA counter for the first channel (byuu's
    // test_hdma_timing), 16 for the pointer word it loads. The counter is 0 when the frame starts 4
    // cycles past a multiple of 8 since power-on, 4 when it starts on one.
    CPU.LineStartMasterCycle = 8 * 1000 + 4;
    EXPECT_EQ(KorHdmaSetUpCycles(), 12 + 16);
    CPU.LineStartMasterCycle = 8 * 1000;
    EXPECT_EQ(KorHdmaSetUpCycles(), 4 + 12 + 16);
    EXPECT_EQ(DmaChannels[2].IndirectAddress, 0x3000);
    uint8_t mask = HdmaActiveMask;
    int32_t before = CPU.CycleCount;
    mask = KorRunHdmaLine(mask);
    const int32_t firstLineCycles = CPU.CycleCount - before;
    for (int port = 0; port < 4; port++)
        EXPECT_EQ(Shadow(static_cast<uint16_t>(0x2140 + port)), port + 1);
    // A line with HDMA stops the CPU for 18 cycles and 8 a channel, and 8 for each data byte
    // (byuu's test_hdmatiming: a channel costs 8 without a transfer, 16 with a one-byte one).
    EXPECT_EQ(firstLineCycles, 18 + 8 + 4 * 8);
    EXPECT_EQ(Read(0x4325) | Read(0x4326) << 8, 0x3004);
    // The entry's last line also loads the next header: a new counter costs nothing more; here
    // the table ends, and the one high-address byte read then is free as well (test_hdma's set-up
    // with such an ending costs the 12 cycles of any one channel).
    before = CPU.CycleCount;
    mask = KorRunHdmaLine(mask);
    EXPECT_EQ(CPU.CycleCount - before, 18 + 8 + 4 * 8);
    for (int port = 0; port < 4; port++)
        EXPECT_EQ(Shadow(static_cast<uint16_t>(0x2140 + port)), port + 5);
    // The $00 header ended the table; an indirect channel then reads one more table byte into
    // $43x6 and clears $43x5, two reads in all (byuu's test_hdma, test 1).
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(DmaChannels[2].TableAddress, 0x1005);
    EXPECT_EQ(Read(0x4325) | Read(0x4326) << 8, 0x7700);
}

// The picture chip takes video memory data in forced blank (test_vram, sub-test 2, writes VRAM by
// HDMA then), not while it draws; the table runs on either way.
TEST_F(HdmaTest, VramDataPortWritesOnlyInForcedBlank)
{
    for (const uint32_t forceBlank : {0u, 1u}) {
        SetUp();
        PPU.ForceBlank = forceBlank;
        Table(0x1000, {0x03, 0x99, 0x00});
        Program(3, 0x00, 0x18, 0x1000);
        Write(0x420C, 0x08);
        KorBeginHdmaFrame();
        EXPECT_EQ(KorRunHdmaLine(HdmaActiveMask), 0x08) << forceBlank;
        EXPECT_EQ(MemoryMap.VideoRam[0], forceBlank ? 0x99 : 0) << forceBlank;
    }
}

TEST_F(HdmaTest, FrameStartAndMidFrameStart)
{
    Table(0x1000, {0x01, 0xA1, 0x00});
    Table(0x1800, {0x01, 0xB1, 0x00});
    Program(0, 0x00, 0x80, 0x1000);
    Write(0x4308, 0x00); // current table position: a different table
    Write(0x4309, 0x18);
    // Not in $420C at the frame start: the channel keeps its registers.
    Write(0x420C, 0x00);
    KorBeginHdmaFrame();
    EXPECT_EQ(DmaChannels[0].TableAddress, 0x1800);
    // Started in the middle of the frame, it runs from its registers as they are: the set-up
    // cleared its "do transfer" flag, so the first line writes nothing; its counter $00 wraps to
    // $FF, which sets the flag and counts 127 lines on, so the table's bytes from the current
    // position are written as data, one a line (byuu's test_hdma, test 4).
    Write(0x420C, 0x01);
    Write(0x430A, 0x00);
    KorRunHdmaLine(HdmaActiveMask);
    EXPECT_EQ(WritesSeen(), 0u);
    EXPECT_EQ(Read(0x430A), 0xFF);
    KorRunHdmaLine(HdmaActiveMask);
    KorRunHdmaLine(HdmaActiveMask);
    EXPECT_EQ(MemoryMap.WorkRam[0x2000], 0x01);
    EXPECT_EQ(MemoryMap.WorkRam[0x2001], 0xB1);
    EXPECT_EQ(Read(0x430A), 0xFD);
    // At the next frame start it begins at the table start, whose header the set-up reads.
    KorBeginHdmaFrame();
    EXPECT_EQ(DmaChannels[0].TableAddress, 0x1001);
    KorRunHdmaLine(HdmaActiveMask);
    EXPECT_EQ(MemoryMap.WorkRam[0x2002], 0xA1);
}

// Bit 7 of $43x0: the unit goes from the B bus to the A bus (fullsnes: the data values are read or
// written by the transfer's direction). The multiply result $2134 of $0102 x 3 is $06.
TEST_F(HdmaTest, BToAStoresTheRegisterAtTheDataAddress)
{
    KorWritePpu(0x02, 0x211B);
    KorWritePpu(0x01, 0x211B);
    KorWritePpu(0x03, 0x211C);
    Table(0x1000, {0x83, 0x00, 0x30, 0x00});
    Program(0, 0xC0, 0x34, 0x1000); // B to A, indirect, mode 0
    Write(0x420C, 0x01);
    KorBeginHdmaFrame();
    const int32_t before = CPU.CycleCount;
    uint8_t mask = KorRunHdmaLine(HdmaActiveMask);
    EXPECT_EQ(CPU.CycleCount - before, 18 + 8 + 8);
    KorWritePpu(0x05, 0x211C); // $0102 x 5 = $050A
    mask = KorRunHdmaLine(mask);
    EXPECT_EQ(MemoryMap.WorkRam[0x3000], 0x06);
    EXPECT_EQ(MemoryMap.WorkRam[0x3001], 0x0A);
    EXPECT_EQ(Read(0x4305) | Read(0x4306) << 8, 0x3002);
}

TEST_F(HdmaTest, AnEndedChannelStaysIdleUntilTheNextSetUp)
{
    // One write, then the $00 that ends the table; $420C written again in the same frame does not
    // wake the channel (it would otherwise count $00 down to $FF and write the bytes after the end).
    Table(0x1000, {0x01, 0xA1, 0x00, 0xEE, 0xEE});
    Program(0, 0x00, 0x80, 0x1000);
    Write(0x420C, 0x01);
    KorBeginHdmaFrame();
    EXPECT_EQ(KorRunHdmaLine(HdmaActiveMask), 0);
    HdmaActiveMask = 0;
    Write(0x420C, 0x01);
    EXPECT_EQ(HdmaActiveMask, 0);
    EXPECT_EQ(WritesSeen(), 1u);
    // The next frame's set-up starts it again.
    KorBeginHdmaFrame();
    EXPECT_EQ(HdmaActiveMask, 0x01);
    KorRunHdmaLine(HdmaActiveMask);
    EXPECT_EQ(MemoryMap.WorkRam[0x2001], 0xA1);
}

TEST_F(HdmaTest, TableWithNothingBehindItEnds)
{
    // Direct data in an unmapped bank: no host pointer, the channel ends.
    Program(0, 0x00, 0x80, 0x1000);
    Write(0x4304, 0x7E);
    MemoryMap.WorkRam[0x1000] = 0x02;
    DmaChannels[0].ABank = 0x7E;
    Write(0x420C, 0x01);
    KorBeginHdmaFrame();
    // An entry in progress whose table (direct data) has moved to a bank with no memory.
    DmaChannels[0].ABank = 0x70;
    DmaChannels[0].TableAddress = 0x0000;
    MemoryMap.ReadMap[0x700] = MAP_UNMAPPED;
    EXPECT_EQ(KorRunHdmaLine(HdmaActiveMask), 0);
    EXPECT_EQ(WritesSeen(), 0u);
}

} // namespace
