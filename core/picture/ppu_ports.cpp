// Placeholder ports until the picture processor's registers are built: reads give the register
// shadow, writes store it, as at power-on.
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"

#include <cstring>

PpuState PPU;
RenderState Render;

uint8_t KorReadPpu(uint16_t address) { return MemoryMap.RegisterShadow[address & 0x7FFF]; }

void KorWritePpu(uint8_t value, uint16_t address) { MemoryMap.RegisterShadow[address & 0x7FFF] = value; }

void KorPowerUpPpu()
{
    std::memset(&PPU, 0, sizeof PPU);
    PPU.VisibleLines = 224;
    PPU.SpriteLast = 127;
    PPU.VramStep = 1;
}
