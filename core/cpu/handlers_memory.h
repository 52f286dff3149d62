// Handlers built from an addressing mode and an operation: reads into a register, stores,
// read-modify-write on memory and on the accumulator, increments of the index registers.
// `Wide` is the width of the register the instruction works on (M for A, X for X and Y).
#pragma once
#include <concepts>

#include "core/cpu/alu.h"

namespace cpu65816 {

template <class Op>
concept TakesImmediateThroughBus = Op::ImmediateThroughBus;

// `Cpu` is the state type the handler runs on: CpuState for the main CPU, a derived type for a
// second CPU with a bus of its own.
template <class Mode, class Op, bool Wide, class Cpu = CpuState>
void ReadOp(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    uint32_t value;
    if constexpr (Mode::IsImmediate) {
        if constexpr (TakesImmediateThroughBus<Op>)
            value = FetchImmediateThroughBus<Wide>(d, cpu);
        else
            value = FetchImmediate<Wide>(cpu);
    } else {
        value = ReadData<Wide, Mode::Wrap>(Mode::Address(r, d, cpu), cpu);
    }
    Op::template Apply<Wide>(r, d, value);
}

template <class Mode, class Op, bool Wide, class Cpu = CpuState>
void WriteOp(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint32_t address = Mode::Address(r, d, cpu);
    WriteData<Wide, Mode::Wrap>(Op::Value(r), address, cpu);
}

template <class Mode, class Op, bool Wide, class Cpu = CpuState>
void ModifyOp(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint32_t address = Mode::Address(r, d, cpu);
    const uint32_t value = ReadData<Wide, Mode::Wrap>(address, cpu);
    IdleCycles(cpu);
    WriteData<Wide, Mode::Wrap>(Op::template Apply<Wide>(r, d, cpu, value), address, cpu);
}

// ASL A, INC A and the like.
template <class Op, bool Wide> void ModifyAccumulator(Regs& r, Dispatch& d, CpuState& cpu)
{
    IdleCycles(cpu);
    SetRegister<Wide>(r.A, Op::template Apply<Wide>(r, d, cpu, r.A & WidthMask<Wide>));
}

// INX, INY, DEX, DEY.
template <uint16_t CpuRegsRecord::*Reg, class Op, bool Wide>
void ModifyIndex(Regs& r, Dispatch& d, CpuState& cpu)
{
    IdleCycles(cpu);
    r.*Reg = static_cast<uint16_t>(Op::template Apply<Wide>(r, d, cpu, r.*Reg));
}

} // namespace cpu65816
