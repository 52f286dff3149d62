#include "core/cpu/idle_loop.h"

#include "core/sound/apu.h"

void KorSkipToNextEvent(CpuDispatchRecord& dispatch, CpuState& cpu)
{
    // Never backwards: an instruction may already have run past the event position.
    if (cpu.CycleCount < cpu.NextEventCycle) cpu.CycleCount = cpu.NextEventCycle;
    if (!SpcCore.SpcRunning) return;
    dispatch.CpuRunning = 0;
    SpcRunUntil = cpu.NextEventCycle - 1;
    do {
        KorSpcStep();
    } while (SpcCore.SpcRunning && APU.ApuClock < cpu.NextEventCycle);
    dispatch.CpuRunning = 1;
}

void KorIdleLoopBranchTaken(CpuDispatchRecord& dispatch, CpuState& cpu)
{
    if (cpu.IdleLoopCounter == 0 && !(cpu.PendingFlags & (PENDING_NMI | PENDING_IRQ))) {
        cpu.IdleLoopAddress = nullptr;
        KorSkipToNextEvent(dispatch, cpu);
        return;
    }
    // Scan-line events count the counter up, each pass round the loop counts it down: a loop is
    // skipped once it came round twice with no event between. 0 wraps to all ones, which the next
    // pass turns into 1.
    if (cpu.IdleLoopCounter >= 2)
        cpu.IdleLoopCounter = 1;
    else
        cpu.IdleLoopCounter--;
}
