// Values read from a freeze file that later index memory, bound a loop or pick a table entry are
// brought back into the ranges the registers themselves produce. A file this system wrote passes
// through unchanged.
#pragma once

// CPU record and registers: flags to 0/1, event kind, scan line, cycle positions and costs.
void KorCheckLoadedCpu();
// PpuState: addresses, table selectors, sprite fields, mosaic size, visible lines, timers.
void KorCheckLoadedPpu();
// The DMA channels' flags.
void KorCheckLoadedDma();
// Makes the event loaded with the CPU record the next one again: KorScheduleNextEvent picks the event
// after the current one, so the current one is stepped back first and the H-timer is checked
// against the loaded timer settings.
void KorRescheduleLoadedEvent();
// After a loaded PPU record: colours, sprite list and direct colour rebuilt, no DMA in flight.
void KorRefreshLoadedPicture();
// After everything is loaded: dispatch tables, the loaded event made the next one again, and HDMA
// set up again for a position taken at the frame wrap (the reset cleared the $420C set-up).
void KorResumeLoadedTiming();
