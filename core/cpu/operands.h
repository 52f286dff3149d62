// Operand fetches, addressing modes, flag results and the stack: the pieces every handler is built
// from. Each addressing mode charges its operand fetch and internal cycles and returns a 24-bit
// address; the data access itself is charged by the bus.
//
// Wrap rules: direct-page and stack-relative addresses wrap at 16 bits in bank 0; absolute and long
// indexed addresses carry into the bank. A word at the last byte of a bank takes its second byte
// from the next bank when it is data addressed with 24 bits, and from the start of the same bank
// for direct-page, stack and pointer accesses. In emulation mode a direct page at a page boundary
// keeps indexed addresses and (dp) pointers within its page.
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"

namespace cpu65816 {

using Regs = CpuRegsRecord;
using Dispatch = CpuDispatchRecord;

// One internal (bus-idle) cycle.
constexpr int32_t INTERNAL_CYCLES = 6;

// Only the main CPU notes where each bus cycle starts (its interrupts are sampled at the start of
// an instruction's last bus cycle); a second CPU's handlers skip the store.
template <class Cpu> inline void NoteBusCycle(Cpu& cpu, int32_t start)
{
    if constexpr (std::is_same_v<Cpu, CpuState>) cpu.LastBusCycleStart = start;
}

// `count` internal cycles; the last of them may be the instruction's last bus cycle.
template <class Cpu> inline void IdleCycles(Cpu& cpu, int32_t count = 1)
{
    NoteBusCycle(cpu, cpu.CycleCount + (count - 1) * INTERNAL_CYCLES);
    cpu.CycleCount += count * INTERNAL_CYCLES;
}

// ---- words at the end of a bank ----

// How the second byte of a word at $xx:FFFF is found: in the next bank (data with a 24-bit address)
// or at $xx:0000 (direct page, stack, pointers).
enum class WordWrap { NextBank, SameBank };

template <WordWrap Wrap> constexpr uint32_t SecondByteAddress(uint32_t address)
{
    if constexpr (Wrap == WordWrap::NextBank)
        return (address + 1) & 0xFFFFFF;
    else
        return (address & 0xFF0000) | ((address + 1) & 0xFFFF);
}

template <WordWrap Wrap, class Cpu> [[gnu::noinline]] uint16_t ReadSplitWord(uint32_t address, Cpu& cpu)
{
    const uint8_t low = KorReadByte(address, cpu);
    return static_cast<uint16_t>(low | (KorReadByte(SecondByteAddress<Wrap>(address), cpu) << 8));
}

template <WordWrap Wrap, class Cpu>
[[gnu::noinline]] void WriteSplitWord(uint16_t value, uint32_t address, Cpu& cpu)
{
    KorWriteByte(static_cast<uint8_t>(value), address, cpu);
    KorWriteByte(static_cast<uint8_t>(value >> 8), SecondByteAddress<Wrap>(address), cpu);
}

template <WordWrap Wrap, class Cpu> inline uint16_t ReadWordAt(uint32_t address, Cpu& cpu)
{
    if ((address & 0xFFFF) == 0xFFFF) [[unlikely]]
        return ReadSplitWord<Wrap>(address, cpu);
    return KorReadWord(address, cpu);
}

template <WordWrap Wrap, class Cpu> inline void WriteWordAt(uint16_t value, uint32_t address, Cpu& cpu)
{
    if ((address & 0xFFFF) == 0xFFFF) [[unlikely]]
        WriteSplitWord<Wrap>(value, address, cpu);
    else
        KorWriteWord(value, address, cpu);
}

// A word in bank 0 (direct page, stack, bank-0 pointers): $FFFF is followed by $0000.
template <class Cpu> inline uint16_t ReadBank0Word(uint32_t address, Cpu& cpu)
{
    return ReadWordAt<WordWrap::SameBank>(address, cpu);
}

// ---- the instruction stream ----

template <class Cpu> inline uint8_t FetchByte(Cpu& cpu)
{
    NoteBusCycle(cpu, cpu.CycleCount);
    cpu.CycleCount += cpu.FetchCost;
    return *cpu.PC++;
}

template <class Cpu> inline uint16_t FetchWord(Cpu& cpu)
{
    NoteBusCycle(cpu, cpu.CycleCount + cpu.FetchCost);
    cpu.CycleCount += cpu.FetchCost2;
    const uint16_t value = static_cast<uint16_t>(cpu.PC[0] | (cpu.PC[1] << 8));
    cpu.PC += 2;
    return value;
}

template <class Cpu> inline uint32_t FetchLong(Cpu& cpu)
{
    NoteBusCycle(cpu, cpu.CycleCount + cpu.FetchCost2);
    cpu.CycleCount += cpu.FetchCost2 + cpu.FetchCost;
    const uint32_t value = cpu.PC[0] | (cpu.PC[1] << 8) | (cpu.PC[2] << 16);
    cpu.PC += 3;
    return value;
}

template <bool Wide, class Cpu> inline uint32_t FetchImmediate(Cpu& cpu)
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
        return ReadWordAt<WordWrap::SameBank>(address, cpu);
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

// ---- data accesses of a given width; `Wrap` comes from the addressing mode ----

template <bool Wide, WordWrap Wrap, class Cpu> inline uint32_t ReadData(uint32_t address, Cpu& cpu)
{
    if constexpr (Wide)
        return ReadWordAt<Wrap>(address, cpu);
    else
        return KorReadByte(address, cpu);
}

template <bool Wide, WordWrap Wrap, class Cpu>
inline void WriteData(uint32_t value, uint32_t address, Cpu& cpu)
{
    if constexpr (Wide)
        WriteWordAt<Wrap>(static_cast<uint16_t>(value), address, cpu);
    else
        KorWriteByte(static_cast<uint8_t>(value), address, cpu);
}

// ---- the stack: S is a 16-bit pointer in bank 0; emulation mode keeps it in page 1 ----

// `Emu` is set only for handlers of the table emulation mode runs on (M = X = 1); handlers of the
// other tables never see E set and carry no test for it.
template <bool Emu> inline bool InEmulation(const Regs& r) { return Emu && (r.P & STATUS_EMULATION); }

// The instructions the 65c816 added (PEA, PEI, PER, PHD, PLD, PLB, JSL, RTL, JSR (abs,X)) run with
// the whole 16-bit S even in emulation mode and put S back into page 1 when they end.
template <bool Emu> inline void KeepStackInPage1(Regs& r)
{
    if (InEmulation<Emu>(r)) r.S = static_cast<uint16_t>(0x100 | (r.S & 0xFF));
}

// The byte pushes and pulls of the 6502's own instructions wrap within page 1 in emulation mode.
template <bool Emu = false, class Cpu> inline void PushByte(Regs& r, Cpu& cpu, uint32_t value)
{
    KorWriteByte(static_cast<uint8_t>(value), r.S, cpu);
    r.S = static_cast<uint16_t>(r.S - 1);
    KeepStackInPage1<Emu>(r);
}

template <bool Emu = false, class Cpu> inline uint8_t PullByte(Regs& r, Cpu& cpu)
{
    r.S = static_cast<uint16_t>(r.S + 1);
    KeepStackInPage1<Emu>(r);
    return KorReadByte(r.S, cpu);
}

// The word goes to S - 1 (low) and S (high), with the 16-bit S.
template <class Cpu> inline void PushWord(Regs& r, Cpu& cpu, uint32_t value)
{
    WriteWordAt<WordWrap::SameBank>(static_cast<uint16_t>(value), static_cast<uint16_t>(r.S - 1), cpu);
    r.S = static_cast<uint16_t>(r.S - 2);
}

template <class Cpu> inline uint16_t PullWord(Regs& r, Cpu& cpu)
{
    const uint16_t value = ReadBank0Word(static_cast<uint16_t>(r.S + 1), cpu);
    r.S = static_cast<uint16_t>(r.S + 2);
    return value;
}

// JSR abs, RTS and RTI move their words a byte at a time in emulation mode, within page 1.
template <bool Emu, class Cpu> inline void PushReturnWord(Regs& r, Cpu& cpu, uint32_t value)
{
    if (InEmulation<Emu>(r)) {
        PushByte<true>(r, cpu, value >> 8);
        PushByte<true>(r, cpu, value);
    } else {
        PushWord(r, cpu, value);
    }
}

template <bool Emu, class Cpu> inline uint16_t PullReturnWord(Regs& r, Cpu& cpu)
{
    if (InEmulation<Emu>(r)) {
        const uint8_t low = PullByte<true>(r, cpu);
        return static_cast<uint16_t>(low | (PullByte<true>(r, cpu) << 8));
    }
    return PullWord(r, cpu);
}

// PHA/PLA-style pushes and pulls: a byte as the 6502 moves it, a word with the 16-bit S (only PHD
// and PLD move words in emulation mode).
template <bool Wide, bool Emu = false, class Cpu> inline void PushData(Regs& r, Cpu& cpu, uint32_t value)
{
    if constexpr (Wide) {
        PushWord(r, cpu, value);
        KeepStackInPage1<Emu>(r);
    } else {
        PushByte<Emu>(r, cpu, value);
    }
}

template <bool Wide, bool Emu = false, class Cpu> inline uint32_t PullData(Regs& r, Cpu& cpu)
{
    if constexpr (Wide) {
        const uint32_t value = PullWord(r, cpu);
        KeepStackInPage1<Emu>(r);
        return value;
    } else {
        return PullByte<Emu>(r, cpu);
    }
}

// ---- addressing modes ----
//
// `Wrap` tells how a word operand at $xx:FFFF continues. Modes taking `Emu` follow emulation mode's
// page wrap (only the M = X = 1 table instantiates them with Emu set).

struct Immediate {
    static constexpr bool IsImmediate = true;
};

// Emulation mode with a direct page on a page boundary (DL = 0): indexing and pointer bytes wrap
// within the page.
template <bool Emu> inline bool DirectPageWraps(const Regs& r)
{
    return InEmulation<Emu>(r) && (r.D & 0xFF) == 0;
}

// D plus an 8-bit offset (with any index added), in bank 0.
template <bool Emu> inline uint32_t DirectAddress(const Regs& r, uint32_t offset)
{
    if (DirectPageWraps<Emu>(r)) return r.D | (offset & 0xFF);
    return (r.D + offset) & 0xFFFF;
}

// A pointer at a direct-page address in bank 0 whose second byte, in emulation mode, stays in the
// page of the first: for (dp) and (dp),Y when the direct page wraps, and for (dp,X) always.
template <class Cpu> inline uint16_t PagePointer(uint32_t address, Cpu& cpu)
{
    const uint8_t low = KorReadByte(address, cpu);
    return static_cast<uint16_t>(low | (KorReadByte((address & 0xFF00) | ((address + 1) & 0xFF), cpu) << 8));
}

template <bool Emu, class Cpu> inline uint16_t DirectPointer(const Regs& r, uint32_t offset, Cpu& cpu)
{
    if (DirectPageWraps<Emu>(r)) return PagePointer(r.D | (offset & 0xFF), cpu);
    return ReadBank0Word((r.D + offset) & 0xFFFF, cpu);
}

struct Direct {
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::SameBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return (r.D + FetchByte(cpu)) & 0xFFFF;
    }
};

