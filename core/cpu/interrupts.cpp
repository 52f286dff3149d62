// Interrupt entry of the main CPU. On SA-1 cartridges the SA-1 may replace the NMI and IRQ vectors
// ($2209 bits 5 and 6).
#include "core/cpu/interrupts.h"

#include "core/settings.h"

namespace cpu65816 {

namespace {

uint16_t ShadowWord(uint32_t address)
{
    return static_cast<uint16_t>(MemoryMap.RegisterShadow[address] |
                                 (MemoryMap.RegisterShadow[address + 1] << 8));
}

} // namespace

uint16_t InterruptVector(InterruptKind kind, bool emulation, CpuState& cpu)
{
    if (EmuSettings.Sa1) {
        const uint8_t redirect = MemoryMap.RegisterShadow[0x2209];
        if (kind == INTERRUPT_NMI && (redirect & 0x20)) return ShadowWord(0x220C);
        if (kind == INTERRUPT_IRQ && (redirect & 0x40)) return ShadowWord(0x220E);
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
