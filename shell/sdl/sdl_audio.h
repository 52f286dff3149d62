// The block-queue sound device over an SDL audio device.
#pragma once
#include <cstdint>
#include <cstdio>

// Sets WaveDevice to the SDL device.
void UseSdlWaveDevice();
// Play has stopped feeding the device (paused, idle, a dialog): the queue may drain without that
// counting as an underrun, until the next block is written.
void QuietSdlAudio();
// Times the device ran out of sound during play.
uint32_t SdlAudioUnderruns();
// "audio: N underruns; queued ahead A ms on average, M ms at most" (--verbose, at exit).
void PrintSdlAudioReport(FILE* out);
