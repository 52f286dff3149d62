// The bus-cycle SPC700's I/O page $00F0-$00FF, its timers and the TEST register.
//
// Hardware facts: see smp_bus.h. $F1 starts a timer that was stopped with its stage count and
// counter at 0, clears the port latches $F4/$F5 (bit 4) and $F6/$F7 (bit 5) and maps the boot ROM
// (bit 7). TEST bit 1 clear drops the SPC700's writes to RAM (the registers still take theirs).
#include <climits>
#include <cstring>

#include "core/sound/dsp.h"
#include "core/sound/smp_cycles.h"
#include "core/sound/spc700.h"

SmpBusState SmpBus;
bool SpcBusCycles = true;
SmpCycleTrace SmpTrace;
uint32_t SmpSideEffects;
int32_t SpcRunUntil = INT32_MIN;

namespace {

constexpr int32_t WAIT_CLOCKS[4] = {0, 1, 3, 7};

bool TimersRun() { return (SmpBus.Test & 0x09) == 0x08; }

// The DSP clocks the timers at T1 and T17 of its 32-clock sample, which starts at reset: a stage of
// `clocks` has its edges at clocks 1, 1 + clocks, ... Stage edges in (from, to]:
int64_t StageEdges(int64_t from, int64_t to, int32_t clocks)
{
    return (to + clocks - 1) / clocks - (from + clocks - 1) / clocks;
}

void WriteControl(uint8_t value)
{
    for (int timer = 0; timer < 3; timer++) {
        const int32_t enable = (value >> timer) & 1;
        // A 0 stops the timer, clears its counter and reloads its divider (fullsnes); a 1 starts a
        // stopped one from there and leaves a running one counting.
        if (!enable || !APU.TimerOn[timer]) {
            APU.TimerCount[timer] = 0;
            SpcRam[0xFD + timer] = 0;
        }
        APU.TimerOn[timer] = enable;
    }
    if (value & 0x10) SpcRam[0xF4] = SpcRam[0xF5] = 0;
    if (value & 0x20) SpcRam[0xF6] = SpcRam[0xF7] = 0;
    KorSpcMapBootRom(value & 0x80);
    SpcRam[0xF1] = value;
}

void WriteTest(uint8_t value)
{
    SmpBus.Test = value;
    SmpBus.RamWaits = WAIT_CLOCKS[(value >> 4) & 3];
    SmpBus.IoWaits = WAIT_CLOCKS[(value >> 6) & 3];
    SmpBus.RamWritesOff = !(value & 0x02);
    KorSmpCheckSlowCycles(); // the cycles after this write take the new wait states
}

} // namespace

void KorSmpSyncTimers()
{
    const int64_t now = SmpBus.Cycle;
    const int64_t from = SmpBus.TimerCycle;
    if (now <= from) return;
    SmpBus.TimerCycle = now;
    if (!TimersRun()) return;
    for (int timer = 0; timer < 3; timer++) {
        if (!APU.TimerOn[timer]) continue;
        const int32_t clocks = timer == 2 ? SMP_STAGE_64KHZ_CLOCKS : SMP_STAGE_8KHZ_CLOCKS;
        const int64_t edges = StageEdges(from, now, clocks);
        if (!edges) continue;
        const int32_t period = APU.TimerPeriod[timer];
        const int64_t count = APU.TimerCount[timer] + edges;
        SpcRam[0xFD + timer] = uint8_t((SpcRam[0xFD + timer] + count / period) & 15);
        APU.TimerCount[timer] = int32_t(count % period);
    }
}

int64_t KorSmpNextTick()
{
    KorSmpSyncTimers();
    int64_t next = INT64_MAX;
    if (!TimersRun()) return next;
    for (int timer = 0; timer < 3; timer++) {
        if (SpcRam[0xFD + timer]) return SmpBus.Cycle; // a counter stepped since its last read
        if (!APU.TimerOn[timer]) continue;
        const int32_t clocks = timer == 2 ? SMP_STAGE_64KHZ_CLOCKS : SMP_STAGE_8KHZ_CLOCKS;
        const int64_t edges = APU.TimerPeriod[timer] - APU.TimerCount[timer];
        const int64_t at = ((SmpBus.Cycle + clocks - 1) / clocks + edges) * clocks - (clocks - 1);
        if (at < next) next = at;
    }
    return next;
}

uint8_t KorSmpReadIo(uint32_t address)
{
    switch (address) {
    case 0xF0:
    case 0xF1:
    case 0xFA:
    case 0xFB:
    case 0xFC: return 0;
    case 0xF3: SmpSideEffects++; return KorDspRead();
    case 0xFD:
    case 0xFE:
    case 0xFF: {
        KorSmpSyncTimers();
        const uint8_t count = SpcRam[address];
        SpcRam[address] = 0;
        SmpSideEffects += count;
        return count;
    }
    default: return SpcRam[address];
    }
}

void KorSmpWriteIo(uint32_t address, uint8_t value)
{
    switch (address) {
    case 0xF0:
        KorSmpSyncTimers();
        WriteTest(value);
        break;
    case 0xF1:
        KorSmpSyncTimers();
        WriteControl(value);
        break;
    case 0xF2: SpcRam[0xF2] = value; break;
    case 0xF3: KorDspWrite(value); break;
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7: APU.PortsToCpu[address - 0xF4] = value; break;
    case 0xF8:
    case 0xF9:
        if (!SmpBus.RamWritesOff) SpcRam[address] = value;
        break;
    case 0xFA:
    case 0xFB:
    case 0xFC:
        KorSmpSyncTimers();
        APU.TimerPeriod[address - 0xFA] = value ? value : 256;
        break;
    default: break; // the counters are read-only
    }
}

void KorSmpWriteRam(uint32_t address, uint8_t value)
{
    if (SmpBus.RamWritesOff) return;
    if (address >= SPC_BOOT_ROM_FIRST) {
        KorSpcWriteHigh(address, value);
        return;
    }
    SpcRam[address] = value;
}

void KorSmpReset()
{
    SmpBus = SmpBusState{};
    KorSmpForgetLoopPass();
    WriteTest(SMP_TEST_AT_RESET);
    for (int timer = 0; timer < 3; timer++) {
        APU.TimerOn[timer] = 1; // so the write below stops them
        APU.TimerPeriod[timer] = 256;
    }
    WriteControl(SMP_CONTROL_AT_RESET);
    for (int timer = 0; timer < 3; timer++)
        SpcRam[0xFD + timer] = 0;
}

void KorSmpAfterLoad()
{
    if (SmpBus.Cycle < 0) SmpBus.Cycle = 0;
    if (SmpBus.TimerCycle < 0 || SmpBus.TimerCycle > SmpBus.Cycle) SmpBus.TimerCycle = SmpBus.Cycle;
    WriteTest(uint8_t(SmpBus.Test));
    SmpBus.Halted = SmpBus.Halted != 0;
    KorSmpForgetLoopPass();
}
