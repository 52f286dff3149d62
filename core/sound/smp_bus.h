// The SPC700 at the level of its bus cycles: every instruction makes its reads, writes and internal
// cycles in the chip's order, one SPC700 clock (1.024 MHz) each, so a read of a timer counter or a
// port and a write of $F0-$FF lands on its own cycle.
//
// Hardware facts: the timers count edges of two stages shared with the sound DSP, 8 kHz (every 128
// SPC700 clocks) for timers 0 and 1 and 64 kHz (every 16) for timer 2; each timer counts stage edges
// up to its divider (1-256) and then steps its 4-bit counter, which a read returns and clears.
// TEST ($F0): bit 0 halts the timers, bit 3 must be set for them to run, bit 1 enables RAM writes,
// bits 4-5 and 6-7 add 0/1/4/9 wait cycles to RAM and to I/O or ROM accesses. Reads of $F0, $F1 and
// $FA-$FC return 0.
// Simplification: the timers are brought up to date lazily, when the SPC700 touches $F0-$FF.
// Time: SmpBus.Cycle only moves forwards, in smp::CommitClocks (smp_cycles.h): before each I/O
// access, at the end of each instruction and for the counted-on passes of a parked polling loop.
// Whatever the SPC700 clocks (the sound DSP, every 32 clocks) hooks in there.
#pragma once
#include <cstdint>

#include "core/sound/apu.h"

// Freeze-file block "SMP".
struct SmpBusState {
    int64_t Cycle;        // SPC700 clocks since power-on
    int64_t TimerCycle;   // the clock the timers were last brought up to
    int32_t Test;         // last value written to $F0
    int32_t RamWaits;     // extra clocks per RAM access (from TEST bits 4-5)
    int32_t IoWaits;      // extra clocks per I/O or ROM access (TEST bits 6-7)
    int32_t Halted;       // SLEEP or STOP ran
    int32_t RamWritesOff; // TEST bit 1 clear
};

extern SmpBusState SmpBus;

// When set (the desktop default), KorSpcStep runs the bus-cycle SPC700; else the instruction-level
// one with its idle-loop sleeping (the handheld path).
extern bool SpcBusCycles;

constexpr int32_t SMP_STAGE_8KHZ_CLOCKS = 128;
constexpr int32_t SMP_STAGE_64KHZ_CLOCKS = 16;
constexpr uint8_t SMP_TEST_AT_RESET = 0x0A;
constexpr uint8_t SMP_CONTROL_AT_RESET = 0xB0;

// One bus-cycle instruction.
void KorSmpStep();
// Power-on and reset values of the bus-cycle state.
void KorSmpReset();
// Brings the timers up to the current clock.
void KorSmpSyncTimers();
// After a load: checks the loaded values.
void KorSmpAfterLoad();
// Runs a parked polling loop's pass in flight up to the last catch-up's target, as running every
// pass would have left it: before the 65c816 changes a port and at the frame end.
void KorSmpSettle();

// Counts what makes a polling loop's next pass differ from the last: writes, DSP reads and timer
// counters read as non-zero.
extern uint32_t SmpSideEffects;

// Instruction tests: every cycle is reported here while set (address, value, 'r'/'w'/'i').
using SmpCycleTrace = void (*)(uint32_t address, uint8_t value, char kind);
extern SmpCycleTrace SmpTrace;
