#include "core/machine.h"

#include "core/settings.h"

CpuState CPU;

uint32_t KorLastScanLine() { return EmuSettings.Pal ? 312 : 262; }
