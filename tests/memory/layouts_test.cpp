// The cartridge layouts: which image byte each address shows, mirrors, RAM placement, write
// protection and the SuperFX ROM copy.
#include <gtest/gtest.h>

#include <cstring>

#include "core/cartridge/layouts.h"
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/memory/memory_map.h"
#include "tests/memory/memory_sizes.h"
#include "tests/support/test_support.h"

namespace {

// Every 32 KB unit of the test image starts with a marker naming its offset.
class LayoutTest : public ::testing::Test {
  protected:
    // Zeroes the CPU state and sets a 32 KB battery RAM mask. WorkRamAndBatteryRamPlacement widens
    // the mask per row.
    void SetUp() override
    {
        StartCoreForTest();
        std::memset(&CPU, 0, sizeof CPU);
        MemoryMap.BatteryRamMask = 0x7FFF;
    }

    // Marks every 4 KB step of the image, so any 4 KB-aligned address that reaches ROM reads back
    // its own image offset.
    void Image(uint32_t size)
    {
        MemoryMap.RomSize = static_cast<int32_t>(size);
        // Clears 6 MB, the largest image these tests build.
        std::memset(MemoryMap.RomImage, 0, 6 * MB);
        for (uint32_t unit = 0; unit < size; unit += 0x1000)
            Mark(unit);
    }

