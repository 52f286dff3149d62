/*
 * Holds the CPU record and derives the frame's last line from console timing.
 */
#include "core/machine.h"

#include "core/console_timing.h"
#include "core/settings.h"

CpuState CPU;

uint32_t KorLastScanLine()
{
    // The PAL setting picks the timing; lines count from 0, hence minus one.
    return static_cast<uint32_t>(KorConsoleTiming(EmuSettings.Pal != 0).LinesPerFrame - 1);
}
