// The clocked DSP's output side: the 32 kHz to 48 kHz converter measured by the spectrum of its
// output (a DFT), block joins, and the straight copy at 32 kHz.
#include <cmath>
#include <cstdlib>

#include "core/settings.h"
#include "core/sound/mixer.h"
#include "core/sound/sdsp_output.h"
#include "tests/sound/sdsp_fixture.h"

namespace {

// Power of `signal` at frequency `hz` (sample rate `rate`), by one DFT bin.
double PowerAt(const std::vector<double>& signal, double hz, double rate)
{
    double re = 0, im = 0;
    for (size_t n = 0; n < signal.size(); n++) {
        const double phase = 2 * M_PI * hz * double(n) / rate;
        re += signal[n] * std::cos(phase);
        im -= signal[n] * std::sin(phase);
    }
    return re * re + im * im;
}

// `inputs` 32 kHz stereo frames through a 32 -> 48 kHz converter; the left channel, with the
// filter's start-up cut off.
std::vector<double> Convert(const std::vector<int16_t>& inputs, int outputFrames)
{
    SdspResampler converter;
    EXPECT_TRUE(KorResamplerSetup(converter, 32000, 48000));
    EXPECT_EQ(converter.Up, 3);
    EXPECT_EQ(converter.Down, 2);
    size_t at = 0;
    std::vector<int16_t> out(size_t(outputFrames + 480) * 2);
    KorResample(converter, out.data(), outputFrames + 480, [&](int16_t frame[2]) {
        frame[0] = at < inputs.size() ? inputs[at] : 0;
        frame[1] = frame[0];
        at++;
    });
    KorResamplerFree(converter);
    std::vector<double> left;
    for (int f = 480; f < outputFrames + 480; f++)
        left.push_back(out[size_t(f) * 2]);
    return left;
}

std::vector<int16_t> Tone(double hz, int frames, double amplitude)
{
    std::vector<int16_t> tone;
    for (int n = 0; n < frames; n++)
        tone.push_back(int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * n / 32000))));
    return tone;
}

// A 1 kHz sine: 4800 output frames are exactly 100 periods, so every other DFT bin (10 Hz apart)
// measures what the conversion added. Everything outside the tone sums below -80 dB of it (16-bit
// rounding of a sine at half scale alone is about -95 dB).
TEST(SdspConverter, SineComesThroughClean)
{
    const std::vector<double> out = Convert(Tone(1000, 4000, 16000), 4800);
    const double tone = PowerAt(out, 1000, 48000);
    double rest = 0;
    for (int bin = 1; bin < 2400; bin++)
        if (bin != 100) rest += PowerAt(out, bin * 10.0, 48000);
    EXPECT_LT(10 * std::log10(rest / tone), -80.0);
}

// Above 16 kHz the output holds only images of the input: a 13 kHz tone's image at 19 kHz is
// below -70 dB, a 15 kHz tone's image at 17 kHz below -20 dB (it falls in the transition band
// above the 15.5 kHz cutoff); the 13 kHz tone itself passes within 0.1 dB.
TEST(SdspConverter, ImagesAboveSixteenKilohertzAreRemoved)
{
    struct Case {
        double ToneHz, ImageHz, MaxImageDb;
    };
    for (const Case& c : {Case{13000, 19000, -70}, Case{15000, 17000, -20}}) {
        const std::vector<double> out = Convert(Tone(c.ToneHz, 4000, 16000), 4800);
        const double tone = PowerAt(out, c.ToneHz, 48000);
        const double image = PowerAt(out, c.ImageHz, 48000);
        EXPECT_LT(10 * std::log10(image / tone), c.MaxImageDb) << c.ToneHz;
    }
    const std::vector<double> out = Convert(Tone(13000, 4000, 16000), 4800);
    const double expected = 16000.0 * 4800 / 2;
    EXPECT_NEAR(10 * std::log10(PowerAt(out, 13000, 48000) / (expected * expected)), 0.0, 0.1);
}

