// ADC and SBC in binary and decimal mode at both widths, compare, BIT, TSB/TRB and the shifts.
#include "tests/cpu/cpu_fixture.h"

namespace {

// Each value is the immediate-mode opcode of the operation, so a case's Op is poked straight in as
// the instruction byte and followed by its operand.
enum Operation : uint8_t { ADC = 0x69, SBC = 0xE9 };

// Wide clears the M flag so A and the operand are 16 bits, and Decimal sets the D flag. Result is
// the expected value at that width. N is not listed because the test derives it from the top bit
// of Result.
struct ArithmeticCase {
    Operation Op;
    bool Wide;
    bool Decimal;
    uint16_t A, Operand;
    bool CarryIn;
    uint16_t Result;
    bool CarryOut, Zero, Overflow;
};

// SBC example, the first decimal SBC row: $12 - $34 with carry set is -22, so the result is $100 -
// $22 = $78, and carry comes out clear as the borrow.
const ArithmeticCase ArithmeticCases[] = {
    // Decimal, 8-bit: each digit over 9 loses 10 and carries into the next; V comes from the top
    // digit's sum before its correction ($5 + $4 + 1 = $A makes $A5 from two positive operands).
    {ADC, false, true, 0x58, 0x46, true, 0x05, true, false, true},
    {ADC, false, true, 0x99, 0x01, false, 0x00, true, true, false},
    {ADC, false, true, 0x12, 0x34, false, 0x46, false, false, false},
    {ADC, false, true, 0x09, 0x01, false, 0x10, false, false, false},
    {ADC, false, true, 0x0F, 0x01, false, 0x16, false, false, false}, // digit above 9 in the operand's path
    {SBC, false, true, 0x12, 0x34, true, 0x78, false, false, false},
    {SBC, false, true, 0x46, 0x12, true, 0x34, true, false, false},
    {SBC, false, true, 0x00, 0x01, true, 0x99, false, false, false},
    {SBC, false, true, 0x10, 0x01, true, 0x09, true, false, false},
    {SBC, false, true, 0x10, 0x09, false, 0x00, true, true, false}, // carry clear borrows one more
    // Decimal, 16-bit: the carry ripples over four digits.
    {ADC, true, true, 0x1234, 0x8765, false, 0x9999, false, false, false},
    {ADC, true, true, 0x9999, 0x0001, false, 0x0000, true, true, false},
    {ADC, true, true, 0x0999, 0x0001, false, 0x1000, false, false, false},
    {SBC, true, true, 0x0000, 0x0001, true, 0x9999, false, false, false},
    {SBC, true, true, 0x1000, 0x0001, true, 0x0999, true, false, false},
    {SBC, true, true, 0x5000, 0x2500, true, 0x2500, true, false, false},
    // Binary: V from the signs of A, the operand and the result.
    {ADC, false, false, 0x7F, 0x01, false, 0x80, false, false, true},
    {ADC, false, false, 0xFF, 0x01, false, 0x00, true, true, false},
    {SBC, false, false, 0x80, 0x01, true, 0x7F, true, false, true},
    {SBC, false, false, 0x00, 0x01, true, 0xFF, false, false, false},
    {ADC, true, false, 0x7FFF, 0x0001, false, 0x8000, false, false, true},
    {ADC, true, false, 0xFFFF, 0x0001, true, 0x0001, true, false, false},
    {SBC, true, false, 0x8000, 0x0001, true, 0x7FFF, true, false, true},
    {SBC, true, false, 0x1234, 0x1234, true, 0x0000, true, true, false},
};

// Runs ResultAndFlags once for each row of ArithmeticCases, with the row as GetParam().
class ArithmeticTest : public CpuTest, public ::testing::WithParamInterface<ArithmeticCase> {};

TEST_P(ArithmeticTest, ResultAndFlags)
{
    const ArithmeticCase& c = GetParam();
    // Three bytes are always poked. An 8-bit case uses only the first operand byte, and its high
    // byte is zero. Only one Step runs, so the third byte is never executed.
    Poke(CODE, {uint8_t(c.Op), uint8_t(c.Operand), uint8_t(c.Operand >> 8)});
    // E (bit 8) is never set here, so every case runs in native mode. X stays 8-bit throughout. M
    // is set only for narrow cases, and the D and C flags are set as the row asks.
    StartAt(CODE, uint16_t((c.Wide ? 0 : STATUS_MEMORY8) | STATUS_INDEX8 | (c.Decimal ? STATUS_DECIMAL : 0) |
                           (c.CarryIn ? STATUS_CARRY : 0)));
    // In 8-bit mode, B (the high byte of A) is seeded with $AB so the check below can prove the
    // operation left it untouched.
    CpuRegs.A = c.Wide ? c.A : uint16_t(0xAB00 | c.A);
    Step();
    if (c.Wide)
        EXPECT_EQ(CpuRegs.A, c.Result);
    else
        EXPECT_EQ(CpuRegs.A, 0xAB00 | c.Result) << "B must be kept";
    EXPECT_EQ(Flag(STATUS_CARRY), c.CarryOut);
    EXPECT_EQ(Flag(STATUS_ZERO), c.Zero);
    EXPECT_EQ(Flag(STATUS_OVERFLOW), c.Overflow);
    // N is expected from the top bit at the register width. For example, $9999 sets it in 16-bit
    // mode and $80 sets it in 8-bit mode.
    EXPECT_EQ(Flag(STATUS_NEGATIVE), bool(c.Result & (c.Wide ? 0x8000 : 0x80)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ArithmeticTest, ::testing::ValuesIn(ArithmeticCases));

using AluTest = CpuTest;

// Carry is set when the register is at least the operand, compared unsigned. N and Z come from the
// difference at the current width. For example, $01 - $FF = $02 leaves N clear and carry clear,
// and $0001 - $8000 = $8001 sets N.
TEST_F(AluTest, CompareSetsCarryWhenTheRegisterIsNotBelow)
{
    struct {
        bool Wide;
        uint16_t Register, Operand;
        bool Carry, Zero, Negative;
    } const cases[] = {
        {false, 0x40, 0x40, true, true, false},     {false, 0x40, 0x41, false, false, true},
        {false, 0x01, 0xFF, false, false, false},   {true, 0x8000, 0x0001, true, false, false},
        {true, 0x0001, 0x8000, false, false, true}, {true, 0x1234, 0x1234, true, true, false},
    };
    for (const auto& c : cases) {
        // CMP #, CPX #, CPY # with the same operand.
        for (uint8_t opcode : {0xC9, 0xE0, 0xC0}) {
            Poke(CODE, {opcode, uint8_t(c.Operand), uint8_t(c.Operand >> 8)});
            // Neither mode sets the C flag here, so any carry seen afterwards was produced by the
            // compare.
            StartAt(CODE, c.Wide ? 0 : STATUS_MEMORY8 | STATUS_INDEX8);
            // The same value goes into A, X and Y, so CMP, CPX and CPY each compare their own
            // register against the same operand.
            CpuRegs.A = CpuRegs.X = CpuRegs.Y = c.Register;
            Step();
            EXPECT_EQ(Flag(STATUS_CARRY), c.Carry) << std::hex << int(opcode) << " " << c.Register;
            EXPECT_EQ(Flag(STATUS_ZERO), c.Zero) << std::hex << int(opcode) << " " << c.Register;
            EXPECT_EQ(Flag(STATUS_NEGATIVE), c.Negative) << std::hex << int(opcode) << " " << c.Register;
        }
    }
}

TEST_F(AluTest, BitTakesNAndVFromTheOperandExceptImmediate)
{
    // BIT dp (8-bit): Z from A AND $C0, N and V from bits 7 and 6.
    Poke(0x0010, {0xC0, 0x40});
    Poke(CODE, {0x24, 0x10});
    StartNative8();
    CpuRegs.A = 0x01;
    // A = $01 AND $C0 is zero, so Z is set. Bits 7 and 6 of $C0 are both set, so N and V are both
    // set.
    Step();
    EXPECT_TRUE(Flag(STATUS_ZERO));
    EXPECT_TRUE(Flag(STATUS_NEGATIVE));
    EXPECT_TRUE(Flag(STATUS_OVERFLOW));

    // BIT dp (16-bit) reads $40C0: N from bit 15, V from bit 14.
    StartNative16();
    CpuRegs.A = 0x0080;
    Step();
    EXPECT_FALSE(Flag(STATUS_ZERO));
    EXPECT_FALSE(Flag(STATUS_NEGATIVE));
    EXPECT_TRUE(Flag(STATUS_OVERFLOW));

    // BIT # changes only Z.
    Poke(CODE, {0xE2, 0xC0, 0x89, 0xFF});
    // The SEP runs first so that N and V are already set. Their surviving the BIT # shows it does
    // not touch them, while A = 0 AND $FF = 0 sets Z.
    StartNative8();
    CpuRegs.A = 0x00;
    Step(); // SEP #$C0
    Step();
    EXPECT_TRUE(Flag(STATUS_ZERO));
    EXPECT_TRUE(Flag(STATUS_NEGATIVE));
    EXPECT_TRUE(Flag(STATUS_OVERFLOW));
}

// Opcode $04 is TSB dp and $14 is TRB dp. Z comes from the old memory AND A: $F1 & $0F = $01
// clears Z, and $F0 & $0F = 0 sets it. TSB stores memory OR A ($FF), and TRB stores memory AND NOT
// A ($F0).
TEST_F(AluTest, TsbAndTrbSetZFromTheOldValueAndChangeTheBitsOfA)
{
    struct {
        uint8_t Opcode;
        uint8_t Memory, A;
        uint8_t After;
        bool Zero;
    } const cases[] = {
        {0x04, 0xF1, 0x0F, 0xFF, false},
        {0x04, 0xF0, 0x0F, 0xFF, true},
        {0x14, 0xF1, 0x0F, 0xF0, false},
        {0x14, 0xF0, 0x0F, 0xF0, true},
    };
    for (const auto& c : cases) {
        Poke(0x0010, {c.Memory});
        Poke(CODE, {c.Opcode, 0x10});
        StartNative8();
        CpuRegs.A = c.A;
        // The charges are opcode 8, operand 8, read 8, one internal cycle 6 and write-back 8,
        // which totals 38.
        EXPECT_EQ(Step(), 8 + 8 + 8 + 6 + 8) << "read-modify-write costs one internal cycle";
        EXPECT_EQ(Memory[0x0010], c.After);
        EXPECT_EQ(Flag(STATUS_ZERO), c.Zero);
    }
}

// The opcodes are the accumulator forms of ASL, LSR, ROL and ROR. For example, 8-bit ROL of $80
// with carry in shifts in the 1 to give $01, and the old bit 7 leaves as carry out.
TEST_F(AluTest, ShiftsAndRotatesMoveThroughCarryAtTheRegisterWidth)
{
    struct {
        bool Wide;
        uint8_t Opcode;
        uint16_t A;
        bool CarryIn;
        uint16_t Result;
        bool CarryOut;
    } const cases[] = {
        {false, 0x0A, 0x81, false, 0x02, true},    {false, 0x4A, 0x81, false, 0x40, true},
        {false, 0x2A, 0x80, true, 0x01, true},     {false, 0x6A, 0x01, true, 0x80, true},
        {true, 0x0A, 0x8001, false, 0x0002, true}, {true, 0x4A, 0x8001, false, 0x4000, true},
        {true, 0x2A, 0x8000, true, 0x0001, true},  {true, 0x6A, 0x0001, true, 0x8000, true},
    };
    for (const auto& c : cases) {
        Poke(CODE, {c.Opcode});
        StartAt(CODE,
                uint16_t((c.Wide ? 0 : STATUS_MEMORY8 | STATUS_INDEX8) | (c.CarryIn ? STATUS_CARRY : 0)));
        // In 8-bit mode, B is seeded with $55 so the expected result can also confirm that the
        // shift left B alone.
        CpuRegs.A = c.Wide ? c.A : uint16_t(0x5500 | c.A);
        // Every accumulator shift costs the opcode fetch (8) plus one internal cycle (6), at
        // either width.
        EXPECT_EQ(Step(), 14);
        EXPECT_EQ(CpuRegs.A, c.Wide ? c.Result : 0x5500 | c.Result) << std::hex << int(c.Opcode);
        EXPECT_EQ(Flag(STATUS_CARRY), c.CarryOut) << std::hex << int(c.Opcode);
    }
}

// INC $1234 in 16-bit mode turns $00FF into $0100, so the low byte's carry must reach the high
// byte. The cost is opcode 8, two address bytes 16, a word read 16, internal 6 and a word write
// 16, which totals 62.
TEST_F(AluTest, SixteenBitMemoryIncrementCarriesIntoTheHighByte)
{
    Poke(0x7E1234, {0xFF, 0x00});
    Poke(CODE, {0xEE, 0x34, 0x12});
    StartNative16();
    CpuRegs.DB = 0x7E;
    CpuDispatch.BankDB = 0x7E0000;
    EXPECT_EQ(Step(), 8 + 16 + 16 + 6 + 16);
    EXPECT_EQ(PeekWord(0x7E1234), 0x0100);
    EXPECT_FALSE(Flag(STATUS_ZERO));
}

} // namespace
