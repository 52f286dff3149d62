// Shared by the bus-cycle SPC700's instruction and I/O files.
#pragma once
#include <cstdint>

uint8_t KorSmpReadIo(uint32_t address);
void KorSmpWriteIo(uint32_t address, uint8_t value);
// A write outside $F0-$FF that the fast path does not take: the boot ROM's range or RAM writes
// disabled by TEST.
void KorSmpWriteRam(uint32_t address, uint8_t value);
// The first clock at which a running timer's counter steps (after bringing them up to date); now
// when a counter holds a count not read yet.
int64_t KorSmpNextTick();
// Forgets the last polling-loop pass (a reset or a load starts a new run): the first pass after it
// is never passed over on the strength of one from before.
void KorSmpForgetLoopPass();

// Every cycle takes the slow path: wait states in TEST or a cycle trace. Worked out at the start of
// each instruction and when TEST is written (KorSmpCheckSlowCycles, smp_cycles.h).
extern bool SmpSlowCycles;

// A polling loop is parked (smp_poll_loop.cpp): the next step counts its passes on instead of
// running them, and returns true; false when the SPC700 must run an instruction.
extern bool SmpLoopParked;
bool KorSmpCountParkedPasses();
// After an instruction that branched back: compares the pass that ended with the last one and may
// park the loop.
void KorSmpTakeLoopPass();
