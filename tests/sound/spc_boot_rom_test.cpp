// The reset state, the 64-byte IPL program and its upload protocol, and the RAM that lies beneath
// the boot ROM.
#include "tests/sound/spc_fixture.h"

namespace {

using SpcBootRomTest = SpcFixture;

TEST_F(SpcBootRomTest, ResetStartsTheIplProgram)
{
    EXPECT_EQ(Pc(), 0xFFC0u);
    EXPECT_EQ(SpcRegisters.RegSp, 0xFF);
    EXPECT_EQ(SpcRegisters.RegA | SpcRegisters.RegX | SpcRegisters.RegY, 0);
    EXPECT_EQ(KorSpcPackPsw(), 0x00);
    EXPECT_EQ(APU.BootRomMapped, 1);
    EXPECT_EQ(SpcRam[0xF1], 0xB0); // boot ROM mapped, both port pairs cleared, timers stopped
    EXPECT_EQ(SpcCore.SpcRunning, 1);
    EXPECT_EQ(std::memcmp(SpcRam + 0xFFC0, SpcBootRom, 64), 0);
    EXPECT_EQ(std::memcmp(APU.RamUnderBootRom, SpcBootRom, 64), 0);
    EXPECT_EQ(SpcRam[0x1234], 0xFF) << "RAM holds ApuRamFillByte";
    EXPECT_EQ(SpcCycles[0x00], 2 * 21);
    EXPECT_EQ(SpcCycles[0x9E], 12 * 21);
}

TEST_F(SpcBootRomTest, ResetFillsRamWithTheGamesByte)
{
    EmuSettings.ApuRamFillByte = 0x00;
    KorSpcReset();
    EXPECT_EQ(SpcRam[0x1234], 0x00);
    EXPECT_EQ(SpcRam[0xFFC0], 0xCD);
}

TEST_F(SpcBootRomTest, IplClearsPageZeroAndAnnouncesItself)
{
    for (int slice = 0; slice < 40 && KorApuPortRead(1) != 0xBB; slice++)
        RunFor(1368);
    EXPECT_EQ(KorApuPortRead(0), 0xAA);
    EXPECT_EQ(KorApuPortRead(1), 0xBB);
    EXPECT_EQ(SpcRegisters.RegSp, 0xEF);
    EXPECT_EQ(SpcRam[0x0001], 0x00);
    EXPECT_EQ(SpcRam[0x00EF], 0x00);
    EXPECT_EQ(SpcRam[0x0100], 0xFF) << "only page 0 below $F0 is cleared";
}

// The 65c816's side of the IPL transfer: waits a bounded time for the echo on port 0.
class IplUpload : public SpcFixture {
  protected:
    static bool WaitForPort0(uint8_t value)
    {
        for (int slice = 0; slice < 200; slice++) {
            if (KorApuPortRead(0) == value) return true;
            RunFor(1368);
        }
        return false;
    }

    static bool Upload(uint16_t address, const std::vector<uint8_t>& bytes, uint16_t entry)
    {
        if (!WaitForPort0(0xAA)) return false;
        KorApuPortWrite(2, uint8_t(address));
        KorApuPortWrite(3, uint8_t(address >> 8));
        KorApuPortWrite(1, 0x01);
        KorApuPortWrite(0, 0xCC);
        if (!WaitForPort0(0xCC)) return false;
        uint8_t index = 0;
        for (uint8_t byte : bytes) {
            KorApuPortWrite(1, byte);
            KorApuPortWrite(0, index);
            if (!WaitForPort0(index)) return false;
            index++;
        }
        KorApuPortWrite(2, uint8_t(entry));
        KorApuPortWrite(3, uint8_t(entry >> 8));
        KorApuPortWrite(1, 0x00);
        // The echo of this last write is overwritten at once by a program that talks on port 0.
        KorApuPortWrite(0, uint8_t(index + 1));
        return true;
    }
};

TEST_F(IplUpload, UploadedProgramRuns)
{
    const std::vector<uint8_t> program = {
        0x8F, 0x00, 0xF1, // MOV $F1,#$00   unmap the boot ROM
        0xE8, 0x33,       // MOV A,#$33
        0xC4, 0xF5,       // MOV $F5,A
        0x8F, 0x5A, 0xF4, // MOV $F4,#$5A
        0x2F, 0xFE,       // BRA *
    };
    ASSERT_TRUE(Upload(0x0300, program, 0x0300));
    for (int slice = 0; slice < 10 && KorApuPortRead(0) != 0x5A; slice++)
        RunFor(1368);
    EXPECT_EQ(KorApuPortRead(0), 0x5A);
    EXPECT_EQ(KorApuPortRead(1), 0x33);
    EXPECT_EQ(std::memcmp(SpcRam + 0x0300, program.data(), program.size()), 0);
    EXPECT_EQ(APU.BootRomMapped, 0);
    EXPECT_EQ(Pc(), 0x030Au);
}

TEST_F(SpcBootRomTest, WritesLandBeneathTheMappedRom)
{
    KorSpcWrite(0xFFC5, 0x42);
    EXPECT_EQ(SpcRam[0xFFC5], 0xC6) << "the boot ROM still shows";
    EXPECT_EQ(APU.RamUnderBootRom[5], 0x42);

    KorSpcWrite(0xF1, 0x00);
    EXPECT_EQ(APU.BootRomMapped, 0);
    EXPECT_EQ(SpcRam[0xFFC5], 0x42);
    EXPECT_EQ(SpcRam[0xFFC0], 0xCD) << "unwritten bytes keep the image taken at reset";

    KorSpcWrite(0xFFC5, 0x43);
    EXPECT_EQ(SpcRam[0xFFC5], 0x43);
    KorSpcWrite(0xF1, 0x80);
    EXPECT_EQ(SpcRam[0xFFC5], 0xC6);
    KorSpcWrite(0xF1, 0x00);
    EXPECT_EQ(SpcRam[0xFFC5], 0x43);
}

TEST_F(SpcBootRomTest, TcallUsesTheRamImageEvenWhileMapped)
{
    KorSpcWrite(0xFFDA, 0x00); // TCALL 2 vector: $FFDE - 4
    KorSpcWrite(0xFFDB, 0x05);
    ASSERT_EQ(APU.BootRomMapped, 1);
    LoadProgram(0x0200, {0x21}); // TCALL 2
    Step(1);
    EXPECT_EQ(Pc(), 0x0500u);
    EXPECT_EQ(SpcRam[0x01FF], 0x02);
    EXPECT_EQ(SpcRam[0x01FE], 0x01);
    EXPECT_EQ(SpcRegisters.RegSp, 0xFD);
}

} // namespace
