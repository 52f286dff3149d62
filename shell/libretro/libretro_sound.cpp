// Sound for the front end: the session's paced sound at the DSP's own 32 kHz, mixed in short pieces
// as the lines run and handed over at the end of the frame.
#include <algorithm>

#include "core/console_timing.h"
#include "shell/libretro/libretro_core.h"
#include "shell/session.h"

FrameSoundRecord FrameSound;

namespace {

// The mixer is pulled once this many stereo samples (2 ms) are owed and at the frame's end: the same
// sound as pulling it at every line, at a fraction of the calls.
constexpr uint32_t MIX_PIECE_SAMPLES = 64;

void KeepFrameSamples(const int16_t* interleaved, size_t stereoSamples)
{
    FrameSoundRecord& sound = FrameSound;
    const size_t values = (sound.Count + stereoSamples) * 2;
    if (sound.Samples.size() < values) sound.Samples.resize(values * 2);
    std::copy(interleaved, interleaved + stereoSamples * 2, sound.Samples.begin() + sound.Count * 2);
    sound.Count += stereoSamples;
}

} // namespace

double ConsoleFramesPerSecond(bool pal) { return KorConsoleFramesPerSecond(pal); }

void StartLibretroSound()
{
    FrameSound.Count = 0;
    StartPacedSound(LIBRETRO_SAMPLE_RATE, MIX_PIECE_SAMPLES, false, KeepFrameSamples);
}

void DeliverFrameSound()
{
    MixOwedSound();
    FrameSoundRecord& sound = FrameSound;
    if (FrontEnd.AudioBatch && sound.Count) {
        // The front end may take fewer samples than offered; it is offered the rest.
        size_t given = 0;
        while (given < sound.Count) {
            const size_t taken = FrontEnd.AudioBatch(sound.Samples.data() + given * 2, sound.Count - given);
            if (taken == 0) break;
            given += taken;
        }
    }
    sound.Count = 0;
}
