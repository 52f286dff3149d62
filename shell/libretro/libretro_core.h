// The libretro core's own state shared by its pieces: the front end's callbacks, the sound it owes
// the front end for the frame being run, and the options it offers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/cheat_codes.h"
#include "shell/libretro/libretro_api.h"

struct FrontEndCallbacks {
    retro_environment_t Environment;
    retro_video_refresh_t Video;
    retro_audio_sample_t AudioSample;
    retro_audio_sample_batch_t AudioBatch;
    retro_input_poll_t InputPoll;
    retro_input_state_t InputState;
    retro_log_printf_t Log;
};
extern FrontEndCallbacks FrontEnd;

// The mixer's output rate: the DSP's own 32 kHz.
constexpr int LIBRETRO_SAMPLE_RATE = 32000;
// The console's frame rate from its master clock and the cycles of a frame.
double ConsoleFramesPerSecond(bool pal);

// Sound: the session's paced sound (shell/session.h), kept for the frame and handed over at its end.
struct FrameSoundRecord {
    std::vector<int16_t> Samples; // interleaved left/right
    size_t Count;                 // stereo samples mixed in the frame being run
};
extern FrameSoundRecord FrameSound;
// Opens the sound output for the loaded cartridge's region and hooks the line-end pump.
void StartLibretroSound();
// Gives the frame's samples to the front end and starts the next frame's.
void DeliverFrameSound();

// Core options: offered once (SET_VARIABLES) and read at load and whenever the front end says they
// changed.
void OfferOptions();
void ApplyOptions();
extern uint32_t FrameSkipOption;

// State for the front end (save states, rewind, run-ahead, netplay): fixed-size images.
size_t StateImageBytes();
bool WriteStateImage(uint8_t* data, size_t size);
bool ReadStateImage(const uint8_t* data, size_t size);
// Measures the image of the loaded game; its size stays fixed until the next load.
void FixStateImageSize();

// Cheat codes (decoded by shell/cheat_codes.h); several joined by "+".
void ClearLibretroCheats();
void AddLibretroCheats(const char* code);

// The clock image the front end keeps beside the battery RAM (RETRO_MEMORY_RTC): the S-RTC's, or
// the RTC-4513's on the SPC7110 game; nullptr and 0 bytes without a clock.
uint8_t* ClockImage();
size_t ClockImageBytes();
void ClockBeforeFrame();
void ClockAfterFrame();
