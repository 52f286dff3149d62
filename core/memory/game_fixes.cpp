// Placeholder per-game adjustments: only the values every cartridge gets are set here; the
// adjustments for particular games are not written yet.
#include "core/memory/game_fixes.h"

#include <cstring>

#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

GameFixesRecord GameFixes;

void KorClearGameFixes()
{
    std::memset(&GameFixes, 0, sizeof GameFixes);
    GameFixes.SramFillValue = 0x60;
}

void KorApplyGameFixes()
{
    EmuSettingsRecord& s = EmuSettings;
    s.SRtc = (MemoryMap.ChipTypeByte >> 4) == 5;
    s.OffsetPerTileBias = 0;
    CPU.NmiDelay = 4;
    s.SuperFxSpeedFix = 0;
    s.Mode7WrapFix = 0;
    s.Mode2WithoutOffsets = 0;
    s.ApuRamFillByte = 0xFF;
    KorApplyCyclesPercent();
}
