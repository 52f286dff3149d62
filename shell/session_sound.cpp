// Sound paced by emulated time for the front ends without a device (headless, libretro): at every
// line end the mixer owes exactly the samples that line's share of emulated time holds, so a frame
// hands over rate / fps stereo samples on average (532 or 533 at 32000 Hz for NTSC) and the sound
// follows the picture without drift.
#include <bit>
#include <vector>

#include "core/console_timing.h"
#include "core/platform.h"
#include "core/settings.h"
#include "shell/session.h"
#include "shell/shell_hooks.h"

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

uint32_t PacedRate;
std::vector<int16_t> Piece; // interleaved left/right

int OpenPaced(int, int)
{
    ShellCore.SetPlaybackRate(PacedRate);
    ShellCore.SetMute(0);
    return 1;
}

void Mix(uint64_t stereoSamples)
{
    if (Piece.size() < stereoSamples * 2) Piece.resize(stereoSamples * 2);
    ShellCore.FillSoundBuffer(reinterpret_cast<uint8_t*>(Piece.data()), static_cast<int>(stereoSamples * 2),
                              0);
    SoundPace.Owed -= stereoSamples;
    if (SoundPace.Sink) SoundPace.Sink(Piece.data(), stereoSamples);
}

void PumpLine()
{
    SoundPaceRecord& pace = SoundPace;
    pace.Remainder += pace.Numerator;
    const uint64_t due = pace.Remainder / pace.Denominator;
    pace.Remainder -= due * pace.Denominator;
    pace.Owed += due;
    if (pace.Owed >= pace.PieceSamples) MixOwedSound();
}

} // namespace

void StartPacedSound(uint32_t samplesPerSecond, uint32_t pieceSamples, bool wholePieces, SoundSink sink)
{
    SoundPaceRecord& pace = SoundPace;
    // Samples per line = rate x cycles per frame / (master clock x lines per frame), kept exact as a
    // fraction of integers.
    const ConsoleClock& clock = EmuSettings.Pal ? PAL_CLOCK : NTSC_CLOCK;
    pace.Numerator = samplesPerSecond * clock.FrameCycles * clock.MasterDenominator;
    pace.Denominator = clock.MasterNumerator * clock.Lines;
    pace.Remainder = 0;
    pace.Owed = 0;
    pace.PieceSamples = pieceSamples ? pieceSamples : 1;
    pace.WholePieces = wholePieces;
    pace.Sink = sink;
    PacedRate = samplesPerSecond;
    EmuSettings.SixteenBitSound = 1;
    Platform.AudioOpen = OpenPaced;
    Platform.AudioPump = PumpLine;
    ShellCore.SoundInit(5, 1, 0); // any rate but "none": OpenPaced sets the rate itself
    ShellCore.SetMute(0);
}

void MixOwedSound()
{
    SoundPaceRecord& pace = SoundPace;
    if (!pace.WholePieces) {
        if (pace.Owed) Mix(pace.Owed);
        return;
    }
    while (pace.Owed >= pace.PieceSamples)
        Mix(pace.PieceSamples);
}
