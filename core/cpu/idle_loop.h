// Idle-loop skipping: a taken branch back onto an instruction that read unchanged RAM is a program
// polling for an interrupt or a register, so the CPU passes over the whole passes of the loop that
// end by the next scan-line event and lets the sound CPU run in their place. WAI jumps to the event.
#pragma once
#include "core/cpu/cpu.h"

// A taken conditional branch or BRA landed on IdleLoopAddress (with IdleLoopSkip on).
void KorIdleLoopBranchTaken(CpuDispatchRecord& dispatch, CpuState& cpu);
// Moves CycleCount to the next event and runs the sound CPU up to it (at least one instruction).
void KorSkipToNextEvent(CpuDispatchRecord& dispatch, CpuState& cpu);
