// The bus: open bus, the $001FFF split, battery-RAM formulas and masks, dropped ROM writes, cycle
// charges and the fast-ROM cost.
#include <gtest/gtest.h>

#include <cstring>

#include "core/cartridge/layouts.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "tests/support/test_support.h"

namespace {

// Each test gets a freshly started core, a zeroed CPU, a 1 MB ROM filled with a pattern, and
// cleared battery RAM with the 8 KB mask 0x1FFF.
class BusTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        std::memset(&CPU, 0, sizeof CPU);
        MemoryMap.RomSize = 0x100000;
        for (int i = 0; i < MemoryMap.RomSize; i++)
            MemoryMap.RomImage[i] = static_cast<uint8_t>(i * 7 + (i >> 15));
        std::memset(MemoryMap.BatteryRam, 0, BATTERY_RAM_BYTES);
        MemoryMap.BatteryRamMask = 0x1FFF;
    }

    void Build(MemoryLayout layout, LayoutOptions options = {}) { KorBuildLayout(layout, options); }

    // Master cycles one access takes.
    template <typename Access> int CyclesOf(Access access)
    {
        // The cost is the difference in CPU.CycleCount around the single access.
        const int before = CPU.CycleCount;
        access();
        return CPU.CycleCount - before;
    }
};

TEST_F(BusTest, UnmappedReadsGiveTheMiddleByteOfTheAddress)
{
    Build(MemoryLayout::HiRom);
    EXPECT_EQ(KorReadByte(0x006123, CPU), 0x61);
    EXPECT_EQ(KorReadWord(0x006123, CPU), 0x6161);
    // At $0061FF the next address's middle byte would be $62, yet both bytes read $61.
    EXPECT_EQ(KorReadWord(0x0061FF, CPU), 0x6161);
}

TEST_F(BusTest, WordAt001FFFIsSplitBetweenWorkRamAndThePpu)
{
    Build(MemoryLayout::LoRom);
    MemoryMap.WorkRam[0x1FFF] = 0x12;
    MemoryMap.WorkRam[0x2000] = 0x99; // what an unsplit read would take as the high byte
    // The PPU byte is read first so the expected word uses whatever the register returns.
    const uint8_t ppuByte = KorReadByte(0x002000, CPU);
    uint16_t word = 0;
    // Work RAM (8 cycles) then the PPU register (6 cycles).
    EXPECT_EQ(CyclesOf([&] { word = KorReadWord(0x001FFF, CPU); }), 14);
    // The high byte is the PPU's, not WorkRam[0x2000]'s 0x99.
    EXPECT_EQ(word, 0x12 | (ppuByte << 8));
    // $002FFF is not split: one PPU word at twice the byte cost.
    EXPECT_EQ(CyclesOf([&] { KorReadWord(0x002FFF, CPU); }), 12);
    // Nor is $011FFF: the same work RAM pointer serves both bytes.
    EXPECT_EQ(CyclesOf([&] { word = KorReadWord(0x011FFF, CPU); }), 16);
    // Two work RAM bytes at 8 cycles each, and the high byte here is WorkRam[0x2000].
    EXPECT_EQ(word, 0x9912);
}

TEST_F(BusTest, HiRomBatteryRamOffsets)
{
    MemoryMap.BatteryRamMask = 0xFFFF; // 64 KB
    Build(MemoryLayout::HiRom);
    struct Case {
        uint32_t address;
        uint32_t offset;
    };
    // Each bank from $30 gives an 8 KB window at $6000-$7FFF, so the offset is (bank - $30) *
    // $2000 + (address - $6000). For example, $31:6000 gives $2000, and $3F:7FFF gives $1E000 +
    // $1FFF = $1FFFF.
    const Case cases[] = {
        {0x306000, 0x0000},
        {0x316000, 0x2000},
        {0x3F7FFF, 0x1FFFF & 0xFFFF}, // $3F:7FFF is $1FFFF, masked {0xB06001, 0x0001}, {0xB17FFE, 0x3FFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        KorWriteByte(0xA5, c.address, CPU);
        EXPECT_EQ(MemoryMap.BatteryRam[c.offset], 0xA5);
        EXPECT_EQ(KorReadByte(c.address, CPU), 0xA5);
        KorWriteWord(0x1234, c.address, CPU);
        EXPECT_EQ(KorReadWord(c.address, CPU), 0x1234);
        // The word is little-endian, so its low byte 0x34 lands at the offset.
        EXPECT_EQ(MemoryMap.BatteryRam[c.offset], 0x34);
    }
}

