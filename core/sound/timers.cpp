// The SPC700's three timers, advanced once per scan line.
//
// Hardware facts: timers 0 and 1 count an 8 kHz clock, timer 2 a 64 kHz clock; each counts up to
// its period (1-256) and then steps its 4-bit counter at $FD-$FF.
// Simplifications: timers 0 and 1 take one tick on every odd line and timer 2 four ticks on every
// line (about 7,860 and 62,900 ticks per second at 60 frames of 262 lines); a tick wakes a sleeping
// SPC700.
#include <climits>

#include "core/sound/smp_bus.h"
#include "core/sound/spc700.h"

static void CounterStep(int timer)
{
    SpcRam[0xFD + timer] = (SpcRam[0xFD + timer] + 1) & 15;
    SpcCore.WakeCount++;
    SpcCore.SpcRunning = 1;
}

void KorApuLineEnd(int32_t lineCycles, uint32_t newScanLine)
{
    if (SpcCore.SpcRunning)
        APU.ApuClock -= lineCycles;
    else
        APU.ApuClock = 0;
    // The last catch-up's target moves with the clock: a parked polling loop settles up to it.
    if (SpcRunUntil > INT32_MIN + lineCycles) SpcRunUntil -= lineCycles;
    if (SpcFlatRam || SpcBusCycles) return; // the bus-cycle SPC700 clocks its own timers

    if (APU.TimerOn[2]) {
        APU.TimerCount[2] += 4;
        while (APU.TimerCount[2] >= APU.TimerPeriod[2]) {
            APU.TimerCount[2] -= APU.TimerPeriod[2];
            CounterStep(2);
        }
    }
    if (newScanLine & 1) {
        for (int timer = 0; timer < 2; timer++) {
            if (!APU.TimerOn[timer]) continue;
            if (++APU.TimerCount[timer] >= APU.TimerPeriod[timer]) {
                APU.TimerCount[timer] = 0;
                CounterStep(timer);
            }
        }
    }
}
