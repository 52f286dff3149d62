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
