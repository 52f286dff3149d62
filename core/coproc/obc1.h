// The OBC1 sprite-table helper (chipset $25): 8 KB of battery RAM at $6000-$7FFF of banks
// $00-$3F/$80-$BF with its ports at $7FF0-$7FF7.
#pragma once
#include <cstdint>

// Points $6000-$7FFF of the system banks at battery RAM for reading and at the chip for writing.
void KorObc1Map();
// A byte at $6000-$7FFF (low 16 bits of the address).
uint8_t KorObc1Read(uint16_t address);
// Returns true (the write always lands in battery RAM).
bool KorObc1Write(uint8_t value, uint16_t address);
// The port bytes $7FF0-$7FF4 brought up to date with the table they show (after a load).
void KorObc1RefreshPorts();
