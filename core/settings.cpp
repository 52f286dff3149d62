#include "core/settings.h"

#include <cstring>

EmuSettingsRecord EmuSettings;

void KorRecomputeHBlank() { EmuSettings.HBlankCycle = EmuSettings.CyclesPerLine * 256 / 342; }

void KorApplyCyclesPercent()
{
    EmuSettings.CyclesPerLine = 1368 * EmuSettings.CyclesPercent / 100;
    KorRecomputeHBlank();
}

void KorInitSettings(int soundEmulation, int sixteenBitSound, int transparency)
{
    std::memset(&EmuSettings, 0, sizeof EmuSettings);
    EmuSettingsRecord& s = EmuSettings;
    s.SoundEmulation = soundEmulation;
    s.IdleLoopSkip = 1;
    s.CyclesPercent = 100;
    KorApplyCyclesPercent();
    s.FrameMicrosPal = 20000;
    s.FrameMicrosNtsc = 16667;
    s.FrameMicros = 16667;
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
