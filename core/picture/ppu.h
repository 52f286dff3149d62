// The CPU's view of the picture processor: $2100-$21FF and the ranges routed through it.
#pragma once
#include <cstdint>

#include "core/picture/ppu_state.h"

// A byte access to $2000-$3FFF of a MAP_PPU block (CPU and DMA alike).
uint8_t KorReadPpu(uint16_t address);
void KorWritePpu(uint8_t value, uint16_t address);
// A general DMA's bytes to the B bus: bytes[i] goes to $2100 + ((bAddress + offsets[i & 3]) & $FF),
// with the effects of writing them one at a time through KorWritePpu.
void KorWritePpuRun(const uint8_t* bytes, uint32_t count, uint8_t bAddress, const uint8_t offsets[4]);
// Power-on and reset state of the picture registers, the renderer's dirty state and the shadow.
void KorPowerUpPpu();
// Points LevelRow at the MasterLevel row and recomputes every palette entry's output colours.
void KorRebuildColours();
// Points LevelRow and the output colours at the MasterLevel row, which the palette writes keep current.
void KorUseLevelColours();

// The data ports, reached only through KorWritePpu and KorWritePpuRun.
void KorWriteVramLow(uint8_t value);
void KorWriteVramHigh(uint8_t value);
void KorWriteCgram(uint8_t value);
void KorWriteOam(uint8_t value);

// Master brightness: Level[b][c] is colour component c (0-31) at brightness b (0-15), rounded.
struct BrightnessRows {
    uint8_t Level[16][32];
};
extern const BrightnessRows BrightnessTable;
