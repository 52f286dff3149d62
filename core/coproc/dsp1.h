// The DSP-1 maths coprocessor's data and status ports.
#pragma once
#include <cstdint>

void KorDsp1SetByte(uint8_t value, uint16_t address);
uint8_t KorDsp1GetByte(uint16_t address);
void KorDsp1Reset();
