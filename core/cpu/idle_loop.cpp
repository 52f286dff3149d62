#include "core/cpu/idle_loop.h"

#include "core/settings.h"
#include "core/sound/apu.h"

namespace {

// Moves the clock to `target` (never backwards) and runs the sound CPU up to it.
void SkipTo(int32_t target, CpuDispatchRecord& dispatch, CpuState& cpu)
{
    if (cpu.CycleCount < target) cpu.CycleCount = target;
    if (!SpcCore.SpcRunning) return;
    dispatch.CpuRunning = 0;
    SpcRunUntil = target - 1;
    do {
        KorSpcStep();
    } while (SpcCore.SpcRunning && APU.ApuClock < target);
    dispatch.CpuRunning = 1;
}

} // namespace

void KorSkipToNextEvent(CpuDispatchRecord& dispatch, CpuState& cpu)
{
    // Never backwards: an instruction may already have run past the event position.
    SkipTo(cpu.NextEventCycle, dispatch, cpu);
}

void KorIdleLoopBranchTaken(CpuDispatchRecord& dispatch, CpuState& cpu)
{
    // The loop's length in master cycles: the time since the last pass landed here.
    const int32_t passCycles = cpu.CycleCount - cpu.IdleLoopPassCycle;
    cpu.IdleLoopPassCycle = cpu.CycleCount;
    if (cpu.IdleLoopCounter == 0 && !(cpu.PendingFlags & (PENDING_NMI | PENDING_IRQ))) {
        cpu.IdleLoopAddress = nullptr;
        // Only whole passes that end by the next event are passed over: the loop stands where it
        // would have stood, and the pass that reaches the event runs for real, so the event and
        // any interrupt it raises land on the same cycle as without the skip.
        // The H-blank flag of $4212 rises between events: a loop polling it must see it rise.
        int32_t limit = cpu.NextEventCycle;
        if (cpu.PC == cpu.StatusPollAddress && cpu.CycleCount < EmuSettings.HBlankCycle &&
            EmuSettings.HBlankCycle < limit)
            limit = EmuSettings.HBlankCycle;
        if (passCycles > 0) {
            const int32_t passes = (limit - cpu.CycleCount) / passCycles;
            if (passes > 0) SkipTo(cpu.CycleCount + passes * passCycles, dispatch, cpu);
        }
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
