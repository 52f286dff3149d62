// The arithmetic and logic of the 65c816 in 8- and 16-bit widths: loads, logic, compare, BIT, the
// shifts and increments, TSB/TRB, and ADC/SBC in binary and decimal mode.

#pragma once
#include <cstdint>

#include "core/cpu/operands.h"

namespace cpu65816 {

// ---- ADC and SBC ----

template <bool Wide> inline uint32_t AddBinary(Dispatch& d, uint32_t a, uint32_t op)
{
    const uint32_t sum = a + op + d.CarryFlag;
    const uint32_t result = sum & WidthMask<Wide>;
    d.CarryFlag = sum > WidthMask<Wide>;
    d.OverflowFlag = (~(a ^ op) & (a ^ result) & SignBit<Wide>) != 0;
    return result;
}

template <bool Wide> inline uint32_t SubtractBinary(Dispatch& d, uint32_t a, uint32_t op)
{
    const uint32_t sum = a + (op ^ WidthMask<Wide>)+d.CarryFlag;
    const uint32_t result = sum & WidthMask<Wide>;
    d.CarryFlag = sum > WidthMask<Wide>;
    d.OverflowFlag = ((a ^ op) & (a ^ result) & SignBit<Wide>) != 0;
    return result;
}

// Decimal mode runs the binary adder digit by digit and corrects each digit on the way, as the chip
// does, so digits above 9 give the chip's results too. ADC: a digit sum above 9 gains 6 and carries.
// SBC adds the operand's complement: a digit sum without a carry out loses 6. V comes from the
// top digit's sum before its correction. Decimal mode is rare: kept out of line so the binary
// path stays small in every handler.
template <bool Wide, bool Subtract>
[[gnu::noinline]] uint32_t AddDecimal(Dispatch& d, uint32_t a, uint32_t op)
{
    constexpr int DIGITS = Wide ? 4 : 2;
    if (Subtract) op = ~op & WidthMask<Wide>;
    uint32_t carry = d.CarryFlag;
    uint32_t result = 0;
    uint32_t uncorrected = 0; // the top digit's sum before its correction, in place
    for (int i = 0; i < DIGITS; i++) {
        const int shift = 4 * i;
        int32_t digit = static_cast<int32_t>(((a >> shift) & 0xF) + ((op >> shift) & 0xF) + carry);
        uncorrected = result | (static_cast<uint32_t>(digit) << shift);
        if (Subtract) {
            carry = digit > 0xF;
            if (!carry) digit -= 6;
        } else {
            carry = digit > 9;
            if (carry) digit += 6;
        }
        result |= (static_cast<uint32_t>(digit) & 0xF) << shift;
    }
    d.CarryFlag = carry;
    d.OverflowFlag = (~(a ^ op) & (a ^ uncorrected) & SignBit<Wide>) != 0;
    return result;
}

// ---- operations on a register with a read operand ----

struct OpLda {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        SetRegister<Wide>(r.A, v);
        SetZN<Wide>(d, v);
    }
};
struct OpLdx {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        r.X = static_cast<uint16_t>(v);
        SetZN<Wide>(d, v);
    }
};
struct OpLdy {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        r.Y = static_cast<uint16_t>(v);
        SetZN<Wide>(d, v);
    }
};
struct OpOra {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        const uint32_t result = (r.A | v) & WidthMask<Wide>;
        SetRegister<Wide>(r.A, result);
        SetZN<Wide>(d, result);
    }
};
struct OpAnd {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        const uint32_t result = r.A & v & WidthMask<Wide>;
        SetRegister<Wide>(r.A, result);
        SetZN<Wide>(d, result);
    }
};
struct OpEor {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        const uint32_t result = (r.A ^ v) & WidthMask<Wide>;
        SetRegister<Wide>(r.A, result);
        SetZN<Wide>(d, result);
    }
};
struct OpAdc {
    static constexpr bool ImmediateThroughBus = true;
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        const uint32_t a = r.A & WidthMask<Wide>;
        const uint32_t result =
            (r.P & STATUS_DECIMAL) ? AddDecimal<Wide, false>(d, a, v) : AddBinary<Wide>(d, a, v);
        SetRegister<Wide>(r.A, result);
        SetZN<Wide>(d, result);
    }
};
struct OpSbc {
    static constexpr bool ImmediateThroughBus = true;
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        const uint32_t a = r.A & WidthMask<Wide>;
        const uint32_t result =
            (r.P & STATUS_DECIMAL) ? AddDecimal<Wide, true>(d, a, v) : SubtractBinary<Wide>(d, a, v);
        SetRegister<Wide>(r.A, result);
        SetZN<Wide>(d, result);
    }
};