template <uint16_t CpuRegsRecord::*Index, bool Emu> struct DirectIndexed { // dp,X and dp,Y
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::SameBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        IdleCycles(cpu);
        return DirectAddress<Emu>(r, FetchByte(cpu) + r.*Index);
    }
};
template <bool Emu> using DirectX = DirectIndexed<&CpuRegsRecord::X, Emu>;
template <bool Emu> using DirectY = DirectIndexed<&CpuRegsRecord::Y, Emu>;

template <bool Emu> struct DirectIndirect { // (dp)
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        return d.BankDB + DirectPointer<Emu>(r, FetchByte(cpu), cpu);
    }
};

// (dp,X) in emulation mode reads the pointer's second byte within the page of its first, whatever
// the low byte of D.
template <bool Emu> struct DirectXIndirect { // (dp,X)
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        IdleCycles(cpu);
        const uint32_t offset = FetchByte(cpu) + r.X;
        if (InEmulation<Emu>(r)) return d.BankDB + PagePointer(DirectAddress<Emu>(r, offset), cpu);
        return d.BankDB + ReadBank0Word((r.D + offset) & 0xFFFF, cpu);
    }
};

template <bool Emu> struct DirectIndirectY { // (dp),Y
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        return (d.BankDB + DirectPointer<Emu>(r, FetchByte(cpu), cpu) + r.Y) & 0xFFFFFF;
    }
};

