// The echo unit: delay length, what switches it off, the FIR filter and its per-channel history in
// stereo, feedback, and saturation of an unstable filter.
#include <algorithm>
#include <cstdlib>

#include "core/sound/mixer_loops.h"
#include "tests/sound/dsp_fixture.h"

namespace {

class MixerEcho : public DspFixture {
  protected:
    void SetUp() override
    {
        DspFixture::SetUp();
        MixerState.PlaybackRate = 32768; // pitch $1000 moves one source sample per output sample
        Write(DSP_FLG, 0x00);
    }

    // Writes that always reach the register's action (most act only on a change).
    static void Set(int reg, int value)
    {
        Write(reg, (value ^ 1) & 0xFF);
        Write(reg, value & 0xFF);
    }
    static void Volumes(int master, int echo)
    {
        Set(DSP_MVOLL, master);
        Set(DSP_MVOLR, master);
        Set(DSP_EVOLL, echo);
        Set(DSP_EVOLR, echo);
    }
    static void Taps(const int (&taps)[8])
    {
        for (int t = 0; t < 8; t++)
            Write(t * 16 + DSP_COEF, taps[t] & 0xFF);
    }
    // Voice 0 plays a looping wave that changes every sample.
    static void PlayWave(int left = 127, int right = 127)
    {
        PutDirectory(0, 0x1000, 0x1009);
        const int wave[16] = {0, 3, 6, 7, 6, 3, 0, -3, -6, -7, -6, -3, 0, 2, 4, 1};
        PutNibbles(0x1000, 0xB0, wave);
        PutNibbles(0x1009, 0xB3, wave);
        KeyOnDirect(0, 127, 0x0F00);
        Write(DSP_VOLL, left);
        Write(DSP_VOLR, right);
    }
    // Voice 0 holds 16384 for ever: voice value 16128 at full volume and height.
    static void HoldVoice(int left = 127, int right = 127)
    {
        KeyOnDirect(0, 127);
        Write(DSP_VOLL, left);
        Write(DSP_VOLR, right);
        V(0).NeedDecode = 0;
        V(0).Step = 0;
        V(0).Sample = 16384;
    }
};

TEST_F(MixerEcho, EchoLengthFollowsTheDelayAndTheOutputRate)
{
    struct Case {
        int delay, rate, stereo, expected;
    };
    const Case cases[] = {
        {1, 32000, 0, 512},  {1, 32768, 0, 524},    {3, 22050, 0, 1058}, {2, 32000, 1, 2048},
        {7, 11025, 0, 1234}, {15, 48000, 1, 23040}, {0, 32000, 0, 0},
    };
    for (const Case& c : cases) {
        MixerState.PlaybackRate = c.rate;
        MixerState.StereoOut = c.stereo;
        Write(DSP_EDL, c.delay);
        EXPECT_EQ(DspState.EchoLength, c.expected) << "EDL " << c.delay << " at " << c.rate;
    }
}

TEST_F(MixerEcho, TheEchoIsTheDrySoundDelayedByTheEchoLength)
{
    struct Case {
        int stereo, delay, rate, length;
    };
    const Case cases[] = {{0, 1, 32768, 524}, {1, 2, 32000, 2048}, {0, 3, 22050, 1058}};
    for (const Case& c : cases) {
        auto play = [&](int master, int echo) {
            SetUp();
            MixerState.PlaybackRate = c.rate;
            MixerState.StereoOut = c.stereo;
            PlayWave(127, 90);
            Volumes(master, echo);
            Write(DSP_EDL, c.delay);
            Write(DSP_EON, 0x01);
            return Mix16(c.length + 3000);
        };
        const std::vector<int16_t> dry = play(127, 0);
        const std::vector<int16_t> wet = play(0, 127);
        ASSERT_EQ(DspState.EchoLength, c.length);
        for (int j = 0; j < c.length; j++)
            ASSERT_EQ(wet[j], 0) << j;
        for (int j = 0; j < 3000; j++)
            ASSERT_EQ(wet[c.length + j], dry[j]) << "stereo " << c.stereo << " at " << j;
        EXPECT_GT(std::count_if(dry.begin(), dry.end(), [](int16_t s) { return s != 0; }), 2000);
    }
}

TEST_F(MixerEcho, WhatSwitchesTheEchoOff)
{
    struct Case {
        const char* what;
        int delay, flags, disableEcho;
    };
    const Case cases[] = {
        {"EDL 0", 0, 0x00, 0},
        {"echo writing off", 1, 0x20, 0},
        {"echo disabled in the settings", 1, 0x00, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        EmuSettings.DisableSoundEcho = c.disableEcho;
        PlayWave();
        Volumes(0, 127);
        Write(DSP_FLG, c.flags);
        Write(DSP_EDL, c.delay);
        Write(DSP_EON, 0x01);
        EXPECT_EQ(Mix16(3000), std::vector<int16_t>(3000, 0)) << c.what;
        EXPECT_EQ(V(0).EchoTarget, c.delay ? MixerState.EchoDiscard : MixerState.EchoAccum) << c.what;
    }
}

TEST_F(MixerEcho, EchoWritingOffSilencesWhatIsAlreadyInTheRing)
{
    PlayWave();
    Volumes(0, 127);
    Write(DSP_EDL, 1);
    Write(DSP_EON, 0x01);
    Mix16(2000);
    Write(DSP_KOF, 0x01);
    Mix16(100); // the voice has ended; the ring still holds its last 524 values
    Write(DSP_FLG, 0x20);
    EXPECT_EQ(Mix16(600), std::vector<int16_t>(600, 0));
    // Switching it back on starts from a cleared ring.
    for (int32_t& e : MixerState.EchoRing)
        e = 777;
    Write(DSP_FLG, 0x00);
    EXPECT_EQ(Mix16(600), std::vector<int16_t>(600, 0));
}

TEST_F(MixerEcho, IdentityTapsPassTheEchoUnfiltered)
{
    struct Case {
        int taps[8];
        int32_t filterOff;
        int16_t first, later; // echo output at the delay and after it
    };
    const Case cases[] = {
        {{127, 0, 0, 0, 0, 0, 0, 0}, 1, 16002, 16002},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 1, 16002, 16002},
        {{64, 0, 0, 0, 0, 0, 0, 0}, 0, 8001, 8001},
        {{64, 64, 0, 0, 0, 0, 0, 0}, 0, 8001, 16002}, // tap 1 weights the previous echo value
        {{0, 0, 0, 0, 0, 0, 0, 64}, 0, 0, 8001},      // $7F weights the oldest of the eight
        {{-64, 0, 0, 0, 0, 0, 0, 0}, 0, -8001, -8001},
    };
    // Both forms of the filter: the vector unit's (where the build has one) and the portable one.
    for (const bool vector : {true, false}) {
        for (const Case& c : cases) {
            SetUp();
            MixerVectorLoops = vector;
            HoldVoice();
            Volumes(0, 127);
            Taps(c.taps);
            EXPECT_EQ(DspState.EchoFilterOff, c.filterOff);
            Write(DSP_EDL, 1);
            Write(DSP_EON, 0x01);
            const std::vector<int16_t> out = Mix16(524 + 8);
            EXPECT_EQ(out[523], 0);
            EXPECT_EQ(out[524], c.first)
                << c.taps[0] << "," << c.taps[1] << "..." << c.taps[7] << " " << vector;
            EXPECT_EQ(out[524 + 7], c.later)
                << c.taps[0] << "," << c.taps[1] << "..." << c.taps[7] << " " << vector;
        }
    }
    MixerVectorLoops = true;
}

// The portable filter and the vector unit's give the same sound, sample for sample, for filters
// with taps at both ends of their range, in mono and stereo, with feedback through the ring.
TEST_F(MixerEcho, ThePortableFilterSoundsLikeTheVectorOne)
{
    const int tapSets[][8] = {
        {-128, 127, -128, 127, -128, 127, -128, 127},
        {12, -34, 56, -78, 90, -1, 23, 45},
        {127, 127, 127, 127, 127, 127, 127, 127},
    };
    for (const auto& taps : tapSets) {
        for (const int stereo : {0, 1}) {
            std::vector<int16_t> sound[2];
            for (const bool vector : {true, false}) {
                SetUp();
                MixerVectorLoops = vector;
                MixerState.StereoOut = stereo;
                PlayWave(127, 90);
                Volumes(100, 127);
                Taps(taps);
                Write(DSP_EFB, 0x50);
                Write(DSP_EDL, 2);
                Write(DSP_EON, 0x01);
                for (int block = 0; block < 12; block++) {
                    const std::vector<int16_t> out = Mix16(700);
                    sound[vector].insert(sound[vector].end(), out.begin(), out.end());
                }
            }
            MixerVectorLoops = true;
            EXPECT_EQ(sound[0], sound[1]) << taps[0] << "," << taps[1] << " stereo " << stereo;
            EXPECT_NE(std::count(sound[0].begin(), sound[0].end(), 0), static_cast<long>(sound[0].size()));
        }
    }
}

TEST_F(MixerEcho, StereoFiltersEachChannelWithItsOwnHistory)
{
    MixerState.StereoOut = 1;
    HoldVoice(127, 0); // left only
    Volumes(0, 127);
    Taps({64, 64, 0, 0, 0, 0, 0, 0});
    Write(DSP_EDL, 1);
    Write(DSP_EON, 0x01);
    const int length = 2 * 524;
    const std::vector<int16_t> out = Mix16(length + 8);
    EXPECT_EQ(DspState.EchoLength, length);
    EXPECT_EQ(out[length], 8001);
    EXPECT_EQ(out[length + 2], 16002);
    EXPECT_EQ(out[length + 4], 16002);
    for (int j = 1; j < length + 8; j += 2)
        ASSERT_EQ(out[j], 0) << j;
}

TEST_F(MixerEcho, FeedbackReturnsTheEchoAtEfbOver128EachRound)
{
    struct Case {
        int feedback;
        int16_t rounds[3];
    };
    // 15 samples of 14336: voice value 14112, and 14112 x 127 / 128 = 14001 heard at the delay.
    const Case cases[] = {
        {0x40, {14001, 7000, 3500}},
        {0xC0, {14001, -7000, 3500}},
        {0x00, {14001, 0, 0}},
        {0x7F, {14001, 13891, 13782}},
    };
    for (const Case& c : cases) {
        SetUp();
        PutDirectory(0, 0x1000, 0x1000);
        PutBlock(0x1000, 0xB1, 7); // one block, end without loop
        KeyOnDirect(0, 127, 0x1000);
        Volumes(0, 127);
        Write(DSP_EFB, c.feedback);
        Write(DSP_EDL, 1);
        Write(DSP_EON, 0x01);
        const std::vector<int16_t> out = Mix16(4 * 524);
        for (int round = 1; round <= 3; round++) {
            for (int i = 0; i < 15; i++)
                ASSERT_EQ(out[round * 524 + i], c.rounds[round - 1])
                    << "EFB " << c.feedback << " round " << round;
            EXPECT_EQ(out[round * 524 + 15], 0);
        }
    }
}

TEST_F(MixerEcho, AnUnstableFilterSaturatesInsteadOfOverflowing)
{
    HoldVoice();
    V(0).Sample = 32767;
    Volumes(127, 127);
    Taps({127, 127, 127, 127, 127, 127, 127, 127});
    Write(DSP_EFB, 0x7F);
    Write(DSP_EDL, 1);
    Write(DSP_EON, 0x01);
    std::vector<int16_t> out;
    for (int block = 0; block < 200; block++)
        out = Mix16(512);
    for (int32_t e : MixerState.EchoRing)
        ASSERT_LE(std::abs(e), 1 << 20);
    EXPECT_EQ(out, std::vector<int16_t>(512, 32767));
}

} // namespace
