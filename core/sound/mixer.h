// The sound mixer: turns the eight voices into blocks of PCM samples for the platform's audio
// output, with the echo unit (delay ring, 8-tap FIR, feedback) and the master and echo volumes.
#pragma once
#include <cstdint>

// The largest request mixed in one pass; longer requests are mixed in passes of this size.
constexpr int MIX_MAX_VALUES = 16384;
// The longest echo (240 ms) at 48000 Hz in stereo needs 23040 values.
constexpr int ECHO_RING_ENTRIES = 24000;

// The mixer's settings, its scratch rows for one pass and the echo unit's delay line and filter.
// The start values are set by member initialisers, so the rows stay out of the program file.
struct MixerStateRecord {
    int32_t VoiceMask = 255;  // voices allowed to sound
    int32_t PlaybackRate = 0; // output samples per second per channel; 0 until the device is opened
    uint32_t NoiseReg = 1;    // noise shift register shared by the noise voices
    int32_t Muted = 1;        // output is silence and the voices stand still
    int32_t StereoOut = 0;    // requests are interleaved left/right
    int32_t Bits16 = 0;       // 16-bit signed samples, else 8-bit unsigned
    // Scratch for one pass. One spare entry each: a stereo request of an odd number of values
    // mixes a whole last frame.
    int32_t MixAccum[MIX_MAX_VALUES + 1];    // the voices outside the echo
    int32_t EchoAccum[MIX_MAX_VALUES + 1];   // the voices feeding the echo
    int32_t EchoDiscard[MIX_MAX_VALUES + 1]; // EchoTarget of the voices outside the echo; unused
    int32_t ModWave[MIX_MAX_VALUES];         // pitch-modulation source, per frame
    // The echo unit.
    int32_t EchoRing[ECHO_RING_ENTRIES];
    int32_t FirTaps[8] = {127}; // COEF registers as signed values; tap 0 = COEF of $0F
    int32_t FirHistory[16];     // last echo values read from the ring
    uint32_t FirIndex = 0;      // write index of FirHistory; never reset
};

extern MixerStateRecord MixerState;

// Fills `values` sample values (both channels counted in stereo) at buffer + offset: 8-bit unsigned
// bytes or 16-bit signed little-endian samples (at buffer + offset / 2 x 2), by MixerState.Bits16.
void KorFillSoundBuffer(uint8_t* buffer, int values, int offset);
// The voices' part of a pass of `values` values (both channels counted in stereo): every sounding
// voice added into EchoAccum when it feeds the echo, else into MixAccum.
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
