// Cheat codes as players type them: Game Genie "DD62-6DAD" (the address scrambled, the digits in the
// device's own letters), Pro Action Replay "7E0010FF" (address and value in hex) and the raw form
// "7E0010:FF". Spaces are ignored, letters in either case.
#pragma once
#include <cstdint>

bool DecodeCheatCode(const char* code, uint32_t& address, uint8_t& value);
