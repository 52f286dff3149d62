// Interrupt entry: native mode pushes PB, the return PC and P (S drops by 4), emulation mode the PC
// and P only (S drops by 3); then D is cleared, I set, PB = 0 and the vector of bank 0 is taken.
// Emulation mode pushes P with bits 4 and 5 set, so hardware and software interrupts look alike.
// On SA-1 cartridges the SA-1 may replace the NMI and IRQ vectors ($2209 bits 5 and 6).
#include "core/cpu/interrupts.h"

#include "core/cpu/operands.h"
#include "core/settings.h"

namespace cpu65816 {

namespace {

enum InterruptKind { INTERRUPT_COP, INTERRUPT_BRK, INTERRUPT_NMI, INTERRUPT_IRQ };

constexpr uint16_t NativeVector[] = {0xFFE4, 0xFFE6, 0xFFEA, 0xFFEE};
constexpr uint16_t EmulationVector[] = {0xFFF4, 0xFFFE, 0xFFFA, 0xFFFE};

uint16_t ShadowWord(uint32_t address)
{
    return static_cast<uint16_t>(MemoryMap.RegisterShadow[address] |
                                 (MemoryMap.RegisterShadow[address + 1] << 8));
}

uint16_t VectorOf(InterruptKind kind, bool emulation, CpuState& cpu)
{
    if (EmuSettings.Sa1) {
        const uint8_t redirect = MemoryMap.RegisterShadow[0x2209];
        if (kind == INTERRUPT_NMI && (redirect & 0x20)) return ShadowWord(0x220C);
        if (kind == INTERRUPT_IRQ && (redirect & 0x40)) return ShadowWord(0x220E);
    }
    return KorReadWord(emulation ? EmulationVector[kind] : NativeVector[kind], cpu);
}

void EnterInterrupt(Regs& r, Dispatch& d, CpuState& cpu, InterruptKind kind, uint16_t returnPc)
{
    const bool emulation = r.P & STATUS_EMULATION;
    if (!emulation) PushByte(r, cpu, r.PB);
    PushWord(r, cpu, returnPc);
    KorPackStatus(r, d);
    PushByte(r, cpu, r.P & 0xFF);
    r.P = static_cast<uint16_t>((r.P & ~STATUS_DECIMAL) | STATUS_IRQ_DISABLE);
    r.PB = 0;
    d.BankPB = 0;
    KorSetFetchPointer(VectorOf(kind, emulation, cpu), cpu);
    cpu.CycleCount += emulation ? INTERNAL_CYCLES : 2 * INTERNAL_CYCLES;
}

} // namespace

// BRK and COP return past their signature byte.
void Brk(Regs& r, Dispatch& d, CpuState& cpu)
{
    EnterInterrupt(r, d, cpu, INTERRUPT_BRK, static_cast<uint16_t>(KorPcOffset(cpu) + 1));
    cpu.BrkSeen = 1;
}

void Cop(Regs& r, Dispatch& d, CpuState& cpu)
{
    EnterInterrupt(r, d, cpu, INTERRUPT_COP, static_cast<uint16_t>(KorPcOffset(cpu) + 1));
}

void Rti(Regs& r, Dispatch& d, CpuState& cpu)
{
    cpu.CycleCount += 2 * INTERNAL_CYCLES;
    r.P = static_cast<uint16_t>((r.P & 0xFF00) | PullByte(r, cpu));
    KorUnpackStatus(r, d);
    const uint16_t offset = PullWord(r, cpu);
    if (!(r.P & STATUS_EMULATION)) {
        r.PB = PullByte(r, cpu);
        d.BankPB = r.PB << 16;
    }
    KorSelectOpcodeTable(r, d);
    KorSetFetchPointer(d.BankPB | offset, cpu);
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
