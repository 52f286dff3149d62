// The interrupt sequence shared by NMI, IRQ, BRK and COP, and RTI.
#pragma once
#include "core/cpu/cpu.h"

namespace cpu65816 {

void Brk(CpuRegsRecord& r, CpuDispatchRecord& d, CpuState& cpu);
void Cop(CpuRegsRecord& r, CpuDispatchRecord& d, CpuState& cpu);
void Rti(CpuRegsRecord& r, CpuDispatchRecord& d, CpuState& cpu);

} // namespace cpu65816
