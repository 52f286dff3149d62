// The CPU's multiply and divide units work one step per CPU cycle after the write that starts them,
// so a read within their 8 or 16 cycles sees a partial result. The multiply goes through the
// multiplicand WRMPYA from its lowest bit, adding the multiplier WRMPYB shifted to each set bit
// (fullsnes: a WRMPYA whose upper N bits are zero is ready N cycles sooner); the quotient registers
// hold the multiplier and zero throughout. The divide finds the quotient's bits from the highest
// down, taking the divisor shifted to each bit off the remainder where it fits; the remainder
// registers hold what is left (divide by zero: every bit fits, quotient $FFFF, remainder the
// dividend). The shadow registers hold the final results from the start, for DMA and saved positions.
// Simplifications: CPU cycles since the start are counted from master cycles at 6 a cycle, the
// shortest CPU cycle, so the unit is never seen behind the console (a program that waits the
// documented 8 or 16 cycles always reads the final result), only ahead of it where slower cycles
// came between; a saved position keeps the final result, not one in progress.
#include "core/io/math_unit.h"

#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"

namespace {

constexpr int32_t MULTIPLY_STEPS = 8;
constexpr int32_t DIVIDE_STEPS = 16;
constexpr int32_t CPU_REGISTER_READ_CYCLES = 6; // $4214-$4217 are fast I/O
constexpr int32_t FASTEST_CPU_CYCLE = 6;

enum class MathOperation : uint8_t { None, Multiply, Divide };

struct MathUnitRecord {
    MathOperation Operation = MathOperation::None;
    uint32_t StartMasterCycle = 0; // the end of the starting write
    uint8_t Multiplicand = 0;
    uint8_t Operand = 0; // the multiplier or the divisor
    uint16_t Dividend = 0;
};
MathUnitRecord MathUnit;

uint32_t MasterCycleNow() { return CPU.LineStartMasterCycle + static_cast<uint32_t>(CPU.CycleCount); }

// CPU cycles from the starting write's end to the start of the CPU's read of the result.
int32_t CpuCyclesSinceStart()
{
    const auto elapsed =
        static_cast<int32_t>(MasterCycleNow() - CPU_REGISTER_READ_CYCLES - MathUnit.StartMasterCycle);
    return elapsed <= 0 ? 0 : elapsed / FASTEST_CPU_CYCLE;
}

struct MathResult {
    uint16_t Quotient, Remainder; // $4214/$4215 and $4216/$4217
};

MathResult MultiplyAfter(int32_t steps)
{
    uint16_t product = 0;
    for (int32_t bit = 0; bit < steps && bit < MULTIPLY_STEPS; bit++)
        if (MathUnit.Multiplicand & (1 << bit))
            product = static_cast<uint16_t>(product + (MathUnit.Operand << bit));
    return {MathUnit.Operand, product};
}

MathResult DivideAfter(int32_t steps)
{
    uint16_t quotient = 0;
    uint32_t remainder = MathUnit.Dividend;
    for (int32_t step = 0; step < steps && step < DIVIDE_STEPS; step++) {
        const int bit = DIVIDE_STEPS - 1 - step;
        const uint32_t shifted = static_cast<uint32_t>(MathUnit.Operand) << bit;
        if (remainder >= shifted) {
            remainder -= shifted;
            quotient = static_cast<uint16_t>(quotient | 1 << bit);
        }
    }
    return {quotient, static_cast<uint16_t>(remainder)};
}

void StoreFinal(const MathResult& result)
{
    uint8_t* shadow = MemoryMap.RegisterShadow;
    shadow[0x4214] = static_cast<uint8_t>(result.Quotient);
    shadow[0x4215] = static_cast<uint8_t>(result.Quotient >> 8);
    shadow[0x4216] = static_cast<uint8_t>(result.Remainder);
    shadow[0x4217] = static_cast<uint8_t>(result.Remainder >> 8);
}

} // namespace

void KorStartMultiply(uint8_t multiplier)
{
    MathUnit = {MathOperation::Multiply, MasterCycleNow(), MemoryMap.RegisterShadow[0x4202], multiplier, 0};
    StoreFinal(MultiplyAfter(MULTIPLY_STEPS));
}

void KorStartDivide(uint8_t divisor)
{
    const auto dividend =
        static_cast<uint16_t>(MemoryMap.RegisterShadow[0x4204] | MemoryMap.RegisterShadow[0x4205] << 8);
    MathUnit = {MathOperation::Divide, MasterCycleNow(), 0, divisor, dividend};
    StoreFinal(DivideAfter(DIVIDE_STEPS));
}

uint8_t KorReadMathResult(uint16_t address)
{
    const uint8_t* shadow = MemoryMap.RegisterShadow;
    if (MathUnit.Operation == MathOperation::None) return shadow[address];
    const int32_t steps = CpuCyclesSinceStart();
    const bool multiply = MathUnit.Operation == MathOperation::Multiply;
    if (steps >= (multiply ? MULTIPLY_STEPS : DIVIDE_STEPS)) {
        MathUnit.Operation = MathOperation::None; // finished: the shadow holds the result
        return shadow[address];
    }
    const MathResult partial = multiply ? MultiplyAfter(steps) : DivideAfter(steps);
    const uint16_t value = address < 0x4216 ? partial.Quotient : partial.Remainder;
    return static_cast<uint8_t>(address & 1 ? value >> 8 : value);
}

void KorStopMathUnit() { MathUnit = {}; }
