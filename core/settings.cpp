/*
 * Holds the shared settings record and fills its start-up defaults. Line timing comes from the
 * speed percentage: CyclesPercent sets CyclesPerLine, which sets HBlankCycle, so each change needs
 * the matching recompute.
 */
#include "core/settings.h"

#include <cstring>

#include "core/console_timing.h"

EmuSettingsRecord EmuSettings;

// The H-blank flag rises at dot 274 of a full-speed line; a slowed or hastened line moves it in
// proportion.
void KorRecomputeHBlank()
{
    // The product is taken in 64 bits before dividing so it cannot overflow; at CyclesPercent 100
    // the result is exactly HBLANK_START_CYCLE.
    EmuSettings.HBlankCycle = static_cast<int32_t>(static_cast<int64_t>(EmuSettings.CyclesPerLine) *
                                                   HBLANK_START_CYCLE / MASTER_CYCLES_PER_LINE);
}

void KorApplyCyclesPercent()
{
    EmuSettings.CyclesPerLine = MASTER_CYCLES_PER_LINE * EmuSettings.CyclesPercent / 100;
    KorRecomputeHBlank();
}

void KorInitSettings(int soundEmulation, int sixteenBitSound, int transparency)
{
    // Zeroed first, so every field not set below starts at 0.
    std::memset(&EmuSettings, 0, sizeof EmuSettings);
    EmuSettingsRecord& s = EmuSettings;
    s.SoundEmulation = soundEmulation;
    s.IdleLoopSkip = 1;
    s.CyclesPercent = 100;
    KorApplyCyclesPercent();
    // Adding 0.5 before truncating rounds to the nearest microsecond.
    s.FrameMicrosPal = static_cast<int32_t>(1e6 / KorConsoleFramesPerSecond(true) + 0.5);
    s.FrameMicrosNtsc = static_cast<int32_t>(1e6 / KorConsoleFramesPerSecond(false) + 0.5);
    s.FrameMicros = s.FrameMicrosNtsc;
    s.IdleLoopSkipDefault = 1;
    s.SoundQuality = 1;
    s.SixteenBitSound = sixteenBitSound;
    s.DisableSoundEcho = 1;
    s.DspSilent = 1 - soundEmulation;
    s.SoundSync = soundEmulation;
    s.ApuRunsAtReset = soundEmulation;
    s.Transparency = transparency;
    s.ApuRamFillByte = 0xFF;
}
