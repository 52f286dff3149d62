// The cartridge chips' registers inside the MAP_PPU blocks: the MSU-1 ($2000-$2007), the SA-1 ($2200-$23FF,
// and $2191-$21FF on its read side), the S-RTC ($2800/$2801) and the SuperFX ($3000-$32FF).
#pragma once
#include <cstdint>

// A read of $2000-$20FF or $2191-$3FFF that a cartridge chip answers: its byte, or -1 when no chip claims it.
int KorReadChipPort(uint16_t address);
// A write of $2000-$20FF or $2200-$3FFF offered to the cartridge chips; true when a chip took it whole, false
// when the byte also lands in the register shadow.
bool KorWriteChipPort(uint8_t value, uint16_t address);
