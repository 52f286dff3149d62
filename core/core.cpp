#include "core/core.h"

#include "core/coproc/sdd1.h"
#include "core/coproc/superfx.h"
#include "core/memory/memory_map.h"
#include "core/picture/renderer.h"
#include "core/picture/tile_cache.h"
#include "core/sound/apu.h"

namespace {
// The memory map's buffers with what hangs on them: the tile caches, the SuperFX's view of the
// register shadow, battery RAM and ROM, and no S-DD1 window yet.
int AllocMachineMemory()
{
    if (!KorAllocMemory()) return 0;
    if (!KorAllocTileCaches()) {
        KorFreeMemory();
        return 0;
    }
    KorGsuAttachMemory(MemoryMap.RegisterShadow + 0x3000, MemoryMap.BatteryRam, 1, MemoryMap.RomImage);
    KorSdd1ClearPointers();
    return 1;
}

void FreeMachineMemory()
{
    KorFreeTileCaches();
    KorFreeMemory();
    KorSdd1ClearPointers();
}
} // namespace

int KorStartCore()
{
    if (!AllocMachineMemory()) return 0;
    if (!KorSpcAlloc()) {
        FreeMachineMemory();
        return 0;
    }
    if (!KorInitGraphics()) {
        KorSpcFree();
        FreeMachineMemory();
        return 0;
    }
    return 1;
}

void KorStopCore()
{
    KorSpcFree();
    FreeMachineMemory();
}
