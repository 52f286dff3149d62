// The C4's register window at $6000-$7FFF.
#pragma once
#include <cstdint>

uint8_t KorC4Read(uint16_t address);
void KorC4Write(uint8_t value, uint16_t address);