    static void Mark(uint32_t offset)
    {
        // Stores bits 12-19 of the offset, then bits 20 and up. For offset 0x208000 the marker
        // bytes are 0x08 and 0x02.
        MemoryMap.RomImage[offset] = static_cast<uint8_t>(offset >> 12);
        MemoryMap.RomImage[offset + 1] = static_cast<uint8_t>(offset >> 20);
    }
};

struct Shown {
    uint32_t address;
    uint32_t offset;
};

void ExpectShows(const std::vector<Shown>& cases)
{
    for (const Shown& c : cases) {
        SCOPED_TRACE(testing::Message() << "address $" << std::hex << c.address);
        // The word read returns the first marker byte as its low byte.
        const uint16_t marker = KorReadWord(c.address, CPU);
        // Rebuilds the offset from the marker: 0x08 and 0x02 give (0x08 << 12) | (0x02 << 20) =
        // 0x208000.
        EXPECT_EQ(((marker & 0xFF) << 12) | ((marker >> 8) << 20), c.offset);
    }
}

// The lower half of bank $40 shows offset 0, while the upper half shows 2 MB. Banks $00 and $80
// show the same 32 KB units.
TEST_F(LayoutTest, LoRomBanksAndMirrors)
{
    Image(4 * MB);
    KorBuildLayout(MemoryLayout::LoRom, {});
    ExpectShows({
        {0x008000, 0},
        {0x808000, 0},
        {0x018000, 0x8000},
        {0x3F8000, 0x3F * 0x8000},
        {0xBF9000, 0x3F * 0x8000 + 0x1000},
        {0x400000, 0},
        {0x408000, 2 * MB},
        {0x410000, 0x8000},
        {0xC00000, 0},
        {0xC18000, 2 * MB + 0x8000},
    });
}

TEST_F(LayoutTest, LoRomOddSizeWrapsModuloTheImage)
{
    // Bank $30 begins at 48 × 32 KB = 1.5 MB, which wraps to 0. $40:8000 would be 2 MB, which
    // wraps to 512 KB.
    Image(1536 * KB); // 1.5 MB
    KorBuildLayout(MemoryLayout::LoRom, {});
    ExpectShows(
        {{0x308000, 0}, {0x318000, 0x8000}, {0x2F8000, 47 * 0x8000}, {0x408000, (2 * MB) % (1536 * KB)}});
}

TEST_F(LayoutTest, HiRomBanks)
{
    Image(4 * MB);
    KorBuildLayout(MemoryLayout::HiRom, {});
    ExpectShows({
        {0xC00000, 0},
        {0x400000, 0},
        {0x008000, 0x8000},
        {0x808000, 0x8000},
        {0x018000, 0x18000},
        {0xFF0000, 0x3F0000},
        {0x7D0000, 0x3D0000},
    });
    // The expected 0x61 equals the middle byte of the address read.
    EXPECT_EQ(KorReadByte(0x006123, CPU), 0x61); // no DSP-1: open bus below $8000
}

TEST_F(LayoutTest, ExtendedHiRomOffsets)
{
    Image(6 * MB);
    KorBuildLayout(MemoryLayout::ExtendedHiRom, {});
    ExpectShows(
        {{0xC00000, 0}, {0x400000, 4 * MB}, {0x008000, 4 * MB + 0x8000}, {0x808000, 4 * MB + 0x8000}});
    // Without the option, $40 shows 4 MB and $C0 shows 0. With it, $C0 shows 2 MB and $40 shows 0.
    LayoutOptions deinterleaved;
    deinterleaved.Deinterleaved = true;
    KorBuildLayout(MemoryLayout::ExtendedHiRom, deinterleaved);
    ExpectShows({{0xC00000, 2 * MB}, {0x400000, 0}, {0x008000, 0x8000}});
}

// Banks $00-$9F split at $80: $A0:8000 shows unit 0x20 (1 MB), while $80-$9F start again at 2 MB.
TEST_F(LayoutTest, TwentyFourMbitLoRom)
{
    Image(3 * MB);
    KorBuildLayout(MemoryLayout::LoRom24Mbit, {});
    ExpectShows({
        {0x008000, 0},
        {0xA08000, 0x20 * 0x8000},
        {0x808000, 2 * MB},
        {0x9F8000, 2 * MB + 0x1F * 0x8000},
        {0x400000, 2 * MB},
        {0x408000, 2 * MB},
        {0xC10000, 2 * MB + 0x8000},
    });
}

TEST_F(LayoutTest, FourMirrorsLoRom)
{
    Image(2 * MB);
    KorBuildLayout(MemoryLayout::LoRomFourMirrors, {});
    ExpectShows({{0x008000, 0}, {0x408000, 0}, {0xC18000, 0x8000}, {0x818000, 0x8000}});
}

TEST_F(LayoutTest, Sa1UpperBanksAreBatteryRam)
{
    Image(2 * MB);
    KorBuildLayout(MemoryLayout::Sa1, {});
    ExpectShows({{0x008000, 0}, {0xC00000, 0}, {0xC10000, 0x10000}});
    // Banks $40 and $41 are battery RAM 64 KB apart, so $41:0010 lands at 0x10010.
    KorWriteByte(0x5A, 0x400010, CPU);
    KorWriteByte(0xA5, 0x410010, CPU);
    EXPECT_EQ(MemoryMap.BatteryRam[0x10], 0x5A);
    EXPECT_EQ(MemoryMap.BatteryRam[0x10010], 0xA5);
    // $3000-$3FFF reads and writes the register shadow.
    KorWriteByte(0x77, 0x003123, CPU);
    EXPECT_EQ(MemoryMap.RegisterShadow[0x3123], 0x77);
    // The SA-1 sees its I-RAM at $0000-$0FFF and the bitmap banks at $60-$6F.
    EXPECT_EQ(SA1.ReadMap[0], reinterpret_cast<uintptr_t>(MemoryMap.RegisterShadow + 0x3000));
    EXPECT_EQ(SA1.ReadMap[1], static_cast<uintptr_t>(MAP_UNMAPPED));
    EXPECT_EQ(SA1.WriteMap[0x650], static_cast<uintptr_t>(MAP_BWRAM_BITMAP_BANKS));
}

TEST_F(LayoutTest, SuperFxRomCopyAndRam)
{
    // Only 1 MB is marked, but the copy covers the first 2 MB. Unit 31 (992 KB) is the last marked
    // one, and its copy ends at 2 MB + 32 × 64 KB = 4 MB.
    Image(1 * MB);
    KorBuildLayout(MemoryLayout::SuperFx, {});
    // Each 32 KB unit of the first 2 MB appears twice in the 64 KB-per-bank copy at 2 MB.
    for (uint32_t i : {0u, 1u, 31u}) {
        EXPECT_EQ(0, std::memcmp(MemoryMap.RomImage + 2 * MB + i * 64 * KB, MemoryMap.RomImage + i * 32 * KB,
                                 32 * KB));
        EXPECT_EQ(0, std::memcmp(MemoryMap.RomImage + 2 * MB + i * 64 * KB + 32 * KB,
                                 MemoryMap.RomImage + i * 32 * KB, 32 * KB));
    }
    // $00:6000 reaches battery RAM offset 0. $71:0005 reaches 0x10005, 64 KB per bank from $70.
    KorWriteByte(0x12, 0x006000, CPU);
    EXPECT_EQ(MemoryMap.BatteryRam[0], 0x12);
    KorWriteByte(0x34, 0x710005, CPU);
    EXPECT_EQ(MemoryMap.BatteryRam[0x10005], 0x34);
}

TEST_F(LayoutTest, WorkRamAndBatteryRamPlacement)
{
    Image(1 * MB);
    const struct {
        MemoryLayout layout;
        uint32_t address;
        uint32_t batteryOffset;
    } cases[] = {
        {MemoryLayout::LoRom, 0x700123, 0x0123},
        {MemoryLayout::LoRom, 0x778123, 0x8123}, // battery RAM at A & mask, not a 32 KB window
        {MemoryLayout::LoRomLinearSram, 0x710123, 0x8123},
        {MemoryLayout::LoRomLinearSram, 0x737FFF, 0x1FFFF},
        {MemoryLayout::SufamiBase, 0x600123, 0x0123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " $" << std::hex << c.address);
        // Set before every build, so $77:8123 maps to 0x8123 through the mask. LinearSram gives
        // each bank 32 KB, so $71:0123 is 0x8000 + 0x123 and $73:7FFF is 0x1FFFF.
        MemoryMap.BatteryRamMask = 0xFFFF;
        KorBuildLayout(c.layout, {});
        // Cleared per row, so a byte left by an earlier row can't satisfy the check.
        std::memset(MemoryMap.BatteryRam, 0, BATTERY_RAM_BYTES);
        KorWriteByte(0xC3, c.address, CPU);
        EXPECT_EQ(MemoryMap.BatteryRam[c.batteryOffset], 0xC3);
        // Work RAM: banks $7E/$7F and the low 8 KB of every system bank.
        KorWriteByte(0x11, 0x7F0002, CPU);
        EXPECT_EQ(MemoryMap.WorkRam[0x10002], 0x11);
        KorWriteByte(0x22, 0x801FFF, CPU);
        EXPECT_EQ(MemoryMap.WorkRam[0x1FFF], 0x22);
        // Reads through bank $7E the byte written through $80:1FFF, showing both views share work
        // RAM.
        EXPECT_EQ(KorReadByte(0x7E1FFF, CPU), 0x22);
    }
}

TEST_F(LayoutTest, Bank73UpperHalfIsOpenBus)
{
    Image(1 * MB);
    KorBuildLayout(MemoryLayout::LoRomLinearSram, {});
    // The expected 0x81 equals the middle byte of the address read, as 0xFF does for $73:FFFF
    // below.
    EXPECT_EQ(KorReadByte(0x738123, CPU), 0x81);
    KorWriteByte(0xEE, 0x73FFFF, CPU); // ignored, and no write past the buffer
    EXPECT_EQ(KorReadByte(0x73FFFF, CPU), 0xFF);
}

TEST_F(LayoutTest, LoRomSpareAreaAndDsp1)
{
    Image(1 * MB);
    KorBuildLayout(MemoryLayout::LoRom, {});
    KorWriteByte(0x99, 0x006010, CPU);
    // A byte written through bank $00 is read back through bank $80.
    EXPECT_EQ(KorReadByte(0x806010, CPU), 0x99); // $80-$BF share the spare area
    LayoutOptions dsp1;
    dsp1.Dsp1 = true;
    KorBuildLayout(MemoryLayout::LoRom, dsp1);
    // With Dsp1 set, the map holds the MAP_DSP code at all three of these places instead of a host
    // address.
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0x006000)], static_cast<BlockEntry>(MAP_DSP));
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0x308000)], static_cast<BlockEntry>(MAP_DSP));
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0xE51234)], static_cast<BlockEntry>(MAP_DSP));
    EXPECT_EQ(MemoryMap.WriteMap[BlockOf(0x308000)], static_cast<BlockEntry>(MAP_DSP)); // not write-protected
}

TEST_F(LayoutTest, EveryLayoutWriteProtectsItsRom)
{
    Image(2 * MB);
    // Steps through every layout numbered from 0 up to LoRomFourMirrors.
    for (int layout = 0; layout <= static_cast<int>(MemoryLayout::LoRomFourMirrors); layout++) {
        SCOPED_TRACE(layout);
        KorBuildLayout(static_cast<MemoryLayout>(layout), {});
        for (int block = 0; block < BLOCK_COUNT; block++) {
            // ROM blocks must refuse writes. Every other block must write exactly where it reads.
            // ASSERT ends the test at the first mismatch, with the block index streamed.
            if (MemoryMap.BlockHoldsRom[block]) {
                ASSERT_EQ(MemoryMap.WriteMap[block], static_cast<BlockEntry>(MAP_UNMAPPED)) << block;
            } else {
                ASSERT_EQ(MemoryMap.WriteMap[block], MemoryMap.ReadMap[block]) << block;
            }
        }
    }
}

} // namespace
