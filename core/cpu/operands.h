// Operand fetches, addressing modes, flag results and the stack: the pieces every handler is built
// from. Each addressing mode charges its operand fetch and internal cycles and returns a 24-bit
// address; the data access itself is charged by the bus.
//
// Wrap rules: direct-page and stack-relative addresses wrap at 16 bits in bank 0 (also in emulation
// mode); absolute and long indexed addresses carry into the bank; the bank byte of a [dp] pointer is
// read from the unwrapped address after the word.
#pragma once
#include <cstdint>

#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"

namespace cpu65816 {

using Regs = CpuRegsRecord;
using Dispatch = CpuDispatchRecord;

// One internal (bus-idle) cycle.
constexpr int32_t INTERNAL_CYCLES = 6;

// ---- the instruction stream ----

inline uint8_t FetchByte(CpuState& cpu)
{
    cpu.CycleCount += cpu.FetchCost;
    return *cpu.PC++;
}

inline uint16_t FetchWord(CpuState& cpu)
{
    cpu.CycleCount += cpu.FetchCost2;
    const uint16_t value = static_cast<uint16_t>(cpu.PC[0] | (cpu.PC[1] << 8));
    cpu.PC += 2;
    return value;
}

inline uint32_t FetchLong(CpuState& cpu)
{
    cpu.CycleCount += cpu.FetchCost2 + cpu.FetchCost;
    const uint32_t value = cpu.PC[0] | (cpu.PC[1] << 8) | (cpu.PC[2] << 16);
    cpu.PC += 3;
    return value;
}

template <bool Wide> inline uint32_t FetchImmediate(CpuState& cpu)
{
    if constexpr (Wide)
        return FetchWord(cpu);
    else
        return FetchByte(cpu);
}

// ADC and SBC take an immediate operand through the bus at PB:PC and pay that block's cost.
template <bool Wide, class Cpu> inline uint32_t FetchImmediateThroughBus(const Dispatch& d, Cpu& cpu)
{
    const uint32_t address = d.BankPB | KorPcOffset(cpu);
    if constexpr (Wide) {
        cpu.PC += 2;
        return KorReadWord(address, cpu);
    } else {
        cpu.PC += 1;
        return KorReadByte(address, cpu);
    }
}

// Moves PC to a 16-bit offset of the current program bank. The fetch window re-derives the pointer
// through the memory map when the target lies in a block with a different entry.
inline void JumpWithinBank(CpuState& cpu, uint32_t offset)
{
    cpu.PC = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(cpu.PcBankBase) + (offset & 0xFFFF));
}

// A jump that may change the program bank.
template <class Cpu> inline void JumpLong(Dispatch& d, Regs& r, Cpu& cpu, uint32_t address)
{
    r.PB = (address >> 16) & 0xFF;
    d.BankPB = r.PB << 16;
    KorSetFetchPointer(d.BankPB | (address & 0xFFFF), cpu);
}

// ---- points where a second CPU running these handlers differs ----
//
// The handlers are templates on the CPU state type they run on (CpuState for the main CPU). Another
// state type derived from CpuState brings its own overloads of the bus operations, of
// KorSetFetchPointer and of the hooks below; they are found by argument-dependent lookup.

inline void SelectTable(Regs& r, Dispatch& d, CpuState&) { KorSelectOpcodeTable(r, d); }

// After a JMP to an absolute address (only a second CPU's wait-loop detection looks at it).
inline void AfterAbsoluteJump(Dispatch&, CpuState&) {}

// ---- flag results ----

template <bool Wide> inline void SetZN(Dispatch& d, uint32_t result)
{
    if constexpr (Wide) {
        d.ZeroResult = (result & 0xFFFF) != 0;
        d.NegativeResult = (result >> 8) & 0xFF;
    } else {
        d.ZeroResult = result & 0xFF;
        d.NegativeResult = result & 0xFF;
    }
}

template <bool Wide> constexpr uint32_t WidthMask = Wide ? 0xFFFF : 0xFF;
template <bool Wide> constexpr uint32_t SignBit = Wide ? 0x8000 : 0x80;

// Stores into the low byte only (8-bit) or the whole register (16-bit).
template <bool Wide> inline void SetRegister(uint16_t& reg, uint32_t value)
{
    if constexpr (Wide)
        reg = static_cast<uint16_t>(value);
    else
        reg = static_cast<uint16_t>((reg & 0xFF00) | (value & 0xFF));
}

// ---- data accesses of a given width ----

template <bool Wide, class Cpu> inline uint32_t ReadData(uint32_t address, Cpu& cpu)
{
    if constexpr (Wide)
        return KorReadWord(address, cpu);
    else
        return KorReadByte(address, cpu);
}

template <bool Wide, class Cpu> inline void WriteData(uint32_t value, uint32_t address, Cpu& cpu)
{
    if constexpr (Wide)
        KorWriteWord(static_cast<uint16_t>(value), address, cpu);
    else
        KorWriteByte(static_cast<uint8_t>(value), address, cpu);
}

