#include "core/core.h"

#include "core/memory/memory_map.h"
#include "core/picture/renderer.h"
#include "core/sound/apu.h"

int KorStartCore()
{
    if (!KorAllocMemory()) return 0;
    if (!KorSpcAlloc()) {
        KorFreeMemory();
        return 0;
    }
    if (!KorInitGraphics()) {
        KorSpcFree();
        KorFreeMemory();
        return 0;
    }
    return 1;
}

void KorStopCore()
{
    KorSpcFree();
    KorFreeMemory();
}
