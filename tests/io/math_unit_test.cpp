// The multiply and divide units read back early: partial results by the CPU cycles elapsed, worked
// out by hand from the units' step-per-cycle algorithm (see core/io/math_unit.cpp).
#include "tests/io/io_fixture.h"

namespace {

class MathUnitTest : public IoTest {
  protected:
    void SetUp() override
    {
        IoTest::SetUp();
        CPU.CycleCount = 100;
    }

    // A read whose bus cycle (6 master cycles, already counted, as the bus counts it) starts
    // `masterCycles` after the starting write ended.
    static uint16_t ReadWordAfter(uint16_t address, int32_t masterCycles)
    {
        const int32_t start = CPU.CycleCount;
        CPU.CycleCount = start + masterCycles + 6;
        const uint8_t low = Read(address);
        const uint8_t high = Read(address + 1);
        CPU.CycleCount = start;
        return static_cast<uint16_t>(low | high << 8);
    }
};

TEST_F(MathUnitTest, MultiplyAddsTheMultiplierForEachMultiplicandBitLowestFirst)
{
    // $0D x $0B: bits 0, 2 and 3 of $0D add 11, 44 and 88 after steps 1, 3 and 4: 11, 11, 55, 143.
    // Steps are counted as CPU cycles of 6 master cycles (the fastest; 11 master cycles are 1 step).
    const struct {
        int32_t masterCycles;
        uint16_t product;
    } cases[] = {{0, 0}, {5, 0}, {6, 11}, {11, 11}, {12, 11}, {18, 55}, {24, 143}, {48, 143}, {500, 143}};
    for (const auto& c : cases) {
        Write(0x4202, 0x0D);
        Write(0x4203, 0x0B);
        EXPECT_EQ(ReadWordAfter(0x4216, c.masterCycles), c.product) << c.masterCycles;
        // The quotient registers hold the multiplier and zero throughout (fullsnes).
        EXPECT_EQ(ReadWordAfter(0x4214, c.masterCycles), 0x0B) << c.masterCycles;
    }
}

TEST_F(MathUnitTest, DivideFindsTheQuotientFromItsHighestBit)
{
    // 1000 / 7 = 142 r 6, 142 = %10001110. Steps 1-8 try 7 << 15 .. 7 << 8, all above 1000; step 9
    // takes 7 << 7 = 896 (q 128, r 104); 448, 224 and 112 do not fit; step 13 takes 56 (q 136, r 48),
    // step 14 28 (q 140, r 20), step 15 14 (q 142, r 6); step 16's 7 does not fit.
    const struct {
        int32_t steps;
        uint16_t quotient, remainder;
    } cases[] = {{0, 0, 1000},  {3, 0, 1000},  {8, 0, 1000}, {9, 128, 104}, {12, 128, 104},
                 {13, 136, 48}, {14, 140, 20}, {15, 142, 6}, {16, 142, 6},  {40, 142, 6}};
    for (const auto& c : cases) {
        Write(0x4204, 1000 & 0xFF);
        Write(0x4205, 1000 >> 8);
        Write(0x4206, 7);
        EXPECT_EQ(ReadWordAfter(0x4214, 6 * c.steps), c.quotient) << c.steps;
        EXPECT_EQ(ReadWordAfter(0x4216, 6 * c.steps), c.remainder) << c.steps;
    }
}

TEST_F(MathUnitTest, DivideByZeroFitsEveryStep)
{
    // The divisor 0 << n fits every time: the quotient fills from the top, the remainder stays.
    Write(0x4204, 0x34);
    Write(0x4205, 0x12);
    Write(0x4206, 0);
    EXPECT_EQ(ReadWordAfter(0x4214, 6 * 4), 0xF000);
    EXPECT_EQ(ReadWordAfter(0x4216, 6 * 4), 0x1234);
    EXPECT_EQ(ReadWordAfter(0x4214, 6 * 16), 0xFFFF);
}

TEST_F(MathUnitTest, AFinishedResultStaysAfterTheLineEnd)
{
    // Once read complete, the result no longer depends on the clock (the line end takes a line's
    // worth off the counter).
    Write(0x4202, 200);
    Write(0x4203, 3);
    EXPECT_EQ(ReadWordAfter(0x4216, 64), 600);
    CPU.CycleCount -= 1364;
    CPU.LineStartMasterCycle += 1364;
    EXPECT_EQ(Read(0x4216) | Read(0x4217) << 8, 600);
}

} // namespace
