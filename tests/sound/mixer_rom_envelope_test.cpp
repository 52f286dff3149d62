// Whole-machine sound, continued: our test cartridges drive envelopes (ADSR with key-off, GAIN
// ramps), a noise voice and pitch modulation through the sound CPU, and the mixed sound is
// measured. The voices play a square wave of +-14336 whose every output sample is at full swing,
// so the height of the sound at each frame is the envelope as heard.
#include <algorithm>
#include <cmath>

#include "tests/sound/mixer_rom_support.h"

namespace {

constexpr double FRAMES_PER_MS = HEADLESS_SOUND_RATE / 1000.0;

// The driver times its later writes with the sound CPU's timer 0 in 10 ms ticks; a write is heard
// from the next block of 256 frames (8 ms) the mixer makes, and the timer's first tick and the
// sound CPU's clock against the video timing add a little more.
constexpr double DRIVER_SLACK_MS = 16.0;
// Timer 0 runs free between the driver's waits, so the first tick a wait counts comes anywhere in
// its 10 ms period: a wait of n ticks lasts between (n - 1) x 10 and n x 10 ms.
constexpr double TIMER_TICK_MS = 10.0;
// Expected value and tolerance of a driver wait of `ms`: from ms - one tick to ms + the slack.
constexpr double DriverWaitMs(double ms) { return ms + (DRIVER_SLACK_MS - TIMER_TICK_MS) / 2; }
constexpr double DRIVER_WAIT_TOLERANCE_MS = (DRIVER_SLACK_MS + TIMER_TICK_MS) / 2;

// What the mixer makes of the square's 14336 at envelope height `env` with voice and master
// volume 127: the voice level is 127 x env / 128, then both volumes scale by /128.
int SquareHeard(int env) { return 14336 * (127 * env / 128) / 128 * 127 / 128; }

// Height of the sound at each frame. At pitch $1000 (above the output rate, so never
// interpolated) every output frame of the square is at full swing: its magnitude is the height.
std::vector<int> Height(const std::vector<int>& frames)
{
    std::vector<int> height;
    for (int value : frames)
        height.push_back(std::abs(value));
    return height;
}

int FirstAtLeast(const std::vector<int>& height, int from, int level)
{
    for (size_t i = from; i < height.size(); i++)
        if (height[i] >= level) return static_cast<int>(i);
    return -1;
}

int LastAtLeast(const std::vector<int>& height, int level)
{
    for (int i = static_cast<int>(height.size()) - 1; i >= 0; i--)
        if (height[i] >= level) return i;
    return -1;
}

// The first lag (up to `maxLag`) after which the 256 frames from `from` come back unchanged, or 0.
int RepeatLag(const std::vector<int>& frames, int from, int maxLag)
{
    for (int lag = 1; lag <= maxLag; lag++) {
        int same = 0;
        while (same < 256 && frames[from + same] == frames[from + same + lag])
            same++;
        if (same == 256) return lag;
    }
    return 0;
}

double Ms(int frames) { return frames / FRAMES_PER_MS; }

TEST_F(MixerRom, AdsrNoteFollowsItsRatesAndReleasesAfterKeyOff)
{
    REQUIRE_ROM("dsp_adsr");
    const std::vector<int16_t> samples = Run("dsp_adsr", 40);
    const int peak = SquareHeard(127);
    const int sustain = SquareHeard(4 * 127 >> 3); // sustain level 3: height 63
    for (int channel = 0; channel < 2; channel++) {
        const std::vector<int> frames = Channel(samples, channel);
        const int start = FirstSound(frames);
        ASSERT_GT(start, 0);
        const std::vector<int> height = Height(frames);
        const int top = FirstAtLeast(height, start, peak);
        ASSERT_GT(top, start) << "the attack never reaches full height";
        EXPECT_EQ(*std::max_element(height.begin(), height.end()), peak);
        // Decay ends where the height first falls to the sustain level; it then holds there until
        // the key-off, after which the release silences the voice.
        int decayEnd = top;
        while (decayEnd < static_cast<int>(height.size()) && height[decayEnd] > sustain)
            decayEnd++;
        ASSERT_LT(decayEnd, static_cast<int>(height.size()));
        EXPECT_EQ(height[decayEnd], sustain);
        const int keyOff = LastAtLeast(height, sustain);
        for (int i = decayEnd; i <= keyOff; i++)
            ASSERT_EQ(height[i], sustain) << "the sustain does not hold, at " << i - start;
        const int end = LastAtLeast(height, 1) + 1;
        ASSERT_LT(end, static_cast<int>(height.size()) - 100) << "still sounding at the end";

        // Times between heard heights, against the rate tables. Attack 8 (96 ms for 64 steps of
        // 2): heard from height 2 to 127, 62 steps. Decay 3 (290 ms for 619 exponential steps of
        // 255/256): 127 down to 63 takes 176 steps. Release (8 ms for 128 steps of 127/256): from 63
        // to the last audible height 2, about 123 steps. The neighbouring table entries (attack
        // 64 / 160 ms, decay 180 / 440 ms) are a third or more away.
        struct Phase {
            const char* name;
            double measuredMs, expectedMs, toleranceMs;
        };
        const Phase phases[] = {
            {"attack", Ms(top - start), 96.0 * 62 / 64, 1.0},
            {"decay", Ms(decayEnd - top), 290.0 * 176 / 619, 1.0},
            {"key-off after key-on", Ms(keyOff - start), DriverWaitMs(300.0), DRIVER_WAIT_TOLERANCE_MS},
            {"release", Ms(end - keyOff), 8.0 * 123 / 128, 0.5},
        };
        for (const Phase& p : phases)
            EXPECT_NEAR(p.measuredMs, p.expectedMs, p.toleranceMs) << p.name << ", channel " << channel;
    }
}

TEST_F(MixerRom, GainRampsFollowTheirRates)
{
    REQUIRE_ROM("dsp_gain");
    const std::vector<int16_t> samples = Run("dsp_gain", 50);
    const int peak = SquareHeard(127);
    for (int channel = 0; channel < 2; channel++) {
        const std::vector<int> frames = Channel(samples, channel);
        const int start = FirstSound(frames);
        ASSERT_GT(start, 0);
        const std::vector<int> height = Height(frames);
        // First note: linear increase, then linear decrease to silence.
        const int top = FirstAtLeast(height, start, peak);
        ASSERT_GT(top, start);
        int fallFrom = top;
        while (fallFrom + 1 < static_cast<int>(height.size()) && height[fallFrom + 1] == peak)
            fallFrom++;
        int end = fallFrom;
        while (end < static_cast<int>(height.size()) && height[end] != 0)
            end++;
        // Second note: direct full height, then exponential decrease.
        const int second = FirstAtLeast(height, end, 1);
        ASSERT_GT(second, end) << "the second note is not heard";
        EXPECT_EQ(height[second], peak) << "direct GAIN starts at full height";
        int expFrom = second;
        while (expFrom + 1 < static_cast<int>(height.size()) && height[expFrom + 1] == peak)
            expFrom++;
        int halved = expFrom;
        while (halved < static_cast<int>(height.size()) && height[halved] > SquareHeard(63))
            halved++;
        const int secondEnd = LastAtLeast(height, 1) + 1;
        ASSERT_LT(secondEnd, static_cast<int>(height.size()) - 100) << "still sounding at the end";

        // The linear ramps move by 2 per step, 64 steps for the full range; heard from height 2 to
        // 127 (rise) and from 127 down to 2 (fall): 62 steps each. Rate 19 is 64 ms (neighbours 80
        // and 48), rate 18 is 80 ms (neighbours 96 and 64). The exponential decrease at rate 22 is
        // 145 ms for 619 steps of 255/256 (neighbours 185 and 110); 127 falls to 63 in 176 steps.
        struct Phase {
            const char* name;
            double measuredMs, expectedMs, toleranceMs;
        };
        const Phase phases[] = {
            {"linear increase", Ms(top - start), 64.0 * 62 / 64, 1.0},
            {"linear increase halfway (height 64)", Ms(FirstAtLeast(height, start, SquareHeard(64)) - start),
             64.0 * 31 / 64, 1.0},
            {"switch to decrease after key-on", Ms(fallFrom - start), DriverWaitMs(150.0),
             DRIVER_WAIT_TOLERANCE_MS},
            {"linear decrease", Ms(end - fallFrom), 80.0 * 62 / 64, 1.0},
            {"exponential decrease to half height", Ms(halved - expFrom), 145.0 * 176 / 619, 1.0},
            {"switch to exponential after key-on", Ms(expFrom - second), DriverWaitMs(50.0),
             DRIVER_WAIT_TOLERANCE_MS},
        };
        for (const Phase& p : phases)
            EXPECT_NEAR(p.measuredMs, p.expectedMs, p.toleranceMs) << p.name << ", channel " << channel;
    }
}

TEST_F(MixerRom, NoiseIsBroadbandAndNonRepeatingAtTheRegistersLevel)
{
    REQUIRE_ROM("dsp_noise");
    REQUIRE_ROM("dsp_tone");
    const std::vector<int16_t> noise = Run("dsp_noise", 30);
    const std::vector<int> tone = Channel(Run("dsp_tone", 30), 0);
    const int toneStart = FirstSound(tone);
    ASSERT_GT(toneStart, 0);
    const double toneHz = Frequency(tone, toneStart + 100);

    const std::vector<int> left = Channel(noise, 0);
    const std::vector<int> right = Channel(noise, 1);
    const int start = FirstSound(left);
    ASSERT_GT(start, 0);
    const int from = start + 100;
    ASSERT_GT(static_cast<int>(left.size()) - from, 8000);
    ASSERT_GT(static_cast<int>(tone.size()) - toneStart, 8000);
    // A new random value every output frame changes sign about every other frame: near 8000
    // sign-change pairs a second, against the square's 2048.
    const double noiseHz = Frequency(left, from);
    EXPECT_GT(noiseHz, 3 * toneHz);
    EXPECT_NEAR(noiseHz, 8000.0, 800.0);

    // No stretch of 256 frames comes back at any lag up to 4000 frames; the square (15.625 frames
    // per period) comes back exactly after 125.
    EXPECT_EQ(RepeatLag(left, from, 4000), 0);
    EXPECT_EQ(RepeatLag(tone, toneStart + 100, 4000), 125);

    // Levels: the noise spans -16384..16383 with the spread of a uniform value (16384 / sqrt 3);
    // VOLL 64 and VOLR 32 at full height give voice levels 63 and 31, then the master volume
    // 127 / 128.
    struct Side {
        const std::vector<int>& frames;
        int level;
    };
    const Side sides[] = {{left, 64 * 127 / 128}, {right, 32 * 127 / 128}};
    for (const Side& side : sides) {
        double squares = 0;
        int loudest = 0;
        for (size_t i = from; i < side.frames.size(); i++) {
            squares += double(side.frames[i]) * side.frames[i];
            loudest = std::max(loudest, std::abs(side.frames[i]));
        }
        const double rms = std::sqrt(squares / (side.frames.size() - from));
        const double scale = side.level / 128.0 * 127 / 128;
        EXPECT_NEAR(rms, 16384 / std::sqrt(3.0) * scale, 16384 / std::sqrt(3.0) * scale * 0.05) << side.level;
        EXPECT_LE(loudest, 16384 * scale + 1) << side.level;
        EXPECT_GE(loudest, 16384 * scale * 0.95) << side.level;
    }
}

TEST_F(MixerRom, PitchModulationScalesTheNextVoicesPitch)
{
    REQUIRE_ROM("dsp_pitchmod");
    const std::vector<int16_t> samples = Run("dsp_pitchmod", 40);
    const std::vector<int> frames = Channel(samples, 0);
    const int start = FirstSound(frames);
    ASSERT_GT(start, 0);
    // The modulator's blocks last 16 x 65536 / 262 frames (pitch $0010: a step of 262 / 65536).
    // Its value is Sample x Env, and the modulated step is Step x ((value + $800000) >> 16) >> 7.
    constexpr int BLOCK_FRAMES = 16 * 65536 / 262;
    const double unmodulatedHz = 1024.0; // pitch $0800 x 8 = 16384 source samples, 16 per period
    auto modulatedHz = [](int value) {
        const uint32_t step = 16384u * 65536 / HEADLESS_SOUND_RATE;
        const uint32_t m = static_cast<uint32_t>(value + 0x800000) >> 16;
        return (step * m >> 7) * double(HEADLESS_SOUND_RATE) / 65536 / 16;
    };
    struct Segment {
        int block;
        int modulator;
    };
    const Segment segments[] = {{0, 14336 * 127}, {1, -14336 * 127}, {2, 14336 * 127}, {3, -14336 * 127}};
    for (const Segment& seg : segments) {
        const int from = start + seg.block * BLOCK_FRAMES + 200;
        const int to = start + (seg.block + 1) * BLOCK_FRAMES - 200;
        ASSERT_LT(to, static_cast<int>(frames.size()));
        const double hz = Frequency(frames, from, to);
        const double expected = modulatedHz(seg.modulator);
        EXPECT_NEAR(hz, expected, expected * 0.01) << "block " << seg.block;
        if (seg.modulator > 0)
            EXPECT_GT(hz, unmodulatedHz * 1.15) << "block " << seg.block;
        else
            EXPECT_LT(hz, unmodulatedHz * 0.85) << "block " << seg.block;
    }
}

} // namespace
