// Running the machine: one frame per call, the scan-line events, the CPU's IRQ lines and resets.
#pragma once
#include <cstdint>

// Runs until the frame wraps (the first instruction boundary after the last line of the frame).
void KorEmulateFrame();
// Whole-machine reset; also the last step of loading a cartridge.
void KorReset();
void KorResetCPU();
// Chooses the next scan-line event (H-blank start, H-timer or line end) after the current one.
void KorScheduleNextEvent();
// The master cycle of the line's HDMA event (dot 278 of a full-speed line).
int32_t KorHdmaEventCycle();
// Chooses the pending event again after the H-timer moved or a saved position was loaded: the first
// fixed event at or after NextEventCycle, or the H-timer if it comes before it and is not passed.
void KorRecheckPendingEvent();
// IRQ sources (IRQ_SOURCE_* of core/machine.h): raising wakes a WAI and starts the IRQ countdown.
void KorRaiseIrq(uint32_t sources);
void KorLowerIrq(uint32_t sources);
// The H/V timer's IRQ: its $4211 flag rose at `flagCycle` of the current line; the CPU's input
// follows IRQ_SEEN_DELAY_CYCLES later.
void KorRaiseTimerIrq(uint32_t sources, int32_t flagCycle);
// NMI pending, reaching the CPU's input at `seenCycle` of the current line.
void KorRaiseNmiAt(int32_t seenCycle);
// The timer IRQ acknowledged ($4211 read, both timers disabled) by the current bus cycle.
void KorAcknowledgeTimerIrq();
// Runs the scan-line events that lie before `cycle` (a register access in the middle of an
// instruction that depends on the time: counters, status flags, interrupt enables).
void KorRunEventsBefore(int32_t cycle);
// One pass of the frame loop (one instruction with its interrupt, sound and event work); at the end
// of the frame it leaves the frame as KorEmulateFrame does and returns false.
bool KorRunMainLoopPass();
// One scan-line event of the kind in CPU.NextEventKind, then the next one is scheduled.
void KorRunScanLineEvent();
