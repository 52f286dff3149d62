// The SuperFX's entry points used by memory set-up, reset and the main loop.
#pragma once
#include <cstdint>

// Hands the core its register area, RAM and ROM.
void KorGsuAttachMemory(uint8_t* registers, uint8_t* ram, int ramBanks, uint8_t* rom);
void KorResetSuperFX();
// The cartridge's ROM size in 32 KB banks, told at every cartridge set-up.
void KorGsuSetRomBanks(int romBanks);
// The SuperFX's share of one scan line.
void KorSuperFxLineSlice();
// The register window $3000-$32FF as the main CPU's bus reaches it.
void KorSuperFxWriteRegister(uint8_t value, uint16_t address);
uint8_t KorSuperFxReadRegister(uint16_t address);
// Runs the GSU when the window's Go flag is set and it may reach ROM and RAM: to STOP, or for one
// slice's worth of instructions with the speed fix on. Raises the GSU IRQ when it stopped.
void KorRunGsu();
// Instructions the GSU has executed since the core started (for measurements).
uint64_t KorGsuInstructionCount();
