// Pushes and pulls. S is a 16-bit pointer into bank 0 in both modes: emulation mode does not keep
// it in page 1 while pushing or pulling (only TCS, TXS and XCE force its high byte to 1).
#pragma once
#include "core/cpu/operands.h"

namespace cpu65816 {

template <uint16_t CpuRegsRecord::*Reg, bool Wide> void PushRegister(Regs& r, Dispatch&, CpuState& cpu)
{
    cpu.CycleCount += INTERNAL_CYCLES;
    PushData<Wide>(r, cpu, r.*Reg);
}

template <uint16_t CpuRegsRecord::*Reg, bool Wide> void PullRegister(Regs& r, Dispatch& d, CpuState& cpu)
{
    cpu.CycleCount += 2 * INTERNAL_CYCLES;
    const uint32_t value = PullData<Wide>(r, cpu);
    SetRegister<Wide>(r.*Reg, value);
    SetZN<Wide>(d, value);
}

inline void Php(Regs& r, Dispatch& d, CpuState& cpu)
{
    cpu.CycleCount += INTERNAL_CYCLES;
    KorPackStatus(r, d);
    PushByte(r, cpu, r.P & 0xFF);
}

inline void Plp(Regs& r, Dispatch& d, CpuState& cpu)
{
    cpu.CycleCount += 2 * INTERNAL_CYCLES;
    r.P = static_cast<uint16_t>((r.P & 0xFF00) | PullByte(r, cpu));
    KorUnpackStatus(r, d);
    KorSelectOpcodeTable(r, d);
}

inline void Phb(Regs& r, Dispatch&, CpuState& cpu)
{
    cpu.CycleCount += INTERNAL_CYCLES;
    PushByte(r, cpu, r.DB);
}

inline void Phk(Regs& r, Dispatch&, CpuState& cpu)
{
    cpu.CycleCount += INTERNAL_CYCLES;
    PushByte(r, cpu, r.PB);
}

inline void Plb(Regs& r, Dispatch& d, CpuState& cpu)
{
    cpu.CycleCount += 2 * INTERNAL_CYCLES;
    r.DB = PullByte(r, cpu);
    d.BankDB = r.DB << 16;
    SetZN<false>(d, r.DB);
}

inline void Pea(Regs& r, Dispatch&, CpuState& cpu) { PushWord(r, cpu, FetchWord(cpu)); }

inline void Pei(Regs& r, Dispatch&, CpuState& cpu)
{
    const uint32_t pointer = (r.D + FetchByte(cpu)) & 0xFFFF;
    PushWord(r, cpu, KorReadWord(pointer, cpu));
}

inline void Per(Regs& r, Dispatch&, CpuState& cpu)
{
    const uint16_t displacement = FetchWord(cpu);
    cpu.CycleCount += INTERNAL_CYCLES;
    PushWord(r, cpu, KorPcOffset(cpu) + displacement);
}

} // namespace cpu65816
