// The status byte and the mode switches: packing and unpacking P, table selection, REP/SEP, XCE,
// and the transfers whose width or effect depends on the mode.
#include "tests/cpu/cpu_fixture.h"

namespace {

using ModesTest = CpuTest;

// Each of the 256 native status bytes is unpacked and then packed again; the emulation bit, 0x100,
// is never set by this loop.
TEST_F(ModesTest, PackingAndUnpackingRoundTripEveryStatusByte)
{
    for (int p = 0; p < 256; p++) {
        CpuRegs.P = uint16_t(p);
        KorUnpackStatus(CpuRegs, CpuDispatch);
        // Bits 2-5 live in P itself; the unpacked flags give back the other four.
        CpuRegs.P = uint16_t(p & 0x3C);
        KorPackStatus(CpuRegs, CpuDispatch);
        EXPECT_EQ(CpuRegs.P, p);
    }
}

TEST_F(ModesTest, PackingReadsOnlyTheLowByteOfZeroResultAndBit7OfNegativeResult)
{
    CpuRegs.P = STATUS_EMULATION | 0x30;
    // Z is set from the low byte only, so 0x100 counts as zero. NegativeResult 0x7F has bit 7
    // clear, so N stays clear, and the expected P holds only Z and C besides E, M and X.
    CpuDispatch.ZeroResult = 0x100;
    CpuDispatch.NegativeResult = 0x7F;
    CpuDispatch.CarryFlag = 1;
    CpuDispatch.OverflowFlag = 0;
    KorPackStatus(CpuRegs, CpuDispatch);
    EXPECT_EQ(CpuRegs.P, STATUS_EMULATION | 0x30 | STATUS_ZERO | STATUS_CARRY);
}

TEST_F(ModesTest, TableFollowsEmulationMemoryAndIndexBits)
{
    // The table index comes from M and X: both set gives table 0, M only gives 1, neither gives 2,
    // and X only gives 3. With E set, selection forces M and X on, so 0x110 becomes 0x130 and uses
    // table 0.
    struct {
        uint16_t P;
        int Table;
        uint16_t PAfter;
    } const cases[] = {
        {0x30, 0, 0x30},
        {0x20, 1, 0x20},
        {0x00, 2, 0x00},
        {0x10, 3, 0x10},
        {STATUS_EMULATION, 0, STATUS_EMULATION | 0x30},
        {STATUS_EMULATION | 0x10, 0, STATUS_EMULATION | 0x30},
    };
    for (const auto& c : cases) {
        CpuRegs.P = c.P;
        CpuRegs.X = 0x1234;
        CpuRegs.Y = 0x5678;
        KorSelectOpcodeTable(CpuRegs, CpuDispatch);
        EXPECT_EQ(CpuDispatch.OpcodeTable, OpcodeTables[c.Table].data()) << std::hex << c.P;
        EXPECT_EQ(CpuRegs.P, c.PAfter);
        // With an 8-bit index, selecting the table drops the high bytes of X and Y: 0x1234 becomes
        // 0x34 and 0x5678 becomes 0x78.
        const bool index8 = c.PAfter & STATUS_INDEX8;
        EXPECT_EQ(CpuRegs.X, index8 ? 0x34 : 0x1234);
        EXPECT_EQ(CpuRegs.Y, index8 ? 0x78 : 0x5678);
    }
}

TEST_F(ModesTest, RepAndSepChangeTheUnpackedFlagsToo)
{
    Poke(CODE, {0xE2, 0xC3, 0xC2, 0xC3});
    StartNative16();
    // SEP #$C3 costs 22 cycles: an 8-cycle opcode fetch, an 8-cycle operand fetch and a 6-cycle
    // internal cycle. REP costs the same. PackedP shows that N, V, Z and C changed in the unpacked
    // flags as well.
    EXPECT_EQ(Step(), 8 + 8 + 6);
    EXPECT_EQ(PackedP() & 0xC3, 0xC3);
    EXPECT_EQ(Step(), 22);
    EXPECT_EQ(PackedP() & 0xC3, 0);
}

TEST_F(ModesTest, RepInEmulationModeLeavesMAndXSet)
{
    Poke(CODE, {0xC2, 0x30});
    StartEmulation();
    Step();
    EXPECT_EQ(CpuRegs.P & 0x130, 0x130);
    EXPECT_EQ(CpuDispatch.OpcodeTable, OpcodeTables[0].data());
}

TEST_F(ModesTest, SepOfXClearsTheIndexHighBytesAndSwitchesTables)
{
    Poke(CODE, {0xE2, 0x10, 0xC2, 0x20});
    StartNative16();
    CpuRegs.X = 0x1234;
    CpuRegs.Y = 0xABCD;
    Step();
    EXPECT_EQ(CpuRegs.X, 0x34);
    EXPECT_EQ(CpuRegs.Y, 0xCD);
    // Table 3 is the one for 16-bit A with 8-bit X and Y.
    EXPECT_EQ(CpuDispatch.OpcodeTable, OpcodeTables[3].data());
    Step();
    EXPECT_EQ(CpuDispatch.OpcodeTable, OpcodeTables[3].data()) << "REP #$20 keeps M = 0";
}

TEST_F(ModesTest, XceIntoEmulationModeSetsMAndXAndPutsSInPage1)
{
    Poke(CODE, {0x38, 0xFB});
    StartNative16();
    CpuRegs.S = 0x1234;
    CpuRegs.X = 0x1234;
    CpuRegs.Y = 0x5678;
    Step(); // SEC
    // XCE costs 14 cycles: the 8-cycle fetch plus a 6-cycle internal cycle. Entering emulation
    // forces the high byte of S to 01, so 0x1234 becomes 0x0134.
    EXPECT_EQ(Step(), 14);
    EXPECT_EQ(CpuRegs.P & 0x130, 0x130);
    EXPECT_EQ(CpuRegs.S, 0x0134);
    EXPECT_EQ(CpuRegs.X, 0x34);
    EXPECT_EQ(CpuRegs.Y, 0x78);
    EXPECT_FALSE(Flag(STATUS_CARRY)) << "C takes the old E";
    EXPECT_EQ(CpuDispatch.OpcodeTable, OpcodeTables[0].data());
}

TEST_F(ModesTest, XceIntoNativeModeKeepsMAndXSet)
{
    Poke(CODE, {0x18, 0xFB});
    StartEmulation();
    Step(); // CLC
    Step();
    EXPECT_EQ(CpuRegs.P & STATUS_EMULATION, 0);
    EXPECT_EQ(CpuRegs.P & 0x30, 0x30);
    EXPECT_TRUE(Flag(STATUS_CARRY));
    EXPECT_EQ(CpuRegs.S, 0x01FF);
}

TEST_F(ModesTest, TransfersTakeTheWidthOfTheirDestination)
{
    struct {
        const char* Name;
        uint16_t P;
        uint8_t Opcode;
        uint16_t CpuRegsRecord::*To;
        uint16_t Expected;
    } const cases[] = {
        {"TAX with 8-bit A and 16-bit X copies B too", STATUS_MEMORY8, 0xAA, &CpuRegsRecord::X, 0xBEEF},
        {"TAX with 8-bit X", STATUS_INDEX8, 0xAA, &CpuRegsRecord::X, 0x00EF},
        {"TXA with 8-bit A keeps B", STATUS_MEMORY8, 0x8A, &CpuRegsRecord::A, 0xBE34},
        {"TSX with 8-bit X", STATUS_INDEX8, 0xBA, &CpuRegsRecord::X, 0x00F0},
        {"TSC is always 16-bit", 0x30, 0x3B, &CpuRegsRecord::A, 0x01F0},
        {"TDC is always 16-bit", 0x30, 0x7B, &CpuRegsRecord::A, 0x2100},
        {"TCD is always 16-bit", 0x30, 0x5B, &CpuRegsRecord::D, 0xBEEF},
        {"TXS with 8-bit X gives page 0", STATUS_INDEX8, 0x9A, &CpuRegsRecord::S, 0x0034},
        {"TCS in emulation mode keeps page 1", STATUS_EMULATION, 0x1B, &CpuRegsRecord::S, 0x01EF},
        {"TXY", 0, 0x9B, &CpuRegsRecord::Y, 0x1234},
    };
    for (const auto& c : cases) {
        Poke(CODE, {c.Opcode});
        StartAt(CODE, c.P);
        CpuRegs.A = 0xBEEF;
        // The index value is kept within 8 bits whenever X or E makes the index registers 8-bit.
        CpuRegs.X = (c.P & STATUS_INDEX8) || (c.P & STATUS_EMULATION) ? 0x34 : 0x1234;
        CpuRegs.S = 0x01F0;
        CpuRegs.D = 0x2100;
        EXPECT_EQ(Step(), 14) << c.Name;
        // For example, TXA with 8-bit A writes 0x34 into the low byte and keeps B at 0xBE, giving
        // 0xBE34. TCS in emulation mode keeps the low byte EF in page 1, giving 0x01EF.
        EXPECT_EQ(CpuRegs.*c.To, c.Expected) << c.Name;
    }
}

TEST_F(ModesTest, XbaSwapsTheBytesAndSetsFlagsFromTheNewLowByte)
{
    Poke(CODE, {0xEB});
    StartNative16();
    CpuRegs.A = 0x8000;
    // XBA costs 20 cycles, a fetch plus 12 internal. The swap turns 0x8000 into 0x0080, so N comes
    // from bit 7 of 0x80 and Z stays clear.
    EXPECT_EQ(Step(), 8 + 12);
    EXPECT_EQ(CpuRegs.A, 0x0080);
    EXPECT_TRUE(Flag(STATUS_NEGATIVE));
    EXPECT_FALSE(Flag(STATUS_ZERO));
}

} // namespace
