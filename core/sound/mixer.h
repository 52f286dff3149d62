// The sound mixer: turns the eight voices into blocks of PCM samples for the platform's audio
// output, with the echo unit (delay ring, 8-tap FIR, feedback) and the master and echo volumes.
#pragma once
#include <cstdint>

struct MixerStateRecord {
    int32_t VoiceMask;    // voices allowed to sound
    int32_t PlaybackRate; // output samples per second per channel; 0 until the device is opened
    uint32_t NoiseReg;    // noise shift register shared by the noise voices
    int32_t Muted;        // output is silence and the voices stand still
    int32_t StereoOut;    // requests are interleaved left/right
    int32_t Bits16;       // 16-bit signed samples, else 8-bit unsigned
};

extern MixerStateRecord MixerState;

// The largest request mixed in one pass; longer requests are mixed in passes of this size.
constexpr int MIX_MAX_VALUES = 16384;
// The longest echo (240 ms) at 48000 Hz in stereo needs 23040 values.
constexpr int ECHO_RING_ENTRIES = 24000;

extern int32_t MixAccum[MIX_MAX_VALUES + 1];
extern int32_t EchoAccum[MIX_MAX_VALUES + 1];
extern int32_t EchoDiscard[MIX_MAX_VALUES + 1];
extern int32_t ModWave[MIX_MAX_VALUES];
extern int32_t EchoRing[ECHO_RING_ENTRIES];
extern int32_t FirTaps[8];     // COEF registers as signed values; tap 0 = COEF of $0F
extern int32_t FirHistory[16]; // last echo values read from the ring
extern uint32_t FirIndex;      // write index of FirHistory; never reset

// Fills `values` sample values (both channels counted in stereo) at buffer + offset: 8-bit unsigned
// bytes or 16-bit signed little-endian samples (at buffer + offset / 2 x 2), by MixerState.Bits16.
void KorFillSoundBuffer(uint8_t* buffer, int values, int offset);
// The voices' part of a pass of `values` values (both channels counted in stereo): every sounding
// voice added into MixAccum, and into EchoAccum when it feeds the echo.
void KorMixVoicesMono(int values);
void KorMixVoicesStereo(int values);
// The echo unit's part of a pass, after the voices: reads, filters and feeds back the ring; returns
// the filtered echo of every value, or null when the echo unit is off.
const int32_t* KorRunEchoMono(int values);
const int32_t* KorRunEchoStereo(int values);
// Resets the mixer, takes the output format and opens the sound output through
// Platform.AudioOpen (quality AND 7 = 0: no output). 1 on success; `bufferBytes` is ignored.
int KorSoundInit(int quality, int stereo, int bufferBytes = 0);
// Returns the previous flag.
int KorSetMute(int muted);

// Echo and volume setters used by the DSP register writes and after a load.
void KorApplyMasterVolume(int left, int right);
void KorApplyEchoVolume(int left, int right);
void KorApplyEchoEnable(int voiceMask);
void KorApplyEchoDelay(int delay);
void KorApplyEchoWrite(int on);
void KorSetFirTap(int tap, int value);
