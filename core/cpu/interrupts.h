// The interrupt sequence shared by NMI, IRQ, BRK and COP, and RTI. Native mode pushes PB, the
// return PC and P (S drops by 4), emulation mode the PC and P only (S drops by 3); then D is
// cleared, I set, PB = 0 and the vector is taken. Emulation mode pushes P with bits 4 and 5 set, so
// hardware and software interrupts look alike, and keeps its pushes and RTI's pulls in page 1.
//
// Templates on the CPU state type (see operands.h): a second CPU brings its own overload of
// InterruptVector.
#pragma once
#include <type_traits>

#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/cpu/operands.h"

namespace cpu65816 {

enum InterruptKind : int { INTERRUPT_COP, INTERRUPT_BRK, INTERRUPT_NMI, INTERRUPT_IRQ };

constexpr uint16_t NativeVector[] = {0xFFE4, 0xFFE6, 0xFFEA, 0xFFEE};
constexpr uint16_t EmulationVector[] = {0xFFF4, 0xFFFE, 0xFFFA, 0xFFFE};

// The main CPU's vectors (the SA-1 may redirect NMI and IRQ).
uint16_t InterruptVector(InterruptKind kind, bool emulation, CpuState& cpu);

// Pushes the return state and enters the handler at `vector`, a callable giving the vector word
// (read after the pushes, as the chip does).
template <class Cpu, class Vector>
void EnterInterruptAt(Regs& r, Dispatch& d, Cpu& cpu, uint16_t returnPc, Vector vector)
{
    const bool emulation = r.P & STATUS_EMULATION;
    // The internal cycles come before the pushes; the vector's bytes are the last bus cycles.
    cpu.CycleCount += emulation ? INTERNAL_CYCLES : 2 * INTERNAL_CYCLES;
    if (!emulation) PushByte(r, cpu, r.PB);
    PushReturnWord<true>(r, cpu, returnPc);
    KorPackStatus(r, d);
    PushByte<true>(r, cpu, r.P & 0xFF);
    r.P = static_cast<uint16_t>((r.P & ~STATUS_DECIMAL) | STATUS_IRQ_DISABLE);
    r.PB = 0;
    d.BankPB = 0;
    KorSetFetchPointer(vector(emulation), cpu);
}

template <class Cpu>
void EnterInterrupt(Regs& r, Dispatch& d, Cpu& cpu, InterruptKind kind, uint16_t returnPc)
{
    EnterInterruptAt(r, d, cpu, returnPc,
                     [&](bool emulation) { return InterruptVector(kind, emulation, cpu); });
}

// BRK and COP return past their signature byte.
template <class Cpu = CpuState> void Brk(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    EnterInterrupt(r, d, cpu, INTERRUPT_BRK, static_cast<uint16_t>(KorPcOffset(cpu) + 1));
    // Only the main CPU's BRK tells the loader about the image order.
    if constexpr (std::is_same_v<Cpu, CpuState>) ImageOrderRetry.BrkSeen = 1;
}

template <class Cpu = CpuState> void Cop(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    EnterInterrupt(r, d, cpu, INTERRUPT_COP, static_cast<uint16_t>(KorPcOffset(cpu) + 1));
}

template <class Cpu = CpuState> void Rti(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu, 2);
    r.P = static_cast<uint16_t>((r.P & 0xFF00) | PullByte<true>(r, cpu));
    KorUnpackStatus(r, d);
    const uint16_t offset = PullReturnWord<true>(r, cpu);
    if (!(r.P & STATUS_EMULATION)) {
        r.PB = PullByte(r, cpu);
        d.BankPB = r.PB << 16;
    }
    SelectTable(r, d, cpu);
    KorSetFetchPointer(d.BankPB | offset, cpu);
}

} // namespace cpu65816
