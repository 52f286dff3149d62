// CPU-side I/O registers: controllers ($4016/$4017), interrupts, timers, arithmetic and status
// ($4200-$421F), DMA channel registers ($4300-$437F).
#pragma once
#include <cstdint>

uint8_t KorReadCpuReg(uint16_t address);
void KorWriteCpuReg(uint8_t value, uint16_t address);
// Once per frame at line VisibleLines + 3: read the controllers.
void KorLatchPads();
