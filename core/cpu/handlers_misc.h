// Implied instructions: flag changes, register transfers, mode switches (REP, SEP, XCE), block
// moves, and WAI, STP, WDM and NOP.
#pragma once
#include "core/cpu/idle_loop.h"
#include "core/cpu/operands.h"
#include "core/settings.h"

namespace cpu65816 {

// ---- flags ----

inline void Clc(Regs&, Dispatch& d, CpuState& cpu)
{
    IdleCycles(cpu);
    d.CarryFlag = 0;
}
inline void Sec(Regs&, Dispatch& d, CpuState& cpu)
{
    IdleCycles(cpu);
    d.CarryFlag = 1;
}
inline void Clv(Regs&, Dispatch& d, CpuState& cpu)
{
    IdleCycles(cpu);
    d.OverflowFlag = 0;
}
// CLI, SEI, CLD, SED: the flag lives in P itself. The 65c816 samples its IRQ input before the last
// cycle of an instruction, so an IRQ already waiting when CLI clears I is taken only after the next
// instruction (an RTI right after CLI that pulls I set again takes none).
template <uint16_t Bit, bool Set> void ChangeStatusBit(Regs& r, Dispatch&, CpuState& cpu)
{
    IdleCycles(cpu);
    if constexpr (Set)
        r.P |= Bit;
    else
        r.P &= static_cast<uint16_t>(~Bit);
    if constexpr (Bit == STATUS_IRQ_DISABLE && !Set)
        if ((cpu.PendingFlags & PENDING_IRQ) && cpu.IrqCountdown < 1) cpu.IrqCountdown = 1;
}

// REP and SEP also change the unpacked flags; emulation mode keeps M and X set.
template <bool Set, class Cpu = CpuState> void ChangeStatus(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint8_t bits = FetchByte(cpu);
    IdleCycles(cpu);
    if constexpr (Set) {
        r.P |= bits;
        if (bits & STATUS_CARRY) d.CarryFlag = 1;
        if (bits & STATUS_ZERO) d.ZeroResult = 0;
        if (bits & STATUS_OVERFLOW) d.OverflowFlag = 1;
        if (bits & STATUS_NEGATIVE) d.NegativeResult |= 0x80;
    } else {
        r.P &= static_cast<uint16_t>(~bits);
        if (bits & STATUS_CARRY) d.CarryFlag = 0;
        if (bits & STATUS_ZERO) d.ZeroResult = 1;
        if (bits & STATUS_OVERFLOW) d.OverflowFlag = 0;
        if (bits & STATUS_NEGATIVE) d.NegativeResult &= 0x7F;
    }
    SelectTable(r, d, cpu);
}

// XCE exchanges C and E. Entering emulation mode sets M and X, puts S in page 1 and clears the
// index high bytes.
template <class Cpu = CpuState> void Xce(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu);
    const uint32_t newEmulation = d.CarryFlag;
    d.CarryFlag = (r.P & STATUS_EMULATION) ? 1 : 0;
    if (newEmulation) {
        r.P |= STATUS_EMULATION | STATUS_MEMORY8 | STATUS_INDEX8;
        r.S = static_cast<uint16_t>(0x100 | (r.S & 0xFF));
    } else {
        r.P &= static_cast<uint16_t>(~STATUS_EMULATION);
    }
    SelectTable(r, d, cpu);
}

// ---- transfers: the destination's width decides ----

template <uint16_t CpuRegsRecord::*From, uint16_t CpuRegsRecord::*To, bool Wide>
void Transfer(Regs& r, Dispatch& d, CpuState& cpu)
{
    IdleCycles(cpu);
    const uint32_t value = r.*From & WidthMask<Wide>;
    SetRegister<Wide>(r.*To, value);
    SetZN<Wide>(d, value);
}

// TCS and TXS set no flags; emulation mode keeps S in page 1.
template <uint16_t CpuRegsRecord::*From> void TransferToStack(Regs& r, Dispatch&, CpuState& cpu)
{
    IdleCycles(cpu);
    r.S = r.*From;
    if (r.P & STATUS_EMULATION) r.S = static_cast<uint16_t>(0x100 | (r.S & 0xFF));
}

inline void Xba(Regs& r, Dispatch& d, CpuState& cpu)
{
    IdleCycles(cpu, 2);
    r.A = static_cast<uint16_t>((r.A >> 8) | (r.A << 8));
    SetZN<false>(d, r.A);
}

// ---- block moves: one byte per execution; the instruction repeats until A wraps to $FFFF ----

template <int Step, bool IndexWide, class Cpu = CpuState> void BlockMove(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint16_t banks = FetchWord(cpu); // destination bank first, then source bank
    r.DB = banks & 0xFF;
    d.BankDB = r.DB << 16;
    const uint32_t source = (static_cast<uint32_t>(banks >> 8) << 16) | r.X;
    const uint8_t value = KorReadByte(source, cpu);
    KorWriteByte(value, d.BankDB | r.Y, cpu);
    r.X = static_cast<uint16_t>((r.X + Step) & WidthMask<IndexWide>);
    r.Y = static_cast<uint16_t>((r.Y + Step) & WidthMask<IndexWide>);
    IdleCycles(cpu, 2);
    r.A = static_cast<uint16_t>(r.A - 1);
    if (r.A != 0xFFFF) cpu.PC = cpu.OpcodeStartPC;
}

// ---- the rest ----

inline void Nop(Regs&, Dispatch&, CpuState& cpu) { IdleCycles(cpu); }

// WDM does nothing but skip its signature byte.
inline void Wdm(Regs&, Dispatch&, CpuState& cpu) { FetchByte(cpu); }

// WAI repeats itself until an interrupt steps PC past it; with idle-loop skipping the wait jumps
// straight to the next scan-line event. A second CPU specialises it for its own interrupt logic.
template <class Cpu = CpuState> void Wai(Regs&, Dispatch& d, CpuState& cpu)
{
    if (cpu.IrqSources) {
        IdleCycles(cpu, 2);
        return;
    }
    cpu.WaiActive = 1;
    cpu.PC = cpu.OpcodeStartPC;
    // The waiting CPU notices an interrupt as soon as its input rises: a pending NMI that has not
    // reached the input yet ends the wait there, before the next event.
    const bool nmiComing = (cpu.PendingFlags & PENDING_NMI) && cpu.NmiSeenCycle > cpu.CycleCount &&
                           cpu.NmiSeenCycle < cpu.NextEventCycle;
    if (nmiComing && EmuSettings.IdleLoopSkip)
        cpu.CycleCount = cpu.NmiSeenCycle;
    else if (EmuSettings.IdleLoopSkip)
        KorSkipToNextEvent(d, cpu);
    cpu.LastBusCycleStart = cpu.CycleCount;
}

// STP runs again on every pass until a reset.
inline void Stp(Regs&, Dispatch&, CpuState& cpu) { cpu.PC = cpu.OpcodeStartPC; }

} // namespace cpu65816