// ---- the stack: S is always a 16-bit pointer in bank 0 ----

template <class Cpu> inline void PushByte(Regs& r, Cpu& cpu, uint32_t value)
{
    KorWriteByte(static_cast<uint8_t>(value), r.S, cpu);
    r.S = static_cast<uint16_t>(r.S - 1);
}

// The word goes to S - 1 (low) and S (high).
template <class Cpu> inline void PushWord(Regs& r, Cpu& cpu, uint32_t value)
{
    KorWriteWord(static_cast<uint16_t>(value), static_cast<uint16_t>(r.S - 1), cpu);
    r.S = static_cast<uint16_t>(r.S - 2);
}

template <class Cpu> inline uint8_t PullByte(Regs& r, Cpu& cpu)
{
    r.S = static_cast<uint16_t>(r.S + 1);
    return KorReadByte(r.S, cpu);
}

template <class Cpu> inline uint16_t PullWord(Regs& r, Cpu& cpu)
{
    const uint16_t value = KorReadWord(static_cast<uint16_t>(r.S + 1), cpu);
    r.S = static_cast<uint16_t>(r.S + 2);
    return value;
}

template <bool Wide, class Cpu> inline void PushData(Regs& r, Cpu& cpu, uint32_t value)
{
    if constexpr (Wide)
        PushWord(r, cpu, value);
    else
        PushByte(r, cpu, value);
}

template <bool Wide, class Cpu> inline uint32_t PullData(Regs& r, Cpu& cpu)
{
    if constexpr (Wide)
        return PullWord(r, cpu);
    else
        return PullByte(r, cpu);
}

// ---- addressing modes ----

struct Immediate {
    static constexpr bool IsImmediate = true;
};

struct Direct {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return (r.D + FetchByte(cpu)) & 0xFFFF;
    }
};

struct DirectX {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        cpu.CycleCount += INTERNAL_CYCLES;
        return (r.D + FetchByte(cpu) + r.X) & 0xFFFF;
    }
};

struct DirectY {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        cpu.CycleCount += INTERNAL_CYCLES;
        return (r.D + FetchByte(cpu) + r.Y) & 0xFFFF;
    }
};

struct DirectIndirect { // (dp)
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        const uint32_t pointer = (r.D + FetchByte(cpu)) & 0xFFFF;
        return d.BankDB + KorReadWord(pointer, cpu);
    }
};

struct DirectXIndirect { // (dp,X)
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        cpu.CycleCount += INTERNAL_CYCLES;
        const uint32_t pointer = (r.D + FetchByte(cpu) + r.X) & 0xFFFF;
        return d.BankDB + KorReadWord(pointer, cpu);
    }
};

struct DirectIndirectY { // (dp),Y
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        const uint32_t pointer = (r.D + FetchByte(cpu)) & 0xFFFF;
        return (d.BankDB + KorReadWord(pointer, cpu) + r.Y) & 0xFFFFFF;
    }
};

// [dp]: a 24-bit pointer; its bank byte sits at pointer + 2, not wrapped into bank 0.
template <class Cpu> inline uint32_t LongPointerAt(uint32_t pointer, Cpu& cpu)
{
    const uint32_t low = KorReadWord(pointer, cpu);
    return low | (KorReadByte(pointer + 2, cpu) << 16);
}

struct DirectIndirectLong { // [dp]
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return LongPointerAt((r.D + FetchByte(cpu)) & 0xFFFF, cpu);
    }
};

struct DirectIndirectLongY { // [dp],Y
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return (LongPointerAt((r.D + FetchByte(cpu)) & 0xFFFF, cpu) + r.Y) & 0xFFFFFF;
    }
};

struct StackRelative { // sr,S
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        cpu.CycleCount += INTERNAL_CYCLES;
        return (r.S + FetchByte(cpu)) & 0xFFFF;
    }
};

struct StackRelativeIndirectY { // (sr,S),Y
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        cpu.CycleCount += 2 * INTERNAL_CYCLES;
        const uint32_t pointer = (r.S + FetchByte(cpu)) & 0xFFFF;
        return (d.BankDB + KorReadWord(pointer, cpu) + r.Y) & 0xFFFFFF;
    }
};

struct Absolute {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs&, Dispatch& d, Cpu& cpu)
    {
        return d.BankDB + FetchWord(cpu);
    }
};

struct AbsoluteX {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        return d.BankDB + FetchWord(cpu) + r.X;
    }
};

struct AbsoluteY {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        return d.BankDB + FetchWord(cpu) + r.Y;
    }
};

struct AbsoluteLong {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs&, Dispatch&, Cpu& cpu) { return FetchLong(cpu); }
};

struct AbsoluteLongX {
    static constexpr bool IsImmediate = false;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return (FetchLong(cpu) + r.X) & 0xFFFFFF;
    }
};

} // namespace cpu65816