// A 24-bit pointer in bank 0: its bytes follow one another within the bank.
template <class Cpu> inline uint32_t LongPointerAt(uint32_t pointer, Cpu& cpu)
{
    const uint32_t low = ReadBank0Word(pointer, cpu);
    return low | (KorReadByte((pointer + 2) & 0xFFFF, cpu) << 16);
}

struct DirectIndirectLong { // [dp]
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return LongPointerAt((r.D + FetchByte(cpu)) & 0xFFFF, cpu);
    }
};

struct DirectIndirectLongY { // [dp],Y
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return (LongPointerAt((r.D + FetchByte(cpu)) & 0xFFFF, cpu) + r.Y) & 0xFFFFFF;
    }
};

struct StackRelative { // sr,S
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::SameBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        IdleCycles(cpu);
        return (r.S + FetchByte(cpu)) & 0xFFFF;
    }
};

struct StackRelativeIndirectY { // (sr,S),Y
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        IdleCycles(cpu, 2);
        const uint32_t pointer = (r.S + FetchByte(cpu)) & 0xFFFF;
        return (d.BankDB + ReadBank0Word(pointer, cpu) + r.Y) & 0xFFFFFF;
    }
};

struct Absolute {
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs&, Dispatch& d, Cpu& cpu)
    {
        return d.BankDB + FetchWord(cpu);
    }
};

struct AbsoluteX {
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        return d.BankDB + FetchWord(cpu) + r.X;
    }
};

struct AbsoluteY {
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch& d, Cpu& cpu)
    {
        return d.BankDB + FetchWord(cpu) + r.Y;
    }
};

struct AbsoluteLong {
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs&, Dispatch&, Cpu& cpu) { return FetchLong(cpu); }
};

struct AbsoluteLongX {
    static constexpr bool IsImmediate = false;
    static constexpr WordWrap Wrap = WordWrap::NextBank;
    template <class Cpu> static uint32_t Address(Regs& r, Dispatch&, Cpu& cpu)
    {
        return (FetchLong(cpu) + r.X) & 0xFFFFFF;
    }
};

} // namespace cpu65816
