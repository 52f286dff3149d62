// Pushes and pulls. S is a 16-bit pointer into bank 0; in emulation mode the 6502's own pushes and
// pulls wrap within page 1, and the 65c816's additions use the 16-bit S and put it back into page 1
// when they end. `Emu` is set for the table emulation mode runs on.
#pragma once
#include "core/cpu/operands.h"

namespace cpu65816 {

template <uint16_t CpuRegsRecord::*Reg, bool Wide, bool Emu, class Cpu = CpuState>
void PushRegister(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu);
    PushData<Wide, Emu>(r, cpu, r.*Reg);
}

template <uint16_t CpuRegsRecord::*Reg, bool Wide, bool Emu, class Cpu = CpuState>
void PullRegister(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu, 2);
    const uint32_t value = PullData<Wide, Emu>(r, cpu);
    SetRegister<Wide>(r.*Reg, value);
    SetZN<Wide>(d, value);
}

template <bool Emu, class Cpu = CpuState> void Php(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu);
    KorPackStatus(r, d);
    PushByte<Emu>(r, cpu, r.P & 0xFF);
}

template <bool Emu, class Cpu = CpuState> void Plp(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu, 2);
    r.P = static_cast<uint16_t>((r.P & 0xFF00) | PullByte<Emu>(r, cpu));
    KorUnpackStatus(r, d);
    SelectTable(r, d, cpu);
}

// S starts in page 1 in emulation mode, so a byte push lands there either way.
template <bool Emu, class Cpu = CpuState> void Phb(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu);
    PushByte<Emu>(r, cpu, r.DB);
}

template <bool Emu, class Cpu = CpuState> void Phk(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu);
    PushByte<Emu>(r, cpu, r.PB);
}

// PLB reads with the 16-bit S (from $0200 when S = $01FF in emulation mode).
template <bool Emu, class Cpu = CpuState> void Plb(Regs& r, Dispatch& d, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    IdleCycles(cpu, 2);
    r.DB = PullByte(r, cpu);
    KeepStackInPage1<Emu>(r);
    d.BankDB = r.DB << 16;
    SetZN<false>(d, r.DB);
}

template <bool Emu, class Cpu = CpuState> void Pea(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    PushWord(r, cpu, FetchWord(cpu));
    KeepStackInPage1<Emu>(r);
}

template <bool Emu, class Cpu = CpuState> void Pei(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint32_t pointer = (r.D + FetchByte(cpu)) & 0xFFFF;
    PushWord(r, cpu, ReadBank0Word(pointer, cpu));
    KeepStackInPage1<Emu>(r);
}

template <bool Emu, class Cpu = CpuState> void Per(Regs& r, Dispatch&, CpuState& base)
{
    Cpu& cpu = static_cast<Cpu&>(base);
    const uint16_t displacement = FetchWord(cpu);
    IdleCycles(cpu);
    PushWord(r, cpu, KorPcOffset(cpu) + displacement);
    KeepStackInPage1<Emu>(r);
}

} // namespace cpu65816
