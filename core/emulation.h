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
// One pass of the frame loop (one instruction with its interrupt, sound and event work); at the end
// of the frame it leaves the frame as KorEmulateFrame does and returns false.
bool KorRunMainLoopPass();
// One scan-line event of the kind in CPU.NextEventKind, then the next one is scheduled.
void KorRunScanLineEvent();
