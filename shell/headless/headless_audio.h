// The headless platform's sound output: there is no device, so the mixed sound is pulled at the pace
// of emulated time, 16-bit stereo, in the audio pump's 1024-byte blocks, and kept for a WAV file when
// one is asked for. WAV files are mixed at the sound chip's own 32000 Hz.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int HEADLESS_SOUND_RATE = 32000;

// Opens the sound output the way play starts with "Sound Emulation" on (the core bound to ShellCore,
// the session's paced sound at `rate`, stereo, un-muted); `wavPath` empty: the sound is mixed and
// dropped.
void StartHeadlessAudio(const std::string& wavPath, uint32_t rate = HEADLESS_SOUND_RATE);
// Writes the WAV file when one was asked for; false (with a message on `err`) when it cannot be.
bool FinishHeadlessAudio(FILE* err);
// The interleaved left/right samples mixed since StartHeadlessAudio.
const std::vector<int16_t>& HeadlessSamples();
// A 16-bit stereo PCM WAV image of `samples` at `rate`.
std::vector<uint8_t> BuildWav(const std::vector<int16_t>& samples, uint32_t rate);
