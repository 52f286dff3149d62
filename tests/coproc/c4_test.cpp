// The Cx4 window as the CPU sees it (fullsnes, "Capcom CX4 - I/O Ports"): the 3 KB data RAM at
// $6000-$6BFF, the DMA, program and vector registers, R0-R15 at $7F80-$7FAF, the busy bit of $7F5E,
// and nothing in the unused ranges. Also the DMA from cartridge ROM and how a write to $7F4F starts
// a program.
#include <vector>

#include "tests/coproc/c4_fixture.h"

namespace {

using C4Window = C4Fixture;

TEST_F(C4Window, WindowIsInTheLoRomBanks)
{
    for (uint32_t bank : {0x00u, 0x3Fu, 0x80u, 0xBFu})
        for (uint32_t address : {0x6000u, 0x7FFFu})
            EXPECT_EQ(MemoryMap.ReadMap[BlockOf(bank << 16 | address)], MAP_C4_REGS) << std::hex << bank;
}

// The RAM and the registers documented R/W (and the write-only ones, which here read back what
// was written) keep their bytes in every bank of the window; no access costs master cycles.
TEST_F(C4Window, RamAndRegistersReadBackTheLastWrite)
{
    struct Access {
        uint32_t WriteAt, ReadAt;
        uint8_t Value;
    };
    const Access accesses[] = {
        {0x006000, 0x806000, 0x11},                             // first RAM byte
        {0x3F6626, 0x006626, 0x22},                             // RAM
        {0x806BFF, 0xBF6BFF, 0x33},                             // last RAM byte
        {0x007F40, 0x807F40, 0x44},                             // DMA source
        {0x007F44, 0x007F44, 0x45},                             // DMA length
        {0x007F46, 0x007F46, 0x46},                             // DMA destination
        {0x007F49, 0x007F49, 0x47},                             // program base
        {0x807F4D, 0xBF7F4D, 0x48},                             // page
        {0x007F50, 0x007F50, 0x66},                             // configuration
        {0x007F52, 0x007F52, 0x67}, {0x007F6A, 0x007F6A, 0x68}, // NMI vector
        {0x007F6F, 0x007F6F, 0x69},                             // IRQ vector
        {0x007F80, 0x807F80, 0x55},                             // R0
        {0x007FAF, 0x007FAF, 0x56},                             // R15's top byte
    };
    for (const Access& a : accesses) {
        Write(a.WriteAt, a.Value);
        EXPECT_EQ(Read(a.ReadAt), a.Value) << std::hex << a.WriteAt;
    }
    EXPECT_EQ(CPU.CycleCount, 0);
}

// The ranges the documentation lists as unused hold nothing: they read $00 after any write.
TEST_F(C4Window, UnusedRangesReadZero)
{
    for (uint32_t address : {0x6C00u, 0x7000u, 0x7F3Fu, 0x7F53u, 0x7F5Du, 0x7F5Fu, 0x7F60u, 0x7F69u, 0x7F6Cu,
                             0x7F6Du, 0x7F70u, 0x7F7Fu, 0x7FB0u, 0x7FFFu}) {
        Write(address, 0xA5);
        EXPECT_EQ(Read(address), 0x00) << std::hex << address;
        EXPECT_EQ(Read(0x800000 | address), 0x00) << std::hex << address;
    }
}

// The boards have no battery RAM: $70-$77:$0000-$7FFF read $00 (fullsnes, "CX4 Memory Map").
TEST_F(C4Window, NoBatteryRamInBanks70To77)
{
    for (uint32_t address : {0x700000u, 0x707FFFu, 0x773456u}) {
        Write(address, 0x5A);
        EXPECT_EQ(Read(address), 0x00) << std::hex << address;
    }
}

// $7F5E holds only the busy bit (bit 6), which a CPU write does not set.
TEST_F(C4Window, StatusIsOnlyTheBusyBit)
{
    EXPECT_EQ(Read(0x7F5E), 0x00);
    Write(0x7F5E, 0xFF);
    EXPECT_EQ(Read(0x7F5E), 0x00);
}

// A program stays busy until its stop opcode, seen at $7F5E as the CPU's clock runs on.
// Program at page 0, word 0: five words of "add A, A, 1" ($8401), then stop ($FC00).
TEST_F(C4Window, BusyFromTheStartUntilTheStopOpcode)
{
    Place(0, 0, {0x8401, 0x8401, 0x8401, 0x8401, 0x8401, 0xFC00});
    Start(0, 0);
    EXPECT_EQ(Read(0x7F5E), 0x40);
    EXPECT_EQ(StatusAfter(2), 0x40);
    EXPECT_EQ(StatusAfter(100000), 0x00);
    EXPECT_EQ(C4.A, 5u);
}

// A word write at $7F4E stores the page's high byte and starts the program at the word in its
// high byte: here word 5 of page 0, "mov A, $36" ($6436), "mov R0, A" ($E060), stop.
TEST_F(C4Window, WordWriteStartsAtItsHighByte)
{
    Place(0, 5, {0x6436, 0xE060, 0xFC00});
    Write(0x7F49, 0x00);
    Write(0x7F4A, 0x80);
    Write(0x7F4B, 0x02);
    Write(0x7F4D, 0x00);
    KorWriteWord(0x0500, 0x007F4E, CPU);
    EXPECT_EQ(Read(0x7F4E), 0x00);
    EXPECT_EQ(Read(0x7F5E), 0x40);
    EXPECT_EQ(StatusAfter(1000), 0x00);
    EXPECT_EQ(R(0), 0x36u);
}

// Only $7F4F starts the processor; its neighbours and mirrors of its low byte do not.
TEST_F(C4Window, OnlyTheStartRegisterStartsTheProcessor)
{
    for (uint32_t address : {0x007F4Eu, 0x007F50u, 0x006F4Fu, 0x007F0Fu, 0x00604Fu}) {
        Write(address, 0x00);
        EXPECT_EQ(Read(0x7F5E), 0x00) << std::hex << address;
        EXPECT_FALSE(C4.Running) << std::hex << address;
    }
}

// A word read at the last byte of the window takes its second byte from the window's start.
TEST_F(C4Window, WordAtTheEndStaysInTheWindow)
{
    const uint8_t shadowStart = MemoryMap.RegisterShadow[0];
    Write(0x006000, 0xAB);
    EXPECT_EQ(KorReadWord(0x007FFF, CPU), 0xAB00); // $7FFF unused: $00
    KorWriteWord(0x1234, 0x007FFF, CPU);
    EXPECT_EQ(Read(0x006000), 0x12);
    EXPECT_EQ(MemoryMap.RegisterShadow[0], shadowStart);
}

struct C4DmaCase {
    const char* Name;
    uint32_t Source;    // LoROM address
    uint32_t RomOffset; // where it lies in the image: bank x 32 KB + (address & $7FFF)
    uint16_t Length;
    uint16_t Destination; // $6000 = the first RAM byte
    uint32_t BytesLanded; // the RAM ends at $6BFF
};

class C4Dma : public C4Fixture, public ::testing::WithParamInterface<C4DmaCase> {};

// Writing $7F47 copies Length bytes of cartridge ROM to the RAM; the image holds a pattern
// (offset x 7 + 3) so each byte shows where it came from.
TEST_P(C4Dma, CopiesRomIntoTheRam)
{
    const C4DmaCase& c = GetParam();
    for (uint32_t i = 0; i < 0x40000; i++)
        MemoryMap.RomImage[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> before(MemoryMap.RegisterShadow + 0x6000, MemoryMap.RegisterShadow + 0x6C00);
    Write(0x7F40, c.Source & 0xFF);
    Write(0x7F41, (c.Source >> 8) & 0xFF);
    Write(0x7F42, c.Source >> 16);
    Write(0x7F43, c.Length & 0xFF);
    Write(0x7F44, c.Length >> 8);
    Write(0x7F45, c.Destination & 0xFF);
    Write(0x7F46, c.Destination >> 8);
    Write(0x7F47, 0x00);
    EXPECT_EQ(Read(0x7F5E), 0x00);
    const uint32_t first = c.Destination - 0x6000;
    for (uint32_t i = 0; i < 0xC00; i++) {
        const bool landed = i >= first && i < first + c.BytesLanded;
        const uint8_t expected = landed ? static_cast<uint8_t>((c.RomOffset + i - first) * 7 + 3) : before[i];
        ASSERT_EQ(Read(0x6000 + i), expected) << c.Name << " RAM byte " << std::hex << i;
    }
    EXPECT_EQ(Read(0x6C00), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Table, C4Dma,
                         ::testing::Values(C4DmaCase{"start", 0x028000, 0x10000, 0x0800, 0x6000, 0x0800},
                                           C4DmaCase{"middle", 0x038123, 0x18123, 0x0010, 0x6100, 0x0010},
                                           C4DmaCase{"bank80", 0x818000, 0x08000, 0x0003, 0x6BF0, 0x0003},
                                           C4DmaCase{"past the RAM", 0x028000, 0x10000, 0x0020, 0x6BF0,
                                                     0x0010},
                                           C4DmaCase{"nothing", 0x028000, 0x10000, 0x0000, 0x6000, 0x0000}),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

} // namespace
