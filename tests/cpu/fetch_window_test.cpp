// The fetch pointer on real cartridge layouts: code that runs or jumps out of the memory its pointer
// was derived from is re-derived through the memory map, runs past $FFFF wrap within the bank, and
// garbage code never fetches outside the host buffers.
#include <random>

#include "core/cartridge/layouts.h"
#include "tests/cpu/cpu_fixture.h"

namespace {

class FetchWindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        MemoryMap.RomSize = 0x100000;
        std::memset(MemoryMap.RomImage, 0xEA, MemoryMap.RomSize);
        MemoryMap.BatteryRamMask = 0x1FFF;
        EmuSettings.IdleLoopSkip = 0;
    }

    // Builds the layout and resets with the reset vector at `start` (LoROM: ROM offset $7FFC).
    void ResetLoRom(uint16_t start, LayoutOptions options = {})
    {
        KorBuildLayout(MemoryLayout::LoRom, options);
        MemoryMap.RomImage[0x7FFC] = uint8_t(start);
        MemoryMap.RomImage[0x7FFD] = uint8_t(start >> 8);
        KorReset();
    }

    void Step() { KorCpuStep(CpuRegs, CpuDispatch, CPU); }

    // Resets into a JML to `target` at $00:8000.
    void ResetIntoJumpTo(uint32_t target)
    {
        ResetLoRom(0x8000);
        MemoryMap.RomImage[0] = 0x5C; // JML
        MemoryMap.RomImage[1] = uint8_t(target);
        MemoryMap.RomImage[2] = uint8_t(target >> 8);
        MemoryMap.RomImage[3] = uint8_t(target >> 16);
    }
};

TEST_F(FetchWindowTest, RunningPastTheEndOfBank7FWrapsToItsStart)
{
    uint8_t* bank7F = MemoryMap.WorkRam + 0x10000;
    ResetIntoJumpTo(0x7FFFFE);
    bank7F[0xFFFE] = bank7F[0xFFFF] = 0xEA;
    bank7F[0x0000] = 0xA9; // LDA #$42
    bank7F[0x0001] = 0x42;
    for (int i = 0; i < 4; i++)
        Step();
    EXPECT_EQ(CpuRegs.A & 0xFF, 0x42);
    EXPECT_EQ(CPU.PcBankBase, bank7F);
    EXPECT_EQ(KorPcOffset(CPU), 0x0002);
    EXPECT_EQ(CpuDispatch.BankPB, 0x7F0000u);
}

TEST_F(FetchWindowTest, OperandsOfAnInstructionAtTheBankEndWrapToItsStart)
{
    uint8_t* bank7F = MemoryMap.WorkRam + 0x10000;
    ResetIntoJumpTo(0x7FFFFE);
    bank7F[0xFFFE] = 0xAD; // LDA $1234: the operand's bytes at $7F:FFFF and $7F:0000
    bank7F[0xFFFF] = 0x34;
    bank7F[0x0000] = 0x12;
    bank7F[0x0001] = 0xEA;
    MemoryMap.WorkRam[0x1234] = 0x66;
    Step();
    Step();
    EXPECT_EQ(CpuRegs.A & 0xFF, 0x66);
    EXPECT_EQ(KorPcOffset(CPU), 0x0001);
    Step();
    EXPECT_EQ(CPU.OpcodeStartPC, bank7F + 1);
    EXPECT_EQ(CpuDispatch.BankPB, 0x7F0000u);
}

TEST_F(FetchWindowTest, RunningFromTheSpareAreaIntoRomFetchesTheRom)
{
    ResetLoRom(0x7FFE);
    MemoryMap.SpareArea[0x1FFE] = MemoryMap.SpareArea[0x1FFF] = 0xEA;
    MemoryMap.RomImage[0] = 0xA9; // LDA #$77 at $00:8000
    MemoryMap.RomImage[1] = 0x77;
    for (int i = 0; i < 3; i++)
        Step();
    EXPECT_EQ(CpuRegs.A & 0xFF, 0x77);
    EXPECT_EQ(CPU.PcBankBase, MemoryMap.RomImage - 0x8000);
}