template <bool Wide> inline void Compare(Dispatch& d, uint32_t reg, uint32_t v)
{
    reg &= WidthMask<Wide>;
    d.CarryFlag = reg >= v;
    SetZN<Wide>(d, reg - v);
}

struct OpCmp {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v) { Compare<Wide>(d, r.A, v); }
};
struct OpCpx {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v) { Compare<Wide>(d, r.X, v); }
};
struct OpCpy {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v) { Compare<Wide>(d, r.Y, v); }
};

// BIT: Z from A AND operand, N and V from the operand's top two bits.
struct OpBit {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        if constexpr (Wide) {
            d.ZeroResult = (r.A & v) != 0;
            d.NegativeResult = v >> 8;
            d.OverflowFlag = (v >> 14) & 1;
        } else {
            d.ZeroResult = r.A & v & 0xFF;
            d.NegativeResult = v;
            d.OverflowFlag = (v >> 6) & 1;
        }
    }
};
// BIT immediate sets only Z.
struct OpBitImmediate {
    template <bool Wide> static void Apply(Regs& r, Dispatch& d, uint32_t v)
    {
        if constexpr (Wide)
            d.ZeroResult = (r.A & v) != 0;
        else
            d.ZeroResult = r.A & v & 0xFF;
    }
};

// ---- values stored by the store instructions ----

struct OpSta {
    static uint32_t Value(const Regs& r) { return r.A; }
};
struct OpStx {
    static uint32_t Value(const Regs& r) { return r.X; }
};
struct OpSty {
    static uint32_t Value(const Regs& r) { return r.Y; }
};
struct OpStz {
    static uint32_t Value(const Regs&) { return 0; }
};

// ---- read-modify-write operations: value in, value out ----

struct OpAsl {
    template <bool Wide> static uint32_t Apply(Regs&, Dispatch& d, CpuState&, uint32_t v)
    {
        d.CarryFlag = (v & SignBit<Wide>) != 0;
        const uint32_t result = (v << 1) & WidthMask<Wide>;
        SetZN<Wide>(d, result);
        return result;
    }
};
struct OpLsr {
    template <bool Wide> static uint32_t Apply(Regs&, Dispatch& d, CpuState&, uint32_t v)
    {
        d.CarryFlag = v & 1;
        const uint32_t result = v >> 1;
        SetZN<Wide>(d, result);
        return result;
    }
};
struct OpRol {
    template <bool Wide> static uint32_t Apply(Regs&, Dispatch& d, CpuState&, uint32_t v)
    {
        const uint32_t result = ((v << 1) | d.CarryFlag) & WidthMask<Wide>;
        d.CarryFlag = (v & SignBit<Wide>) != 0;
        SetZN<Wide>(d, result);
        return result;
    }
};
struct OpRor {
    template <bool Wide> static uint32_t Apply(Regs&, Dispatch& d, CpuState&, uint32_t v)
    {
        const uint32_t result = (v >> 1) | (d.CarryFlag ? SignBit<Wide> : 0);
        d.CarryFlag = v & 1;
        SetZN<Wide>(d, result);
        return result;
    }
};
// INC and DEC change memory a polling loop may be waiting on: they end any idle-loop candidate.
struct OpInc {
    template <bool Wide> static uint32_t Apply(Regs&, Dispatch& d, CpuState& cpu, uint32_t v)
    {
        cpu.IdleLoopAddress = nullptr;
        const uint32_t result = (v + 1) & WidthMask<Wide>;
        SetZN<Wide>(d, result);
        return result;
    }
};
struct OpDec {
    template <bool Wide> static uint32_t Apply(Regs&, Dispatch& d, CpuState& cpu, uint32_t v)
    {
        cpu.IdleLoopAddress = nullptr;
        const uint32_t result = (v - 1) & WidthMask<Wide>;
        SetZN<Wide>(d, result);
        return result;
    }
};
// TSB/TRB: Z from A AND operand, then set or clear A's bits in the operand.
struct OpTsb {
    template <bool Wide> static uint32_t Apply(Regs& r, Dispatch& d, CpuState&, uint32_t v)
    {
        d.ZeroResult = Wide ? (r.A & v) != 0 : (r.A & v & 0xFF);
        return (v | r.A) & WidthMask<Wide>;
    }
};
struct OpTrb {
    template <bool Wide> static uint32_t Apply(Regs& r, Dispatch& d, CpuState&, uint32_t v)
    {
        d.ZeroResult = Wide ? (r.A & v) != 0 : (r.A & v & 0xFF);
        return v & ~r.A & WidthMask<Wide>;
    }
};

} // namespace cpu65816
