// Voice stepping: the walk through blocks with end and loop, resampling and interpolation, noise,
// and pitch modulation. Voices are driven through the mixer or KorVoiceAdvance directly.
#include "core/sound/voice.h"
#include "tests/sound/dsp_fixture.h"

namespace {

class BrrVoice : public DspFixture {
  protected:
    void SetUp() override
    {
        DspFixture::SetUp();
        MixerState.PlaybackRate = 32768; // pitch $1000 moves one source sample per output sample
    }

    // Runs voice 0 for `count` output samples the way the mixer does and returns its samples,
    // stopping early when the voice ends.
    static std::vector<int> Play(int count)
    {
        std::vector<int> samples;
        Voice& v = V(0);
        const bool interpolate = EmuSettings.InterpolatedSound != 0;
        if (v.NeedDecode) KorVoiceStartCall(v, interpolate);
        for (int i = 0; i < count; i++) {
            if (!KorVoiceAdvance(0, v, v.Step, interpolate)) break;
            samples.push_back(v.Sample);
        }
        return samples;
    }

    // Source position of `voice` in samples from the start of its sample at `start`.
    static int SourcePosition(int voice, int start)
    {
        const Voice& v = V(voice);
        return ((v.BlockAddr - start) / 9 - 1) * 16 + static_cast<int>(v.BlockIndex);
    }
};

constexpr int RAMP[16] = {1, 2, 3, 4, 5, 6, 7, -1, -2, -3, -4, -5, -6, -7, -8, 0};

TEST_F(BrrVoice, AnEndBlockWithoutLoopEndsOneSampleBoundaryAfterItsLastSample)
{
    PutDirectory(0, 0x1000, 0x1000);
    PutNibbles(0x1000, 0x81, RAMP); // shift 8, end, no loop
    KeyOnDirect(0);
    const std::vector<int> samples = Play(40);
    // The first output sample already stands on source sample 1.
    ASSERT_EQ(samples.size(), 15u);
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(samples[i], RAMP[i + 1] * 256) << i;
    EXPECT_EQ(V(0).Stage, STAGE_SILENT);
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
    EXPECT_EQ(Read(DSP_KON), 0x00);
}

TEST_F(BrrVoice, EndIsReportedOnlyWhenTheVoiceStops)
{
    PutDirectory(0, 0x1000, 0x1000);
    PutBlock(0x1000, 0x80, 1);
    PutBlock(0x1009, 0x81, 2);
    KeyOnDirect(0);
    EXPECT_EQ(Play(31).size(), 31u);
    EXPECT_EQ(Read(DSP_ENDX), 0x00);
    EXPECT_EQ(V(0).BlockIndex, STOP_MARK);
    EXPECT_EQ(Play(1).size(), 0u);
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
}

TEST_F(BrrVoice, ALoopingSampleSetsEndxAtEveryJumpAndKeepsPlaying)
{
    PutDirectory(3, 0x1000, 0x1012);
    PutBlock(0x1000, 0x80, 1); // played once
    PutBlock(0x1009, 0x80, 2);
    PutBlock(0x1012, 0x83, 3); // the loop: one block, end and loop flags
    Write(DSP_SRCN, 3);
    KeyOnDirect(0, 127, 0x1000, 3);
    std::vector<int> samples = Play(46);
    EXPECT_EQ(samples[14], 1 * 256);
    EXPECT_EQ(samples[15], 2 * 256);
    EXPECT_EQ(samples[31], 3 * 256);
    EXPECT_EQ(Read(DSP_ENDX), 0x00); // the end block has not been left yet
    samples = Play(1);
    EXPECT_EQ(samples[0], 3 * 256);
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
    Write(DSP_ENDX, 0); // any write clears it
    Play(15);
    EXPECT_EQ(Read(DSP_ENDX), 0x00);
    Play(1);
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
    EXPECT_EQ(Play(1000).size(), 1000u);
    EXPECT_NE(V(0).Stage, STAGE_SILENT);
}

TEST_F(BrrVoice, ASampleRunningIntoTheEndOfSoundRamPlaysSilenceAndEnds)
{
    PutDirectory(0, 0xFFEE, 0xFFEE);
    PutBlock(0xFFEE, 0x80, 5); // no end flag; the next block would start at $FFF7
    KeyOnDirect(0);
    const std::vector<int> samples = Play(100);
    ASSERT_EQ(samples.size(), 31u);
    EXPECT_EQ(samples[14], 5 * 256);
    EXPECT_EQ(samples[15], 0);
    EXPECT_EQ(samples[30], 0);
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
}

TEST_F(BrrVoice, InterpolationRunsOnlyBelowOneSourceSamplePerOutputSample)
{
    constexpr int COUNTING[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    struct Case {
        int pitch;
        int interpolated;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0x0800, 1, {128, 256, 384, 512, 640, 768, 896, 1024}},
        {0x0800, 0, {0, 256, 256, 512, 512, 768, 768, 1024}},
        {0x0400, 1, {64, 128, 192, 256, 320, 384, 448, 512}},
        // 1.5 source samples per output sample: whole source samples only (Sample takes the
        // previous NextSample, so it trails a skipped sample).
        {0x1800, 1, {256, 512, 1024, 1280, 1792, 1792, 1792, 1792}},
    };
    for (const Case& c : cases) {
        SetUp();
        EmuSettings.InterpolatedSound = c.interpolated;
        PutDirectory(0, 0x1000, 0x1000);
        PutNibbles(0x1000, 0x83, COUNTING);
        KeyOnDirect(0, 127, c.pitch);
        const std::vector<int> samples = Play(static_cast<int>(c.expected.size()));
        EXPECT_EQ(samples, c.expected)
            << "pitch " << std::hex << c.pitch << " interpolated " << c.interpolated;
    }
}

TEST_F(BrrVoice, NoiseRegisterShiftsUntilBit31ThenFeedsBack)
{
    PutDirectory(0, 0x1000, 0x1000);
    PutBlock(0x1000, 0x03, 7);
    MixerState.PlaybackRate = 32000;
    Write(DSP_FLG, 0x1F); // 32000 Hz noise: one shift per output sample
    Write(DSP_NON, 0x01);
    KeyOnDirect(0);
    // Worked out by hand: the register starts at 1 and doubles with each shift; the 31st shift sets
    // bit 31, which feeds back as XOR $40001 ($80040001), and the next shifts drop bit 31 again. A
    // sample is the register's low 15 bits as a signed value, so $4000 reads as -16384.
    const std::vector<int> expected = {2,    4,      8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
                                       8192, -16384, 0, 0,  0,  0,  0,   0,   0,   0,    0,    0,
                                       0,    0,      0, 0,  0,  0,  1,   2,   4,   8};
    EXPECT_EQ(Play(34), expected);
    EXPECT_EQ(MixerState.NoiseReg, 0x00200008u);
}

TEST_F(BrrVoice, NoiseVoicesStillWalkAndEndTheirSample)
{
    PutDirectory(0, 0x1000, 0x1000);
    PutBlock(0x1000, 0x01, 7);
    MixerState.PlaybackRate = 32000;
    Write(DSP_FLG, 0x1F);
    Write(DSP_NON, 0x01);
    KeyOnDirect(0);
    EXPECT_EQ(Play(100).size(), 15u);
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
}

TEST_F(BrrVoice, ModulationScalesTheStepByTheModulatorsOutput)
{
    struct Case {
        uint32_t step;
        int32_t modWave;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x10000, 0, 0x10000}, // a silent modulator leaves the pitch alone
        {0x10000, 14336 * 127, 0x10000 * 155 / 128},
        {0x10000, 32767 * 127, 0x10000 * 191 / 128},
        {0x10000, -32768 * 127, 0x10000 * 64 / 128},
        {0x30000, 0x400000, 0x30000 * 192 / 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KorModulatedStep(c.step, c.modWave), c.expected) << c.modWave;
}

TEST_F(BrrVoice, TheVoiceBeforeAModulatedVoiceDrivesItsPitch)
{
    PutDirectory(0, 0x1000, 0x1000);
    PutBlock(0x1000, 0xB3, 7); // 14336, looping
    for (int b = 0; b < 20; b++)
        PutBlock(0x2000 + 9 * b, 0x80, 1);
    PutDirectory(1, 0x2000, 0x2000);
    Write(DSP_PMON, 0x02);
    KeyOnDirect(0, 127);
    KeyOnDirect(1, 127, 0x1000, 1);
    Mix16(64);
    // Voice 1 moved at 155/128 of its pitch: 1 + 64 x 79360 / 65536 source samples.
    EXPECT_EQ(SourcePosition(1, 0x2000), 1 + 64 * 79360 / 65536);
}

TEST_F(BrrVoice, AModulatedVoiceWithASilentModulatorReadsWhateverModWaveHolds)
{
    for (int b = 0; b < 20; b++)
        PutBlock(0x2000 + 9 * b, 0x80, 1);
    PutDirectory(1, 0x2000, 0x2000);
    Write(DSP_PMON, 0x02);
    KeyOnDirect(1, 127, 0x1000, 1);
    for (int i = 0; i < 64; i++)
        MixerState.ModWave[i] = 0x400000; // left by an earlier call: 1.5 x
    Mix16(64);
    EXPECT_EQ(SourcePosition(1, 0x2000), 1 + 96);
}

} // namespace
