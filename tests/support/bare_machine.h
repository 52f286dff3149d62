// A LoROM machine (512 KB of ROM) at power-on with no program running, for tests that drive the CPU
// registers, DMA and the scan-line events themselves.
#pragma once
#include <cstring>

#include "core/cartridge/game_fixes.h"
#include "core/cartridge/layouts.h"
#include "core/emulation.h"
#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"

// After the core is up: no platform hooks or game fixes, the CPU record cleared (fast ROM at 8
// cycles, the first h-blank as the next event), the picture chip at power-on, the DMA channels
// cleared, nothing drawn.
inline void PrepareBareLoRomMachine()
{
    KorResetPlatformHooks();
    GameFixes = GameFixesRecord{};
    MemoryMap.RomSize = 0x80000;
    KorBuildLayout(MemoryLayout::LoRom, {});
    std::memset(&CPU, 0, sizeof CPU);
    CPU.FastRomCost = 8;
    CPU.NextEventKind = EVENT_HBLANK_START;
    CPU.NextEventCycle = KorHdmaEventCycle();
    KorPowerUpPpu();
    KorClearDmaChannels();
    Render.DrawThisFrame = 0; // nothing is drawn while the tests move time forward
    Render.LinesDone = Render.LineReached = 0;
}
