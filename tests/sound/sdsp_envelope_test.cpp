// The clocked DSP's envelopes against the documented times: the developer manual's attack times,
// the rate table (samples between steps) for GAIN linear increase, release at -8 per sample, and the
// sustain boundary (SL + 1) x $100.
#include "tests/sound/sdsp_fixture.h"

namespace {

class SdspEnvelopeTest : public SdspFixture {
  protected:
    static int SamplesUntilEnvxAtLeast(int voice, int height, int limit)
    {
        for (int n = 1; n <= limit; n++) {
            Run(1);
            if (Read(voice * 16 + 8) >= height) return n;
        }
        return -1;
    }
    // Samples from the key-on write until ENVX first reads `height`, or -1 within `limit`.
    static int SamplesUntilEnvx(int voice, int height, int limit)
    {
        for (int n = 1; n <= limit; n++) {
            Run(1);
            if (Read(voice * 16 + 8) == height) return n;
        }
        return -1;
    }
};

// ADSR attack: the manual's attack times in ms for A = 0-15, from 0 to the top: 64 steps of +32 at
// rate 2A+1 of the rate table, rounded by the manual (4.1 s is 4.096 s); A = 15 steps +1024 every
// sample, "0 ms". The step that would pass $7FF switches to decay at once, and where the rate does
// not step on that sample the level stays at $7E0 (ENVX $7E), so the time is taken to ENVX >= $7E:
// 63 steps, within the manual's rounding. Measured from the KON write, which adds the five waiting
// samples, the poll and up to one step period.
TEST_F(SdspEnvelopeTest, AttackTakesTheDocumentedTime)
{
    const double attackMs[16] = {4100, 2600, 1500, 1000, 640, 380, 260, 160, 96, 64, 40, 24, 16, 10, 6, 0};
    const int periods[16] = {2048, 1280, 768, 512, 320, 192, 128, 80, 48, 32, 20, 12, 8, 5, 3, 1};
    for (int a = 0; a < 16; a++) {
        SetUp();
        PutSquare(0, 0x1000);
        Write(0x05, 0x80 | a); // ADSR, decay rate 0
        Write(0x06, 0xE0);     // sustain level 7: the attack's end is already inside it; SR 0
        KeyOn(0);
        const int samples = SamplesUntilEnvxAtLeast(0, 0x7E, 140000);
        ASSERT_GT(samples, 0) << "A=" << a;
        const double ms = samples / 32.0;
        const double allowedMs = attackMs[a] * 0.03 + (periods[a] + 10) / 32.0;
        EXPECT_NEAR(ms, attackMs[a], allowedMs) << "A=" << a;
    }
}

// GAIN linear increase (GAIN = $C0 + rate): 64 steps of +32 from 0 to $7FF, one step every
// `period` samples of the rate table.
TEST_F(SdspEnvelopeTest, LinearGainFollowsTheRateTable)
{
    struct Case {
        int Rate, PeriodSamples;
    };
    const Case cases[] = {{0x01, 2048}, {0x05, 768}, {0x09, 320}, {0x0F, 80}, {0x10, 64},
                          {0x14, 24},   {0x1A, 6},   {0x1B, 5},   {0x1D, 3},  {0x1F, 1}};
    for (const Case& c : cases) {
        SetUp();
        PutSquare(0, 0x1000);
        Write(0x05, 0x00);
        Write(0x07, 0xC0 | c.Rate);
        KeyOn(0);
        const int samples = SamplesUntilEnvx(0, 0x7F, 140000);
        const int expected = 64 * c.PeriodSamples;
        EXPECT_NEAR(samples, expected, c.PeriodSamples + 8) << "rate " << c.Rate;
    }
}

// Release: -8 every sample whatever the rates, so direct GAIN $7F (level $7F0) falls to 0 in 254
// samples (7.9 ms) after KOFF, give or take the two-sample KOFF poll.
TEST_F(SdspEnvelopeTest, ReleaseFallsEightPerSample)
{
    PutSquare(0, 0x1000);
    Write(0x05, 0x00);
    Write(0x07, 0x7F); // direct: level $7F0
    KeyOn(0);
    Run(16);
    ASSERT_EQ(Read(0x08), 0x7F);
    Write(DSP_KOF, 0x01);
    const int samples = SamplesUntilEnvx(0, 0x00, 1000);
    EXPECT_NEAR(samples, 0x7F0 / 8, 3);
}

// Decay ends once the level is at or below the sustain boundary (SL + 1) x $100: with sustain
// rate 0 the level then stays, so ENVX settles in SL x $10 .. (SL + 1) x $10.
TEST_F(SdspEnvelopeTest, DecayStopsAtTheSustainBoundary)
{
    for (int sl = 0; sl < 7; sl++) {
        SetUp();
        PutSquare(0, 0x1000);
        Write(0x05, 0x80 | 0x70 | 0x0F); // attack 15, decay 7 (every 2 samples)
        Write(0x06, sl << 5);            // sustain rate 0: never steps
        KeyOn(0);
        Run(4000);
        const int envx = Read(0x08);
        EXPECT_LE(envx, (sl + 1) * 0x10) << "SL=" << sl;
        EXPECT_GE(envx, sl * 0x10) << "SL=" << sl;
    }
}

} // namespace
