// The settings record shared by the shell and the core. The shell fills the user's values, cartridge
// set-up and the per-game adjustments publish what the cartridge holds. Every field is a 32-bit
// integer unless it is a byte; flags are 0 or 1.
#pragma once
#include <cstdint>

struct EmuSettingsRecord {
    int32_t SoundEmulation;
    int32_t IdleLoopSkip;
    int32_t CyclesPerLine;
    int32_t HBlankCycle;
    int32_t CyclesPercent;
    int32_t AssumePal, AssumeNtsc;
    int32_t Pal;
    int32_t FrameMicrosPal;
    int32_t FrameMicrosNtsc;
    int32_t FrameMicros;
    int32_t AssumeLoRom, AssumeHiRom, AssumeHeader, AssumeNoHeader, AssumeInterleaved, AssumeInterleaveGd24,
        AssumeNotInterleaved;
    int32_t AssumeSuperFx, AssumeNoSuperFx, AssumeDsp1, AssumeNoDsp1, AssumeSa1, AssumeNoSa1, AssumeC4,
        AssumeNoC4, AssumeSdd1, AssumeNoSdd1;
    int32_t MultiTapRequest, MouseRequest, SuperScopeRequest;
    int32_t SRtc;
    int32_t ControllerOption;
    int32_t IdleLoopSkipDefault;
    int32_t MultiTapActive, SuperScopeActive, MouseActive;
    int32_t SuperFx, Dsp1, Sa1, C4, Sdd1;
    int32_t SoundQuality;
    int32_t Stereo;
    int32_t ReverseStereo;
    int32_t SixteenBitSound;
    int32_t SoundEnvelopeHeightReading;
    int32_t DisableSoundEcho;
    int32_t DspSilent;
    int32_t SoundSync;
    int32_t InterpolatedSound;
    int32_t ApuRunsAtReset;
    uint8_t AltSampleDecode;
    int32_t FixFrequency;
    int32_t Transparency;
    int32_t Display2xMode, DisplayScanline;
    int32_t DisplayFrameRate;
    int32_t BatteryRamSaveDelay;
    int32_t CheatsEnabled;
    int32_t OffsetPerTileBias;
    int32_t SuperFxSpeedFix;
    int32_t Mode7WrapFix;
    int32_t Mode2WithoutOffsets;
    uint8_t ApuRamFillByte;
    // Cartridge chips found by set-up: the SPC7110, and the RTC-4513 beside it on one cartridge.
    int32_t Spc7110, Rtc4513;
};

extern EmuSettingsRecord EmuSettings;

// Clears the record and fills the start-up defaults; the three arguments are the shell's start-up
// choices (sound emulation, 16-bit sound, colour math).
void KorInitSettings(int soundEmulation, int sixteenBitSound, int transparency);

// CyclesPerLine from CyclesPercent, then HBlankCycle from CyclesPerLine.
void KorApplyCyclesPercent();
// HBlankCycle after any change of CyclesPerLine.
void KorRecomputeHBlank();
