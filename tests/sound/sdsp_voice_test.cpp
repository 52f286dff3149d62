// The clocked DSP's voices: pitch against the documented scale ($1000 = the source's own rate of
// 32000 samples a second), the Gaussian table's documented sums, BRR decoding by the documented
// formulas, ENDX at a sample's end, KON's five silent samples and OUTX.
#include <cstdlib>

#include "core/sound/sdsp_tables.h"
#include "tests/sound/sdsp_fixture.h"

namespace {

class SdspVoiceTest : public SdspFixture {
  protected:
    void StartSquare(int pitch)
    {
        PutSquare(0, 0x1000);
        Write(0x00, 0x7F);
        Write(0x01, 0x7F);
        Write(0x02, pitch & 0xFF);
        Write(0x03, pitch >> 8);
        Write(0x05, 0x00);
        Write(0x07, 0x7F);
        KeyOn(0);
        Run(64);
    }
};

// The square wave repeats every 16 source samples; at pitch P the voice steps P / $1000 source
// samples per output sample, so a period lasts 16 x $1000 / P output samples. Counted over 32768
// samples by rising zero crossings.
TEST_F(SdspVoiceTest, PitchScalesThePeriod)
{
    const int pitches[] = {0x0400, 0x0800, 0x0C00, 0x1000, 0x1555, 0x2000, 0x3000, 0x3FFF};
    for (int pitch : pitches) {
        SetUp();
        StartSquare(pitch);
        const std::vector<int16_t> frames = Run(32768);
        int first = -1, last = -1, rising = 0;
        for (size_t i = 2; i < frames.size(); i += 2)
            if (frames[i - 2] < 0 && frames[i] >= 0) {
                if (first < 0) first = int(i / 2);
                last = int(i / 2);
                rising++;
            }
        ASSERT_GT(rising, 10) << std::hex << pitch;
        const double measured = double(last - first) / (rising - 1);
        const double expected = 16.0 * 0x1000 / pitch;
        EXPECT_NEAR(measured, expected, expected * 0.002) << std::hex << pitch;
    }
}

// Pitch $0000 holds the voice on one point of its source.
TEST_F(SdspVoiceTest, PitchZeroStandsStill)
{
    StartSquare(0);
    const std::vector<int16_t> frames = Run(256);
    for (size_t i = 2; i < frames.size(); i++)
        ASSERT_EQ(frames[i], frames[i % 2]);
}

// The four weights of every Gaussian row sum to $7FF-$801 (the documented table is off by one at
// some rows); the table rises from 0 to $519.
TEST(SdspGaussTable, RowsSumToOne)
{
    for (int i = 0; i < 256; i++) {
        const int sum = SdspGauss[i] + SdspGauss[255 - i] + SdspGauss[256 + i] + SdspGauss[511 - i];
        EXPECT_GE(sum, 0x7FF) << i;
        EXPECT_LE(sum, 0x801) << i;
    }
    EXPECT_EQ(SdspGauss[0], 0);
    EXPECT_EQ(SdspGauss[511], 0x519);
}

// BRR: sample = (nibble << shift) >> 1, then the filter with the previous two samples. A block of
// +7 at shift 12 (filter 0) decodes to $3800; OUTX is the top byte of the 15-bit sample times the
// envelope: direct GAIN $7F is level $7F0, so $3800 x $7F0 / $800 = $3790 ($6F20 at 16 bits),
// OUTX $6F.
TEST_F(SdspVoiceTest, OutxHoldsTheEnvelopedSample)
{
    const int sevens[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    PutBlock(0x1000, 0xC3, sevens);
    PutDirectory(0, 0x1000, 0x1000);
    Write(0x02, 0x00);
    Write(0x03, 0x10);
    Write(0x07, 0x7F);
    KeyOn(0);
    Run(64);
    // The Gaussian weights of a row sum to about $800, so a constant $3800 comes through within 1.
    EXPECT_NEAR(Read(0x09), 0x6F, 1);
}

// KON: the DSP polls KON every other sample, voice 0 acts on it at its slot early in the next
// sample, then five samples pass before the envelope steps: ENVX moves 8 or 9 samples after the
// write (attack 15: the first step is +1024).
TEST_F(SdspVoiceTest, KeyOnWaitsFiveSamples)
{
    PutSquare(0, 0x1000);
    Write(0x02, 0x00);
    Write(0x03, 0x10);
    Write(0x05, 0x8F); // attack 15: +1024 per sample
    Write(0x06, 0xE0);
    KeyOn(0);
    int firstMove = -1;
    for (int n = 1; n <= 20 && firstMove < 0; n++) {
        Run(1);
        if (Read(0x08) != 0) firstMove = n;
    }
    EXPECT_GE(firstMove, 8);
    EXPECT_LE(firstMove, 9);
}

// ENDX: a one-block sample with end + loop sets the voice's bit each time it loops; any write
// clears all bits; KON clears the voice's bit.
TEST_F(SdspVoiceTest, EndxMarksTheLoop)
{
    StartSquare(0x1000);
    EXPECT_EQ(Read(DSP_ENDX) & 1, 1);
    Write(DSP_ENDX, 0x00);
    EXPECT_EQ(Read(DSP_ENDX), 0);
    Run(16); // one block of 16 samples at pitch $1000
    EXPECT_EQ(Read(DSP_ENDX) & 1, 1);
}

// End without loop (code 1) releases the voice with its level at 0.
TEST_F(SdspVoiceTest, EndWithoutLoopSilencesTheVoice)
{
    const int sevens[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    PutBlock(0x1000, 0xC0, sevens);
    PutBlock(0x1009, 0xC1, sevens);
    PutDirectory(0, 0x1000, 0x1000);
    Write(0x00, 0x7F);
    Write(0x02, 0x00);
    Write(0x03, 0x10);
    Write(0x07, 0x7F);
    KeyOn(0);
    Run(64);
    EXPECT_EQ(Read(0x08), 0);
    EXPECT_EQ(Read(DSP_ENDX) & 1, 1);
}

} // namespace
