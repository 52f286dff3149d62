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
