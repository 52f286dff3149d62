// The SA-1 CPU: the main CPU's instruction handlers instantiated on the SA-1's state type, so they
// reach the SA-1's bus and interrupt logic. Differences from the main CPU: its own clock (taken
// branches and absolute jumps cost one clock more), BRK and
// COP take their vectors through the SA-1's bus, NMI and IRQ theirs from $2205 and $2207, WAI waits
// for an SA-1 interrupt, and taken branches and absolute jumps watch the per-game wait loop. While
// the timer's interrupt can arrive, neither WAI nor the wait loop stops the SA-1: its step is what
// notices the timer.
#include "core/coproc/sa1_cpu.h"

#include "core/cpu/opcode_map.h"
#include "core/settings.h"

namespace cpu65816 {

// WAI: nothing to wait for while a source is active; otherwise repeat the WAI until an interrupt,
// and with idle-loop skipping stop running the SA-1 until one arrives.
template <> void Wai<Sa1CpuState>(Regs&, Dispatch&, CpuState& base)
{
    if (SA1.Sa1IrqSources || SA1.NmiPending) return;
    SA1.Sa1Waiting = 1;
    base.PC = base.OpcodeStartPC;
    if (EmuSettings.IdleLoopSkip && !SA1.TimerArmed) SA1.Executing = 0;
}

} // namespace cpu65816

constinit const OpcodeTableArray Sa1OpcodeTables[4] = {
    cpu65816::OpcodeMap<true, true, Sa1CpuState>::Build(),   // M=1 X=1, and emulation mode
    cpu65816::OpcodeMap<true, false, Sa1CpuState>::Build(),  // M=1 X=0
    cpu65816::OpcodeMap<false, false, Sa1CpuState>::Build(), // M=0 X=0
    cpu65816::OpcodeMap<false, true, Sa1CpuState>::Build(),  // M=0 X=1
};

uint16_t InterruptVector(cpu65816::InterruptKind kind, bool emulation, Sa1CpuState&)
{
    return KorSA1ReadWord(emulation ? cpu65816::EmulationVector[kind] : cpu65816::NativeVector[kind]);
}

void KorSA1JumpTaken(Sa1CpuState& cpu)
{
    cpu.CycleCount += cpu65816::INTERNAL_CYCLES; // the SA-1 refetches after a jump: one clock more
    if (!EmuSettings.IdleLoopSkip || !SA1.WaitLoopPC || cpu.PC != SA1.WaitLoopPC) return;
    if (!SA1.Sa1WaitLoopSeen)
        SA1.Sa1WaitLoopSeen = 1;
    else if (!SA1.TimerArmed)
        SA1.Executing = 0;
}

void KorSA1SelectOpcodeTable()
{
    // The main CPU's selection applies the E, M and X rules; the same table index is taken here.
    KorSelectOpcodeTable(SA1.Registers, SA1.Dispatch);
    const auto index = (SA1.Dispatch.OpcodeTable - OpcodeTables[0].data()) / 256;
    SA1.Dispatch.OpcodeTable = Sa1OpcodeTables[index].data();
}

namespace {
// Interrupt entry through the vector word at `vectorAddress` of the register shadow.
void EnterInterruptThrough(uint16_t vectorAddress)
{
    cpu65816::EnterInterruptAt(SA1.Registers, SA1.Dispatch, SA1.Cpu, KorPcOffset(SA1.Cpu), [=](bool) {
        const uint8_t* shadow = MemoryMap.RegisterShadow;
        return static_cast<uint16_t>(shadow[vectorAddress] | (shadow[vectorAddress + 1] << 8));
    });
}

void LeaveWai(Sa1CpuState& cpu)
{
    if (!SA1.Sa1Waiting) return;
    SA1.Sa1Waiting = 0;
    cpu.PC++; // past the WAI
}

bool TimerDue()
{
    const int32_t linesPast = static_cast<int32_t>(CpuDispatch.LinesRun - SA1.TimerDueLine);
    return linesPast > 0 || (linesPast == 0 && CPU.CycleCount >= SA1.TimerDueCycle);
}
} // namespace

void KorSA1EnterIrq() { EnterInterruptThrough(0x2207); }
void KorSA1EnterNmi() { EnterInterruptThrough(0x2205); }

void KorSA1TakeInterrupts()
{
    Sa1CpuState& cpu = SA1.Cpu;
    if (SA1.TimerArmed && TimerDue()) KorSA1TimerCatchUp();
    if (SA1.NmiPending) {
        SA1.NmiPending = 0;
        LeaveWai(cpu);
        KorSA1EnterNmi();
    }
    if (SA1.Flags & SA1_IRQ_PENDING) {
        if (SA1.Sa1IrqSources) {
            LeaveWai(cpu);
            if (!(SA1.Registers.P & STATUS_IRQ_DISABLE)) KorSA1EnterIrq();
        } else {
            SA1.Flags &= ~SA1_IRQ_PENDING;
        }
    }
}

void KorSA1RunInstruction()
{
    Sa1CpuState& cpu = SA1.Cpu;
    if (reinterpret_cast<uintptr_t>(cpu.PC) - SA1.FetchLow >= SA1.FetchBytes)
        KorSA1SetPCBase(SA1.Dispatch.BankPB | KorPcOffset(cpu));
    cpu.OpcodeStartPC = cpu.PC;
    cpu.CycleCount += cpu.FetchCost;
    const uint8_t opcode = *cpu.PC++;
    SA1.Dispatch.OpcodeTable[opcode](SA1.Registers, SA1.Dispatch, cpu);
}

void KorSA1Step()
{
    if (!SA1.Dispatch.OpcodeTable) return; // never released from reset
    KorSA1TakeInterrupts();
    if (SA1.Sa1Waiting) return; // WAI would only repeat itself
    for (int i = 0; i < 3 && SA1.Executing; i++)
        KorSA1RunInstruction();
}