TEST_F(FetchWindowTest, ABranchIntoOtherMemoryOfTheBankIsReDerived)
{
    // BRA from work RAM at $00:1FFC to $00:2000, the PPU registers.
    ResetLoRom(0x1FFC);
    MemoryMap.WorkRam[0x1FFC] = 0x80;
    MemoryMap.WorkRam[0x1FFD] = 0x02;
    Step();
    Step();
    EXPECT_EQ(CPU.OpcodeStartPC, MemoryMap.RegisterShadow)
        << "the opcode at $2000 comes from the register base";
}

TEST_F(FetchWindowTest, BanksWhoseBaseWouldLieBeforeTheBufferRunFromBatteryRam)
{
    // With the DSP-1, banks $E0-$EF are its ports; their base would put $0010 before the shadow.
    LayoutOptions dsp1;
    dsp1.Dsp1 = true;
    ResetLoRom(0x8000, dsp1);
    MemoryMap.RomImage[0] = 0x5C; // JML $E0:0010
    MemoryMap.RomImage[1] = 0x10;
    MemoryMap.RomImage[2] = 0x00;
    MemoryMap.RomImage[3] = 0xE0;
    MemoryMap.BatteryRam[0x10] = 0xEA;
    Step();
    Step();
    EXPECT_EQ(CPU.OpcodeStartPC, MemoryMap.BatteryRam + 0x10);
    EXPECT_EQ(CpuDispatch.BankPB, 0xE00000u);
}

bool InsideAHostBuffer(const uint8_t* p)
{
    const auto inside = [p](const uint8_t* base, size_t bytes) { return p >= base && p < base + bytes; };
    return inside(MemoryMap.WorkRam, WORK_RAM_BYTES) || inside(MemoryMap.BatteryRam, BATTERY_RAM_BYTES) ||
           inside(MemoryMap.SpareArea, SPARE_AREA_BYTES) ||
           inside(MemoryMap.RegisterShadow, REGISTER_SHADOW_BYTES + ROM_IMAGE_BYTES + 0x10000);
}

TEST_F(FetchWindowTest, GarbageCodeNeverFetchesOutsideTheHostBuffers)
{
    struct {
        const char* Name;
        MemoryLayout Layout;
        bool Dsp1;
    } const layouts[] = {
        {"LoROM", MemoryLayout::LoRom, false},
        {"LoROM with DSP-1", MemoryLayout::LoRom, true},
        {"HiROM", MemoryLayout::HiRom, false},
        {"extended HiROM", MemoryLayout::ExtendedHiRom, false},
    };
    for (const auto& l : layouts) {
        std::mt19937 random(1);
        // No STP: it would freeze the garbage after a few hundred instructions.
        for (int32_t i = 0; i < MemoryMap.RomSize; i++) {
            const uint8_t byte = uint8_t(random());
            MemoryMap.RomImage[i] = byte == 0xDB ? 0xEA : byte;
        }
        LayoutOptions options;
        options.Dsp1 = l.Dsp1;
        KorBuildLayout(l.Layout, options);
        KorReset();
        // Bursts from wild jumps anywhere in the address space, in any mode.
        for (int burst = 0; burst < 300; burst++) {
            const uint32_t start = random() & 0xFFFFFF;
            CpuRegs.PB = start >> 16;
            CpuRegs.PC = start & 0xFFFF;
            CpuRegs.P = uint16_t(random() & 0x1FF);
            CpuRegs.S = uint16_t(random());
            KorRebuildCpuDispatch();
            for (int pass = 0; pass < 1000; pass++) {
                // PC may point anywhere after a jump; the next fetch re-derives it first.
                if (!KorRunMainLoopPass()) KorForgetFetchWindow();
                ASSERT_TRUE(InsideAHostBuffer(CPU.OpcodeStartPC) || KorInBankEndCopy(CPU.OpcodeStartPC))
                    << l.Name << " burst " << burst << " from " << std::hex << start << " pass " << std::dec
                    << pass;
            }
        }
    }
}

} // namespace