TEST_F(BusTest, MaskZeroDropsBatteryRamWrites)
{
    // A zero mask sends every offset to 0, so writes are dropped, reads return BatteryRam[0], and
    // nothing is marked changed.
    MemoryMap.BatteryRamMask = 0;
    MemoryMap.BatteryRam[0] = 0x42;
    for (MemoryLayout layout : {MemoryLayout::LoRom, MemoryLayout::HiRom}) {
        Build(layout);
        const uint32_t address = layout == MemoryLayout::LoRom ? 0x700123 : 0x306123;
        // The dirty flag is cleared for each layout so each layout is judged on its own writes.
        BatteryRamTimer.Changed = 0;
        KorWriteByte(0x99, address, CPU);
        KorWriteWord(0x9999, address, CPU);
        EXPECT_EQ(MemoryMap.BatteryRam[0], 0x42);
        EXPECT_EQ(KorReadByte(address, CPU), 0x42);
        EXPECT_EQ(BatteryRamTimer.Changed, 0);
    }
}

TEST_F(BusTest, BatteryRamWritesSetTheDirtyFlag)
{
    Build(MemoryLayout::LoRom);
    BatteryRamTimer.Changed = 0;
    KorWriteByte(0x11, 0x700010, CPU);
    EXPECT_EQ(BatteryRamTimer.Changed, 1);
    EXPECT_EQ(MemoryMap.BatteryRam[0x10], 0x11);
}

TEST_F(BusTest, RomWritesAreDroppedAtEightCycles)
{
    const struct {
        MemoryLayout layout;
        uint32_t address;
    } cases[] = {
        {MemoryLayout::LoRom, 0x008000},
        {MemoryLayout::LoRom, 0xC01234},
        {MemoryLayout::HiRom, 0xC00000},
        {MemoryLayout::HiRom, 0x00FFF0},
        {MemoryLayout::ExtendedHiRom, 0x408000},
        {MemoryLayout::SuperFx, 0x008000},
        {MemoryLayout::Sa1, 0xC00000},
        {MemoryLayout::LoRom24Mbit, 0x808000},
        {MemoryLayout::LoRomFourMirrors, 0x408000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " " << std::hex << c.address);
        Build(c.layout);
        const uint8_t before = KorReadByte(c.address, CPU);
        // XOR with 0xFF guarantees the value written differs from the one there, so an unchanged
        // read proves the write was dropped.
        EXPECT_EQ(CyclesOf([&] { KorWriteByte(before ^ 0xFF, c.address, CPU); }), 8);
        EXPECT_EQ(CyclesOf([&] { KorWriteWord(0xBEEF, c.address, CPU); }), 16);
        EXPECT_EQ(KorReadByte(c.address, CPU), before);
    }
}

TEST_F(BusTest, PpuAccessIsFreeDuringDma)
{
    Build(MemoryLayout::LoRom);
    // A PPU register costs 6 cycles per byte when no DMA is running.
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0x002100, CPU); }), 6);
    EXPECT_EQ(CyclesOf([&] { KorReadWord(0x002100, CPU); }), 12);
    // While DmaActive is set, PPU reads and writes charge nothing. Clearing it restores the
    // 6-cycle cost.
    CPU.DmaActive = 1;
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0x002100, CPU); }), 0);
    EXPECT_EQ(CyclesOf([&] { KorWriteByte(0, 0x002118, CPU); }), 0);
    CPU.DmaActive = 0;
    EXPECT_EQ(CyclesOf([&] { KorWriteByte(0, 0x002118, CPU); }), 6);
}

