// Interrupt entry of the main CPU. On SA-1 cartridges the SA-1 may replace the NMI and IRQ vectors.
#include "core/cpu/interrupts.h"

#include "core/coproc/sa1.h"
#include "core/settings.h"

namespace cpu65816 {

uint16_t InterruptVector(InterruptKind kind, bool emulation, CpuState& cpu)
{
    if (EmuSettings.Sa1) {
        const int32_t replaced = KorSA1MainCpuVector(kind);
        if (replaced >= 0) return static_cast<uint16_t>(replaced);
    }
    return KorReadWord(emulation ? EmulationVector[kind] : NativeVector[kind], cpu);
}

} // namespace cpu65816

void KorNmi()
{
    cpu65816::EnterInterrupt(CpuRegs, CpuDispatch, CPU, cpu65816::INTERRUPT_NMI, KorPcOffset(CPU));
}

void KorIrq()
{
    cpu65816::EnterInterrupt(CpuRegs, CpuDispatch, CPU, cpu65816::INTERRUPT_IRQ, KorPcOffset(CPU));
}
