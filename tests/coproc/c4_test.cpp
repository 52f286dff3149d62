// The C4 window: plain memory at $6000-$7FFF of the LoROM banks, reached through the CPU bus, and
// the three commands the emulated part of the chip knows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/coproc/c4.h"
#include "core/machine.h"
#include "core/memory/layouts.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

namespace {

class C4Test : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        EmuSettings.C4 = 1;
        MemoryMap.RomSize = 0x100000;
        KorBuildLayout(MemoryLayout::LoRom, LayoutOptions{.C4 = true});
        std::memset(&CPU, 0, sizeof CPU);
        // A pattern over the whole window, so that untouched bytes can be told apart.
        for (uint32_t offset = 0; offset < 0x2000; offset++)
            MemoryMap.RegisterShadow[0x6000 + offset] = static_cast<uint8_t>(offset * 13 + 5);
    }
    void TearDown() override { EmuSettings.C4 = 0; }

    static uint8_t Read(uint32_t address) { return KorReadByte(address, CPU); }
    static void Write(uint32_t address, uint8_t value) { KorWriteByte(value, address, CPU); }
    static std::vector<uint8_t> Window()
    {
        return {MemoryMap.RegisterShadow + 0x6000, MemoryMap.RegisterShadow + 0x8000};
    }
    static uint8_t Pattern(uint16_t address) { return static_cast<uint8_t>((address - 0x6000) * 13 + 5); }
};

TEST_F(C4Test, WindowIsInTheLoRomBanks)
{
    for (uint32_t bank : {0x00u, 0x3Fu, 0x80u, 0xBFu})
        for (uint32_t address : {0x6000u, 0x7FFFu})
            EXPECT_EQ(MemoryMap.ReadMap[BlockOf(bank << 16 | address)], MAP_C4_REGS) << std::hex << bank;
}

// Every bank of the window reaches the same bytes, which read back what was written, and no
// access costs master cycles.
TEST_F(C4Test, ReadsReturnTheLastWrite)
{
    struct Access {
        uint32_t WriteAt, ReadAt;
        uint8_t Value;
    };
    const Access accesses[] = {{0x006000, 0x806000, 0x11}, {0x3F6626, 0x006626, 0x22},
                               {0x807F4D, 0xBF7F4D, 0x33}, {0xBF7FFF, 0x3F7FFF, 0x44},
                               {0x007F80, 0x807F80, 0x55}, {0x007F50, 0x007F50, 0x66}};
    for (const Access& a : accesses) {
        Write(a.WriteAt, a.Value);
        EXPECT_EQ(Read(a.ReadAt), a.Value) << std::hex << a.WriteAt;
        EXPECT_EQ(MemoryMap.RegisterShadow[a.WriteAt & 0xFFFF], a.Value);
    }
    EXPECT_EQ(CPU.CycleCount, 0);
}

struct SpriteClearCase {
    uint8_t FirstHidden; // $6626
    uint8_t SubCommand;  // $7F4D
    int HiddenFrom;      // first sprite moved down; 128 = none
};

class C4SpriteClear : public C4Test, public ::testing::WithParamInterface<SpriteClearCase> {};

TEST_P(C4SpriteClear, HidesTheSpritesFromTheFirstHidden)
{
    const SpriteClearCase& c = GetParam();
    Write(0x006626, c.FirstHidden);
    Write(0x007F4D, c.SubCommand);
    std::vector<uint8_t> expected = Window();
    for (int sprite = c.HiddenFrom; sprite < 128; sprite++)
        expected[4 * sprite + 1] = 224;
    expected[0x1F4F] = 0x00;
    Write(0x007F4F, 0x00);
    EXPECT_EQ(Window(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, C4SpriteClear,
                         ::testing::Values(SpriteClearCase{100, 0, 100}, // $6191, $6195 ... $61FD
                                           SpriteClearCase{0, 0, 0}, SpriteClearCase{127, 0, 127},
                                           SpriteClearCase{128, 0, 128}, SpriteClearCase{255, 0, 128},
                                           SpriteClearCase{0, 1, 128}, SpriteClearCase{0, 0x80, 128}));

TEST_F(C4SpriteClear, HundredLeavesTheFirstHundredAlone)
{
    Write(0x006626, 100);
    Write(0x007F4D, 0);
    Write(0x007F4F, 0x00);
    EXPECT_EQ(Read(0x006191), 224);
    EXPECT_EQ(Read(0x0061FD), 224);
    EXPECT_EQ(Read(0x00618D), Pattern(0x618D));
    EXPECT_EQ(Read(0x006190), Pattern(0x6190));
    EXPECT_EQ(Read(0x006200), Pattern(0x6200));
}

TEST_F(C4Test, TestTableCommand)
{
    const std::vector<uint8_t> table = {
        0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
        0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0xFF, 0x7F, 0x00, 0xFF, 0x7F,
        0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFE, 0x00, 0x01, 0x00, 0xFF, 0xFE, 0x00};
    std::vector<uint8_t> expected = Window();
    std::copy(table.begin(), table.end(), expected.begin());
    expected[0x1F4F] = 0x5C;
    Write(0x807F4F, 0x5C);
    EXPECT_EQ(Window(), expected);
}

TEST_F(C4Test, IdentificationCommand)
{
    Write(0x007F4F, 0x89);
    EXPECT_EQ(Read(0x007F80), 0x36);
    EXPECT_EQ(Read(0x007F81), 0x43);
    EXPECT_EQ(Read(0x007F82), 0x05);
    EXPECT_EQ(Read(0x007F83), Pattern(0x7F83));
    EXPECT_EQ(Read(0x007F7F), Pattern(0x7F7F));
}

TEST_F(C4Test, OtherCommandsOnlyStore)
{
    for (uint8_t command : {0x01, 0x10, 0x5B, 0x5D, 0x88, 0x8A, 0xFF}) {
        std::vector<uint8_t> expected = Window();
        expected[0x1F4F] = command;
        Write(0x007F4F, command);
        EXPECT_EQ(Window(), expected) << int(command);
    }
}

// Commands run only for the command register, not for its neighbours.
TEST_F(C4Test, OnlyTheCommandRegisterRunsCommands)
{
    for (uint32_t address : {0x007F4Eu, 0x007F50u, 0x006F4Fu, 0x007F0Fu}) {
        std::vector<uint8_t> expected = Window();
        expected[(address & 0xFFFF) - 0x6000] = 0x89;
        Write(address, 0x89);
        EXPECT_EQ(Window(), expected) << std::hex << address;
    }
}

TEST_F(C4Test, WordWriteRunsTheCommandInItsHighByte)
{
    KorWriteWord(0x8900, 0x007F4E, CPU);
    EXPECT_EQ(Read(0x007F4E), 0x00);
    EXPECT_EQ(Read(0x007F80), 0x36);
    EXPECT_EQ(KorReadWord(0x007F80, CPU), 0x4336);
    EXPECT_EQ(CPU.CycleCount, 0);
}

// A word read at the last byte of the window takes its second byte from inside the window.
TEST_F(C4Test, WordAtTheEndStaysInTheWindow)
{
    const uint8_t shadowStart = MemoryMap.RegisterShadow[0];
    Write(0x007FFF, 0xAB);
    EXPECT_EQ(KorReadWord(0x007FFF, CPU), 0xAB | Pattern(0x6000) << 8);
    KorWriteWord(0x1234, 0x007FFF, CPU);
    EXPECT_EQ(Read(0x007FFF), 0x34);
    EXPECT_EQ(Read(0x006000), 0x12);
    EXPECT_EQ(MemoryMap.RegisterShadow[0], shadowStart);
}

} // namespace
