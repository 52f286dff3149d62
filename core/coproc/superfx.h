// The SuperFX's entry points used by memory set-up, reset and the main loop.
#pragma once
#include <cstdint>

// Hands the core its register area, RAM and ROM.
void KorGsuAttachMemory(uint8_t* registers, uint8_t* ram, int ramBanks, uint8_t* rom);
void KorResetSuperFX();
// The SuperFX's share of one scan line.
void KorSuperFxLineSlice();
