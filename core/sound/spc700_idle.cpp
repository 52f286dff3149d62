// Idle-loop detection of the SPC700: a program that only polls a port or a timer counter is put to
// sleep until the 65c816 touches a port or a timer ticks.
//
// A polling branch that lands on one of the last two polling instructions counts as one idle pass;
// any activity (port access, timer tick, INC/DEC) since the last pass grants up to two more passes.
#include "core/cpu/cpu.h"
#include "core/machine.h"
#include "core/sound/spc700.h"

void KorSpcIdleCheck()
{
    if (SpcCore.WakeCount) {
        SpcCore.WakeCount = SpcCore.WakeCount >= 2 ? 1 : 0;
        return;
    }
    if (CpuDispatch.CpuRunning) {
        SpcCore.SpcRunning = 0;
        return;
    }
    // Run ahead from the 65c816's own idle skip: this ends that catch-up.
    CPU.CycleCount = CPU.NextEventCycle;
    APU.ApuClock = CPU.NextEventCycle;
}
