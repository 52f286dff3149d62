// Pushes and pulls. S is a 16-bit pointer into bank 0 in both modes: emulation mode does not keep
// it in page 1 while pushing or pulling (only TCS, TXS and XCE force its high byte to 1).
#pragma once
#include "core/cpu/operands.h"

namespace cpu65816 {

template <uint16_t CpuRegsRecord::*Reg, bool Wide, class Cpu = CpuState>
void PushRegister(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    cpu.CycleCount += INTERNAL_CYCLES;
    PushData<Wide>(r, cpu, r.*Reg);
}

template <uint16_t CpuRegsRecord::*Reg, bool Wide, class Cpu = CpuState>
void PullRegister(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    cpu.CycleCount += 2 * INTERNAL_CYCLES;
    const uint32_t value = PullData<Wide>(r, cpu);
    SetRegister<Wide>(r.*Reg, value);
    SetZN<Wide>(d, value);
}

template <class Cpu = CpuState> void Php(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    cpu.CycleCount += INTERNAL_CYCLES;
    KorPackStatus(r, d);
    PushByte(r, cpu, r.P & 0xFF);
}

template <class Cpu = CpuState> void Plp(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    cpu.CycleCount += 2 * INTERNAL_CYCLES;
    r.P = static_cast<uint16_t>((r.P & 0xFF00) | PullByte(r, cpu));
    KorUnpackStatus(r, d);
    SelectTable(r, d, cpu);
}

template <class Cpu = CpuState> void Phb(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    cpu.CycleCount += INTERNAL_CYCLES;
    PushByte(r, cpu, r.DB);
}

template <class Cpu = CpuState> void Phk(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    cpu.CycleCount += INTERNAL_CYCLES;
    PushByte(r, cpu, r.PB);
}

template <class Cpu = CpuState> void Plb(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    cpu.CycleCount += 2 * INTERNAL_CYCLES;
    r.DB = PullByte(r, cpu);
    d.BankDB = r.DB << 16;
    SetZN<false>(d, r.DB);
}

template <class Cpu = CpuState> void Pea(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    PushWord(r, cpu, FetchWord(cpu));
}

template <class Cpu = CpuState> void Pei(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint32_t pointer = (r.D + FetchByte(cpu)) & 0xFFFF;
    PushWord(r, cpu, KorReadWord(pointer, cpu));
}

template <class Cpu = CpuState> void Per(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint16_t displacement = FetchWord(cpu);
    cpu.CycleCount += INTERNAL_CYCLES;
    PushWord(r, cpu, KorPcOffset(cpu) + displacement);
}

} // namespace cpu65816
