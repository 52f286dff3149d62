// CPU-side I/O registers: controllers ($4016/$4017), interrupts, timers, arithmetic and status
// ($4200-$421F), DMA channel registers ($4300-$437F) and the S-DD1 windows ($4804-$4807).
#pragma once
#include <cstdint>

// A byte access to $4000-$5FFF of a MAP_CPU block; the bus has already charged 6 master cycles.
uint8_t KorReadCpuReg(uint16_t address);
void KorWriteCpuReg(uint8_t value, uint16_t address);

// Once per frame at line VisibleLines + 3: read the controllers.
void KorLatchPads();
// Steps ControllerMode to the next device the cartridge allows (called by the PPU reset).
void KorAdvanceControllerMode();
// Recomputes HTimerCycle from IrqColumn and reschedules the pending event of the line.
void KorPlaceHTimer();
// True when the H-timer's IRQ flag (HTIME 337-339) rises early in the line after the compare.
bool KorHTimerOnNextLine();
// Power-on state of the timer and controller fields kept in the PPU record and the renderer state.
void KorResetCpuSideIo();
