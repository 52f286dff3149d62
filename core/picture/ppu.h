// The CPU's view of the picture processor: $2100-$21FF and the ranges routed through it.
#pragma once
#include <cstdint>

#include "core/picture/ppu_state.h"

uint8_t KorReadPpu(uint16_t address);
void KorWritePpu(uint8_t value, uint16_t address);
void KorPowerUpPpu();