TEST_F(BusTest, AccessCosts)
{
    Build(MemoryLayout::LoRom);
    const struct {
        uint32_t address;
        int byteCycles;
    } cases[] = {
        {0x000000, 8}, {0x7E0000, 8}, {0x004200, 6}, {0x008000, 8},
        {0x808000, 8}, {0x700000, 8}, {0x006000, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        EXPECT_EQ(CyclesOf([&] { KorReadByte(c.address, CPU); }), c.byteCycles);
        // A word always costs two byte accesses.
        EXPECT_EQ(CyclesOf([&] { KorReadWord(c.address, CPU); }), 2 * c.byteCycles);
    }
}

TEST_F(BusTest, FastRomCostOnlyInUpperBanks)
{
    Build(MemoryLayout::LoRom);
    CPU.FastRomCost = 6;
    // KorApplyFastRomCost is needed for the new FastRomCost to reach the bus. Only ROM in banks
    // $80 and above takes it.
    KorApplyFastRomCost();
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0x808000, CPU); }), 6);
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0xC00000, CPU); }), 6);
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0x008000, CPU); }), 8);
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0x408000, CPU); }), 8);
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0x800000, CPU); }), 8); // work RAM mirror is not ROM
    CPU.FastRomCost = 8;
    // Going back to 8 and reapplying restores the normal ROM cost.
    KorApplyFastRomCost();
    EXPECT_EQ(CyclesOf([&] { KorReadByte(0x808000, CPU); }), 8);
}

TEST_F(BusTest, ReadsOfRamMarkTheIdleLoopAddress)
{
    Build(MemoryLayout::LoRom);
    uint8_t opcode = 0;
    // A RAM read records OpcodeStartPC as IdleLoopAddress, a RAM write clears it, and a ROM read
    // leaves it alone.
    CPU.OpcodeStartPC = &opcode;
    CPU.IdleLoopAddress = nullptr;
    KorReadByte(0x008000, CPU); // ROM
    EXPECT_EQ(CPU.IdleLoopAddress, nullptr);
    KorReadByte(0x7E0010, CPU);
    EXPECT_EQ(CPU.IdleLoopAddress, &opcode);
    KorWriteByte(0, 0x7E0010, CPU);
    EXPECT_EQ(CPU.IdleLoopAddress, nullptr);
    KorReadWord(0x000010, CPU);
    EXPECT_EQ(CPU.IdleLoopAddress, &opcode);
}

TEST_F(BusTest, WordAtTheEndOfABankWrapsInsideTheBank)
{
    Build(MemoryLayout::LoRom);
    MemoryMap.WorkRam[0x1FFFF] = 0x12;
    MemoryMap.WorkRam[0x10000] = 0x34;
    // $7F:FFFF is WorkRam[0x1FFFF], and its high byte comes from $7F:0000, which is
    // WorkRam[0x10000], rather than bank $80.
    EXPECT_EQ(KorReadWord(0x7FFFFF, CPU), 0x3412);
}

TEST_F(BusTest, SetProgramCounter)
{
    Build(MemoryLayout::LoRom);
    // In LoRom, $80:8123 is ROM offset $0123, fetched at 8 cycles per byte and 16 per word.
    KorSetProgramCounter(0x808123, CPU);
    EXPECT_EQ(CPU.PC, MemoryMap.RomImage + 0x0123);
    EXPECT_EQ(CPU.FetchCost, 8);
    EXPECT_EQ(CPU.FetchCost2, 16);
    KorSetProgramCounter(0x7E1234, CPU);
    EXPECT_EQ(CPU.PC, MemoryMap.WorkRam + 0x1234);
    KorSetProgramCounter(0x002100, CPU);
    // $2100 maps into the register shadow at $0100 with the 6-cycle register fetch cost.
    EXPECT_EQ(CPU.PC, MemoryMap.RegisterShadow + 0x0100);
    EXPECT_EQ(CPU.FetchCost, 6);
    KorSetProgramCounter(0x700010, CPU);
    // A battery RAM program counter uses BatteryRam as its bank base at 16 cycles per word.
    EXPECT_EQ(CPU.PcBankBase, MemoryMap.BatteryRam);
    EXPECT_EQ(CPU.FetchCost2, 16);
}

} // namespace
