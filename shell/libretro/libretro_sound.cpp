// Sound for the front end: the mixer runs at 32 kHz and owes, at every line end, exactly the samples
// that line's share of emulated time holds, so a frame hands over 32000 / fps stereo samples on
// average (532 or 533 for NTSC) and the sound follows the picture without drift.
#include <bit>

#include "core/console_timing.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/mixer.h"
#include "shell/libretro/libretro_core.h"

static_assert(std::endian::native == std::endian::little,
              "the mixer's 16-bit samples are little-endian bytes");

SoundPaceRecord SoundPace;

namespace {

// From the console's timing record: twice the master clock over the cycles of two frames (the NTSC
// short line falls on every other one), and the lines of one frame.
struct ConsoleClock {
    uint64_t MasterNumerator, MasterDenominator, FrameCycles, Lines;
};
constexpr ConsoleClock NTSC_CLOCK = {2 * NTSC_TIMING.MasterClockNumerator, NTSC_TIMING.MasterClockDenominator,
                                     NTSC_TIMING.MasterCyclesPerTwoFrames,
                                     static_cast<uint64_t>(NTSC_TIMING.LinesPerFrame)};
constexpr ConsoleClock PAL_CLOCK = {2 * PAL_TIMING.MasterClockNumerator, PAL_TIMING.MasterClockDenominator,
                                    PAL_TIMING.MasterCyclesPerTwoFrames,
                                    static_cast<uint64_t>(PAL_TIMING.LinesPerFrame)};

int OpenAt32000(int, int)
{
    MixerState.PlaybackRate = LIBRETRO_SAMPLE_RATE;
    MixerState.Muted = 0;
    return 1;
}

// The mixer is pulled in pieces of this many stereo samples (2 ms) and at the frame's end: the same
// sound as pulling it at every line, at a fraction of the calls.
constexpr size_t MIX_PIECE_SAMPLES = 64;

void MixOwedSamples()
{
    SoundPaceRecord& pace = SoundPace;
    if (pace.Owed == 0) return;
    const size_t values = (pace.FrameCount + pace.Owed) * 2;
    if (pace.FrameSamples.size() < values) pace.FrameSamples.resize(values * 2);
    KorFillSoundBuffer(reinterpret_cast<uint8_t*>(pace.FrameSamples.data() + pace.FrameCount * 2),
                       static_cast<int>(pace.Owed * 2), 0);
    pace.FrameCount += pace.Owed;
    pace.Owed = 0;
}

void PumpLine()
{
    SoundPaceRecord& pace = SoundPace;
    pace.Remainder += pace.Numerator;
    const uint64_t due = pace.Remainder / pace.Denominator;
    pace.Remainder -= due * pace.Denominator;
    pace.Owed += due;
    if (pace.Owed >= MIX_PIECE_SAMPLES) MixOwedSamples();
}

} // namespace

double ConsoleFramesPerSecond(bool pal)
{
    const ConsoleClock& clock = pal ? PAL_CLOCK : NTSC_CLOCK;
    return static_cast<double>(clock.MasterNumerator) /
           static_cast<double>(clock.MasterDenominator * clock.FrameCycles);
}

void StartLibretroSound()
{
    SoundPaceRecord& pace = SoundPace;
    // Samples per line = 32000 x cycles per frame / (master clock x lines per frame), kept exact as
    // a fraction of integers.
    const ConsoleClock& clock = EmuSettings.Pal ? PAL_CLOCK : NTSC_CLOCK;
    pace.Numerator = LIBRETRO_SAMPLE_RATE * clock.FrameCycles * clock.MasterDenominator;
    pace.Denominator = clock.MasterNumerator * clock.Lines;
    pace.Remainder = 0;
    pace.Owed = 0;
    pace.FrameCount = 0;
    EmuSettings.SixteenBitSound = 1;
    Platform.AudioOpen = OpenAt32000;
    Platform.AudioPump = PumpLine;
    KorSoundInit(5, 1); // index 5 of the rate table: 32000 Hz, stereo
    KorSetMute(0);
}

void DeliverFrameSound()
{
    MixOwedSamples();
    SoundPaceRecord& pace = SoundPace;
    if (FrontEnd.AudioBatch && pace.FrameCount) {
        // The front end may take fewer samples than offered; it is offered the rest.
        size_t given = 0;
        while (given < pace.FrameCount) {
            const size_t taken =
                FrontEnd.AudioBatch(pace.FrameSamples.data() + given * 2, pace.FrameCount - given);
            if (taken == 0) break;
            given += taken;
        }
    }
    pace.FrameCount = 0;
}
