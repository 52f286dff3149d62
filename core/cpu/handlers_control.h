// Branches, jumps, calls and returns. Jumps within the program bank only move the host pointer; the
// fetch window re-derives it through the memory map when the target lies in other memory, and
// wraps offsets that leave $0000-$FFFF back into the bank.
#pragma once
#include "core/cpu/idle_loop.h"
#include "core/cpu/operands.h"
#include "core/settings.h"

namespace cpu65816 {

inline void MovePc(CpuState& cpu, int32_t delta)
{
    cpu.PC = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(cpu.PC) + static_cast<intptr_t>(delta));
}

// Conditions of the eight conditional branches.
struct IfPlus {
    static bool Holds(const Dispatch& d) { return !(d.NegativeResult & 0x80); }
};
struct IfMinus {
    static bool Holds(const Dispatch& d) { return d.NegativeResult & 0x80; }
};
struct IfOverflowClear {
    static bool Holds(const Dispatch& d) { return !d.OverflowFlag; }
};
struct IfOverflowSet {
    static bool Holds(const Dispatch& d) { return d.OverflowFlag; }
};
struct IfCarryClear {
    static bool Holds(const Dispatch& d) { return !d.CarryFlag; }
};
struct IfCarrySet {
    static bool Holds(const Dispatch& d) { return d.CarryFlag; }
};
struct IfNotZero {
    static bool Holds(const Dispatch& d) { return static_cast<uint8_t>(d.ZeroResult) != 0; }
};
struct IfZero {
    static bool Holds(const Dispatch& d) { return static_cast<uint8_t>(d.ZeroResult) == 0; }
};

// A taken conditional branch or BRA landing on an instruction that read unchanged RAM.
inline void AfterBranchTaken(Dispatch& d, CpuState& cpu)
{
    if (cpu.PC == cpu.IdleLoopAddress && EmuSettings.IdleLoopSkip) KorIdleLoopBranchTaken(d, cpu);
}

template <class Cpu> inline void TakeBranch(Dispatch& d, Cpu& cpu, int32_t displacement)
{
    IdleCycles(cpu);
    MovePc(cpu, displacement);
    AfterBranchTaken(d, cpu);
}

template <class Condition, class Cpu = CpuState> void Branch(Regs&, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const int8_t displacement = static_cast<int8_t>(FetchByte(cpu));
    // With sound off, a loop polling an APU port would never see its answer: the first backward
    // branch after such a read falls through.
    if (cpu.SkipNextBranch) {
        cpu.SkipNextBranch = 0;
        if (displacement < 0) return;
    }
    if (Condition::Holds(d)) TakeBranch(d, cpu, displacement);
}

template <class Cpu = CpuState> void Bra(Regs&, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const int8_t displacement = static_cast<int8_t>(FetchByte(cpu));
    TakeBranch(d, cpu, displacement);
}

inline void Brl(Regs&, Dispatch&, CpuState& cpu)
{
    const int16_t displacement = static_cast<int16_t>(FetchWord(cpu));
    IdleCycles(cpu);
    MovePc(cpu, displacement);
}

template <class Cpu = CpuState> void JmpAbsolute(Regs&, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    JumpWithinBank(cpu, FetchWord(cpu));
    AfterAbsoluteJump(d, cpu);
}

template <class Cpu = CpuState> void JmpLong(Regs& r, Dispatch& d, CpuState& base)
{
    JumpLong(d, r, static_cast<Cpu&>(base), FetchLong(static_cast<Cpu&>(base)));
}

// JMP (abs): the pointer is in bank 0.
template <class Cpu = CpuState> void JmpIndirect(Regs&, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint16_t pointer = FetchWord(cpu);
    JumpWithinBank(cpu, ReadBank0Word(pointer, cpu));
}

// JMP (abs,X): the pointer is in the program bank.
template <class Cpu> inline uint16_t ProgramBankPointer(Regs& r, Dispatch& d, Cpu& cpu, uint16_t operand)
{
    return ReadWordAt<WordWrap::SameBank>(d.BankPB | ((operand + r.X) & 0xFFFF), cpu);
}

template <class Cpu = CpuState> void JmpIndexedIndirect(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint16_t operand = FetchWord(cpu);
    IdleCycles(cpu);
    JumpWithinBank(cpu, ProgramBankPointer(r, d, cpu, operand));
}

// JML [abs]: a 24-bit pointer in bank 0.
template <class Cpu = CpuState> void JmlIndirect(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    // Six bus cycles: the opcode, the pointer's two bytes and the three bytes it points to.
    const uint16_t pointer = FetchWord(cpu);
    JumpLong(d, r, cpu, LongPointerAt(pointer, cpu));
}

// Calls push the address of their own last byte. JSR abs and RTS keep the stack in page 1 in
// emulation mode; JSR (abs,X), JSL and RTL use the 16-bit S and put it back into page 1.
template <bool Emu, class Cpu = CpuState> void JsrAbsolute(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint16_t target = FetchWord(cpu);
    IdleCycles(cpu);
    PushReturnWord<Emu>(r, cpu, KorPcOffset(cpu) - 1);
    JumpWithinBank(cpu, target);
}

template <bool Emu, class Cpu = CpuState> void JsrIndexedIndirect(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint16_t operand = FetchWord(cpu);
    IdleCycles(cpu);
    PushWord(r, cpu, KorPcOffset(cpu) - 1);
    KeepStackInPage1<Emu>(r);
    JumpWithinBank(cpu, ProgramBankPointer(r, d, cpu, operand));
}

template <bool Emu, class Cpu = CpuState> void Jsl(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    // Opcode, two address bytes, push PB, an internal cycle, the bank byte, push the return address.
    const uint32_t target = FetchLong(cpu);
    // An internal cycle between pushing PB and fetching the bank byte: 8 bus cycles in all.
    IdleCycles(cpu);
    PushByte(r, cpu, r.PB);
    PushWord(r, cpu, KorPcOffset(cpu) - 1);
    KeepStackInPage1<Emu>(r);
    JumpLong(d, r, cpu, target);
}

template <bool Emu, class Cpu = CpuState> void Rts(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    // Two internal cycles, the pulls, and a third internal cycle as the last bus cycle.
    IdleCycles(cpu, 2);
    const uint16_t offset = PullReturnWord<Emu>(r, cpu);
    IdleCycles(cpu);
    JumpWithinBank(cpu, offset + 1);
}

template <bool Emu, class Cpu = CpuState> void Rtl(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu, 2);
    const uint16_t offset = static_cast<uint16_t>(PullWord(r, cpu) + 1);
    const uint32_t bank = PullByte(r, cpu);
    KeepStackInPage1<Emu>(r);
    JumpLong(d, r, cpu, (bank << 16) | offset);
}

} // namespace cpu65816