class SdspOutputTest : public SdspFixture {
  protected:
    void SetUp() override
    {
        SdspFixture::SetUp();
        MixerState.StereoOut = 1;
        MixerState.Bits16 = 1;
        MixerState.PlaybackRate = 48000;
        EmuSettings.ReverseStereo = 0;
        SmpBus.Cycle = Sdsp.DoneCycle; // the DSP has nothing to catch up on
    }
    static void Queue(const std::vector<int16_t>& mono)
    {
        Sdsp.RingRead = Sdsp.RingWrite = 0;
        for (int16_t value : mono) {
            Sdsp.Ring[Sdsp.RingWrite * 2] = Sdsp.Ring[Sdsp.RingWrite * 2 + 1] = value;
            Sdsp.RingWrite++;
        }
    }
    // `values` 16-bit values from the output side, asked for in pieces of `piece` values.
    static std::vector<int16_t> Take(int values, int piece)
    {
        KorSdspOutputReset();
        std::vector<uint8_t> bytes(size_t(values) * 2);
        for (int done = 0; done < values; done += piece)
            KorSdspFill(bytes.data(), std::min(piece, values - done), done * 2);
        std::vector<int16_t> out;
        for (int i = 0; i < values; i++)
            out.push_back(int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
        return out;
    }
};

// Blocks of any size join without a seam: pieces of 2, 346 and 1030 values give the same stream as
// one request, and the largest step between neighbouring samples of a 1 kHz sine at half scale
// (2 pi x 1000 x 16000 / 48000 = 2094 at most) holds across every join.
TEST_F(SdspOutputTest, BlockJoinsAreSeamless)
{
    const std::vector<int16_t> tone = Tone(1000, 3000, 16000);
    Queue(tone);
    const std::vector<int16_t> whole = Take(8000, 8000);
    for (int piece : {2, 346, 1030}) {
        Queue(tone);
        EXPECT_EQ(Take(8000, piece), whole) << piece;
    }
    int largest = 0;
    for (size_t i = 200; i + 1 < whole.size(); i += 2) // after the filter's start on the sine's onset
        largest = std::max(largest, std::abs(whole[i] - whole[i - 2]));
    EXPECT_LE(largest, 2094 + 4);
}

// At 32 kHz the DSP's frames are the output, value for value; left and right swap on request.
TEST_F(SdspOutputTest, ThirtyTwoKilohertzIsAStraightCopy)
{
    MixerState.PlaybackRate = 32000;
    Sdsp.RingRead = Sdsp.RingWrite = 0;
    for (int n = 0; n < 100; n++) {
        Sdsp.Ring[n * 2] = int16_t(n * 7);
        Sdsp.Ring[n * 2 + 1] = int16_t(-n);
    }
    Sdsp.RingWrite = 100;
    const std::vector<int16_t> out = Take(200, 64);
    for (int n = 0; n < 100; n++) {
        ASSERT_EQ(out[n * 2], n * 7);
        ASSERT_EQ(out[n * 2 + 1], -n);
    }
}

// With the ring empty the last frame is held (no jump to silence), and counted.
TEST_F(SdspOutputTest, EmptyRingHoldsTheLastFrame)
{
    MixerState.PlaybackRate = 32000;
    Queue({1000, 2000, 3000});
    SdspStats = SdspOutputStats{};
    const std::vector<int16_t> out = Take(20, 20);
    EXPECT_EQ(out[18], 3000);
    EXPECT_EQ(SdspStats.HeldFrames, 7u);
}

// Under the converter a ring that ran dry is left to refill to 512 frames before it is taken from
// again: one gap instead of a frame repeated every few milliseconds.
TEST_F(SdspOutputTest, DryRingRefillsBeforeItIsTaken)
{
    Queue(std::vector<int16_t>(100, 500));
    KorSdspOutputReset();
    std::vector<uint8_t> bytes(4 * 300);
    KorSdspFill(bytes.data(), 2 * 300, 0); // 300 output frames need 200 input frames: dry at 100
    EXPECT_EQ(KorSdspFramesReady(), 0u);
    for (int n = 0; n < 400; n++) {
        Sdsp.Ring[(Sdsp.RingWrite % SDSP_RING_FRAMES) * 2] =
            Sdsp.Ring[(Sdsp.RingWrite % SDSP_RING_FRAMES) * 2 + 1] = 500;
        Sdsp.RingWrite++;
    }
    KorSdspFill(bytes.data(), 2 * 300, 0);
    EXPECT_EQ(KorSdspFramesReady(), 400u); // below 512: still held
    for (int n = 0; n < 200; n++) {
        Sdsp.Ring[(Sdsp.RingWrite % SDSP_RING_FRAMES) * 2] =
            Sdsp.Ring[(Sdsp.RingWrite % SDSP_RING_FRAMES) * 2 + 1] = 500;
        Sdsp.RingWrite++;
    }
    KorSdspFill(bytes.data(), 2 * 300, 0);
    EXPECT_EQ(KorSdspFramesReady(), 400u); // 600 held, 200 taken for 300 output frames
}

} // namespace
