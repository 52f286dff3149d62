// Envelopes: the rate formula, how long each movement takes, the sustain level, the key-on start
// stages and the rules that stop GAIN/ADSR writes from changing a voice.
#include <functional>

#include "tests/sound/dsp_fixture.h"

namespace {

// Each helper drives voice 0's envelope one KorEnvTick at a time. KorEnvTick returning zero means
// the voice ended on that tick.
class DspEnvelope : public DspFixture {
  protected:
    // Ticks voice 0 until `done` holds; returns the number of ticks, or -1 after `limit`.
    static int TicksUntil(const std::function<bool(const Voice&)>& done, int limit = 1000000)
    {
        // The predicate is checked before the running flag, so a condition met on the tick that
        // ends the voice still counts. The result is -1 only when the voice stops first or `limit`
        // runs out.
        for (int t = 1; t <= limit; t++) {
            const int going = KorEnvTick(0, V(0));
            if (done(V(0))) return t;
            if (!going) return -1;
        }
        return -1;
    }
    static int TicksUntilSilent(int limit = 1000000)
    {
        // The count includes the tick on which KorEnvTick reports the end. A result of -1 means
        // the voice was still running after `limit` ticks.
        for (int t = 1; t <= limit; t++)
            if (!KorEnvTick(0, V(0))) return t;
        return -1;
    }
    static void KeyOnAdsr(int adsr1, int adsr2)
    {
        // Both sides get volume 127, so the level checks below are 127 × height / 128.
        Write(DSP_VOLL, 127);
        Write(DSP_VOLR, 127);
        Write(DSP_ADSR1, adsr1);
        Write(DSP_ADSR2, adsr2);
        // KON is written last, because the key-on reads ADSR1 and ADSR2 to choose the start stage.
        Write(DSP_KON, 1);
    }
};

TEST_F(DspEnvelope, RateIsStepsPerMillisecondAtTheOutputRate)
{
    struct Case {
        int32_t stage, ms, playbackRate, expectedRate, expectedDir;
    };
    // The expected rates fit 65536000 × steps / (ms × rate), with 64 steps for attack, 128 for
    // release, 619 for decay and sustain and 55 for the bent line. For example, attack at 4100 ms
    // and 32000 Hz gives 4194304000 / 131200000 = 31.
    const Case cases[] = {
        {STAGE_ATTACK, 4100, 32000, 31, 1},   {STAGE_RELEASE, 8, 32000, 32768, 1},
        {STAGE_DECAY, 37, 22050, 49723, 1},   {STAGE_INC_BENT, 2, 48000, 37546, 1},
        {STAGE_SUSTAIN, 38000, 8000, 133, 1}, {STAGE_SUSTAIN, -1, 32000, 0, 0}, // never
        {STAGE_ATTACK, 0, 32000, 0, 1},       {STAGE_ATTACK, 40, 0, 0, 1},      // no output yet
    };
    for (const Case& c : cases) {
        MixerState.PlaybackRate = c.playbackRate;
        V(0).Stage = c.stage;
        // The target 99 is stored unchanged in every case. Only ms -1 clears the direction; a zero
        // ms or zero output rate gives rate 0 but keeps direction 1.
        KorApplyEnvRate(0, c.ms, 1, 99);
        EXPECT_EQ(V(0).EnvRate, c.expectedRate) << c.ms << " ms at " << c.playbackRate;
        EXPECT_EQ(V(0).EnvDir, c.expectedDir);
        EXPECT_EQ(V(0).EnvTarget, 99);
    }
}

TEST_F(DspEnvelope, AttackTakesTheTimeOfItsTable)
{
    for (int attack = 0; attack < 15; attack++) {
        SetUp();
        // The top three ADSR2 bits of $E0 are 7, so the decay target is (7 + 1) × 127 >> 3 = 127,
        // the attack's own peak.
        KeyOnAdsr(0x80 | attack, 0xE0); // sustain level 8: attack goes straight to sustain
        ASSERT_EQ(V(0).Stage, STAGE_ATTACK);
        const int ticks = TicksUntil([](const Voice& v) { return v.Stage != STAGE_ATTACK; });
        EXPECT_EQ(V(0).Stage, STAGE_SUSTAIN);
        EXPECT_EQ(V(0).Env, 127);
        EXPECT_EQ(V(0).EnvFine, 0x7F000000);
        // The chip: attack N steps +32 at rate 2N + 1, so 0 reaches $7E0 in 63 steps, one every
        // period of that rate (samples between steps, from the rate table: rate 1 = 2048, 3 = 1280,
        // 5 = 768, 7 = 512, ... 29 = 3).
        static constexpr int PERIOD_OF_ODD_RATE[15] = {2048, 1280, 768, 512, 320, 192, 128, 80,
                                                       48,   32,   20,  12,  8,   5,   3};
        // Attack 0 expects 63 × 2048 = 129024 ticks, accepted within 4 % plus 2, about ±5163.
        const double expectedTicks = 63.0 * PERIOD_OF_ODD_RATE[attack];
        EXPECT_NEAR(ticks, expectedTicks, expectedTicks * 0.04 + 2) << "attack " << attack;
    }
}

TEST_F(DspEnvelope, DecayStopsAtTheSustainLevel)
{
    EmuSettings.SoundSync = 0; // attack 15 starts at full height
    for (int level = 0; level < 7; level++) {
        SetUp();
        EmuSettings.SoundSync = 0;
        // ADSR1 $FF means ADSR mode, attack 15 and the fastest decay. ADSR2 holds the level in
        // bits 7-5 and sustain rate 0.
        KeyOnAdsr(0xFF, level << 5 | 0x00); // fastest decay, sustain rate 0 (never)
        ASSERT_EQ(V(0).Stage, STAGE_DECAY);
        // Level 0 gives 1 × 127 >> 3 = 15, and level 6 gives 889 >> 3 = 111.
        const int target = (level + 1) * 127 >> 3;
        EXPECT_EQ(V(0).EnvTarget, target);
        TicksUntil([](const Voice& v) { return v.Stage != STAGE_DECAY; });
        EXPECT_EQ(V(0).Stage, STAGE_SUSTAIN) << "level " << level;
        // The last decay step may land on the target or one below it.
        EXPECT_LE(V(0).Env, target);
        EXPECT_GE(V(0).Env, target - 1);
        // Sustain rate 0 never moves.
        EXPECT_EQ(V(0).EnvRate, 0);
        // With sustain rate 0 the voice never ends: 20000 ticks pass without KorEnvTick returning
        // zero.
        EXPECT_EQ(TicksUntilSilent(20000), -1);
    }
}

TEST_F(DspEnvelope, SustainDecaysExponentiallyUntilTheVoiceEnds)
{
    EmuSettings.SoundSync = 0;
    // Level bits 7 put the target at 127, and with SoundSync 0 attack 15 starts there, so key-on
    // goes straight to sustain.
    KeyOnAdsr(0xFF, 0xFF); // sustain level 8 and the fastest sustain rate (18 ms)
    ASSERT_EQ(V(0).Stage, STAGE_SUSTAIN);
    ASSERT_EQ(V(0).Env, 127);
    // 619 steps bring 127 down to about 11 in 18 ms.
    TicksUntil([](const Voice& v) { return v.Env <= 11; });
    const int ticks = TicksUntilSilent();
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(V(0).Stage, STAGE_SILENT);
    // An envelope that runs out sets voice 0's ENDX bit and drops it from APU.VoicesKeyed.
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
    EXPECT_EQ(APU.VoicesKeyed, 0);
}

struct StartCase {
    int soundSync, adsr1, adsr2;
    int32_t stage, env;
    // For height 127 this is 127 × 127 / 128 = 126.
    int32_t level; // volume 127 x height / 128, rounded toward zero
};

TEST_F(DspEnvelope, KeyOnStartsInTheStageTheRatesAllow)
{
    // With SoundSync 1 these keys start attack at 0. With SoundSync 0 an $8F key starts at 127 in
    // decay, or in sustain when the level bits are 7, as in $E1.
    const StartCase cases[] = {
        {1, 0x8F, 0x00, STAGE_ATTACK, 0, 0},      // 1 ms attack when the pump runs per line
        {0, 0x8F, 0x00, STAGE_DECAY, 127, 126},   // otherwise the voice starts at full height
        {0, 0x8F, 0xE1, STAGE_SUSTAIN, 127, 126}, // sustain level 8 skips the decay
        {0, 0x8F, 0x60, STAGE_DECAY, 127, 126},   {1, 0x80, 0x60, STAGE_ATTACK, 0, 0},
    };
    for (const StartCase& c : cases) {
        SetUp();
        EmuSettings.SoundSync = c.soundSync;
        KeyOnAdsr(c.adsr1, c.adsr2);
        EXPECT_EQ(V(0).Stage, c.stage) << std::hex << c.adsr1 << " " << c.adsr2 << " sync " << c.soundSync;
        EXPECT_EQ(V(0).Env, c.env);
        // EnvFine holds the height in its top byte, for example 127 << 24 = $7F000000.
        EXPECT_EQ(V(0).EnvFine, c.env << 24);
        EXPECT_EQ(V(0).LevelL, c.level);
        // Every start case has a nonzero rate, including sustain rate 1 in the $E1 case.
        EXPECT_NE(V(0).EnvRate, 0);
    }
}

TEST_F(DspEnvelope, WritingTheSameAdsrValueDoesNotRestartTheRate)
{
    KeyOnAdsr(0x80, 0x00);
    // This rate was computed at the fixture's 32000 Hz.
    const int32_t rateAt32k = V(0).EnvRate;
    MixerState.PlaybackRate = 16000;
    // The rate stays at its 32000 Hz value although the output is now 16000 Hz, because the value
    // written matches the one already held.
    Write(DSP_ADSR1, 0x80);
    EXPECT_EQ(V(0).EnvRate, rateAt32k);
    // Attack 1 at 16000 Hz: 65536000 × 64 / (2600 × 16000) = 100.
    Write(DSP_ADSR1, 0x81);
    EXPECT_EQ(V(0).EnvRate, 65536000ll * 64 / (2600 * 16000));
    // The same $80 now changes the register, so the rate is recomputed at 16000 Hz: 4194304000 /
    // 65600000 = 63.
    Write(DSP_ADSR1, 0x80);
    EXPECT_EQ(V(0).EnvRate, 65536000ll * 64 / (4100 * 16000));
}

TEST_F(DspEnvelope, ReleaseEndsTheVoiceAbout16MsAfterFullHeight)
{
    KeyOnDirect(0, 127);
    Write(DSP_KOF, 0x01);
    ASSERT_EQ(V(0).Stage, STAGE_RELEASE);
    const int ticks = TicksUntilSilent();
    // At 32000 Hz, 16 ms is 512 ticks; the test allows ±8.
    EXPECT_NEAR(ticks, 16 * 32, 8);
    EXPECT_EQ(Read(DSP_ENDX), 0x01);
}

TEST_F(DspEnvelope, GainAndAdsrWritesCannotChangeAVoiceInRelease)
{
    KeyOnAdsr(0x8A, 0xE0);
    Write(DSP_KOF, 0x01);
    const int32_t rate = V(0).EnvRate;
    Write(DSP_GAIN, 0x1F);
    Write(DSP_GAIN, 0xC5);
    Write(DSP_ADSR1, 0x8B);
    EXPECT_EQ(V(0).Stage, STAGE_RELEASE);
    EXPECT_EQ(V(0).EnvMode, ENV_RELEASE);
    EXPECT_EQ(V(0).EnvRate, rate);
    // Env is 0 because with SoundSync 1 the attack starts at 0 and no tick has run. None of the
    // GAIN writes raised it.
    EXPECT_EQ(V(0).Env, 0);
}

TEST_F(DspEnvelope, DirectGainOfZeroHoldsTheVoiceWithoutEndingIt)
{
    KeyOnDirect(0, 64);
    EXPECT_EQ(V(0).Env, 64);
    // Direct GAIN 0 sets the height at once but keeps the voice in STAGE_GAIN, so it neither ticks
    // toward silence nor sets ENDX.
    Write(DSP_GAIN, 0x00);
    EXPECT_EQ(V(0).Env, 0);
    EXPECT_EQ(V(0).Stage, STAGE_GAIN);
    EXPECT_EQ(TicksUntilSilent(50000), -1);
    EXPECT_EQ(Read(DSP_ENDX), 0);
}

TEST_F(DspEnvelope, LinearIncreaseClimbsToFullHeightAndBecomesDirect)
{
    KeyOnDirect(0, 0);
    // $C0 selects linear increase, and the low five bits are its rate.
    Write(DSP_GAIN, 0xC0 | 20); // 48 ms
    EXPECT_EQ(V(0).Stage, STAGE_INC_LINEAR);
    EXPECT_EQ(V(0).Env, 0);
    const int ticks = TicksUntil([](const Voice& v) { return v.Stage != STAGE_INC_LINEAR; });
    EXPECT_EQ(V(0).Stage, STAGE_GAIN);
    EXPECT_EQ(V(0).EnvMode, ENV_DIRECT);
    EXPECT_EQ(V(0).Env, 127);
    EXPECT_EQ(V(0).EnvRate, 0);
    // 48 ms × 32 ticks per ms = 1536, times 63/64 is 1512 ticks, accepted within 1536 / 50 = 30.
    EXPECT_NEAR(ticks, 48 * 32 * 63 / 64, 48 * 32 / 50);
}

TEST_F(DspEnvelope, BentLineClimbsAQuarterAsFastAbove95)
{
    KeyOnDirect(0, 0);
    Write(DSP_GAIN, 0xE0 | 15); // 160 ms
    EXPECT_EQ(V(0).Stage, STAGE_INC_BENT);
    const int below = TicksUntil([](const Voice& v) { return v.Env >= 95; });
    const int envAtBend = V(0).Env;
    const int above = TicksUntil([](const Voice& v) { return v.Stage == STAGE_GAIN; });
    EXPECT_EQ(V(0).Env, 127);
    const double perUnitBelow = static_cast<double>(below) / envAtBend;
    // Ticks per unit of height are compared below and above the bend at 95. Above it they should
    // take about four times as long.
    const double perUnitAbove = static_cast<double>(above) / (126 - envAtBend);
    EXPECT_NEAR(perUnitAbove / perUnitBelow, 4.0, 0.3);
}

TEST_F(DspEnvelope, LinearDecreaseStepsByTwoAndEnds)
{
    KeyOnDirect(0, 100);
    Write(DSP_GAIN, 0x80 | 28); // 8 ms
    EXPECT_EQ(V(0).Stage, STAGE_DEC_LINEAR);
    int last = V(0).Env;
    int ticks = 0;
    while (KorEnvTick(0, V(0))) {
        ticks++;
        // Every tick either keeps the height or lowers it by exactly 2.
        EXPECT_TRUE(V(0).Env == last || V(0).Env == last - 2) << V(0).Env << " after " << last;
        last = V(0).Env;
    }
    EXPECT_EQ(V(0).Stage, STAGE_SILENT);
    // 50 of the 64 steps of an 8 ms movement.
    EXPECT_NEAR(ticks, 8 * 32 * 50 / 64, 3);
}

TEST_F(DspEnvelope, ExponentialDecreaseUsesHalfTheSustainTime)
{
    KeyOnDirect(0, 127);
    Write(DSP_GAIN, 0xA0 | 30); // sustain time 37 ms, halved
    EXPECT_EQ(V(0).Stage, STAGE_DEC_EXP);
    // Rate 30's 37 ms halves to 18 by integer division: 65536000 × 619 / 576000 = 70428.
    EXPECT_EQ(V(0).EnvRate, 65536000ll * 619 / (18 * 32000));
    Write(DSP_GAIN, 0xA0); // rate 0: never
    EXPECT_EQ(V(0).EnvRate, 0);
}

TEST_F(DspEnvelope, AdsrAfterAGainModeWaitsForTheNextKeyOn)
{
    KeyOnDirect(0, 50);
    // With a GAIN mode active, an ADSR1 write with bit 7 set changes neither the mode nor the
    // stage.
    Write(DSP_ADSR1, 0x8F);
    EXPECT_EQ(V(0).EnvMode, ENV_DIRECT);
    EXPECT_EQ(V(0).Stage, STAGE_GAIN);
    EmuSettings.SoundSync = 0;
    // Only this key-on switches to ADSR; with SoundSync 0, attack 15 starts at full height and so
    // in decay.
    Write(DSP_KON, 0x01);
    EXPECT_EQ(V(0).EnvMode, ENV_ADSR);
    EXPECT_EQ(V(0).Stage, STAGE_DECAY);
}

TEST_F(DspEnvelope, LevelsFollowTheHeightAfterEveryStep)
{
    MixerState.StereoOut = 1;
    Write(DSP_VOLL, 100);
    // $9C is -100 as a signed byte.
    Write(DSP_VOLR, 0x9C); // -100
    Write(DSP_ADSR1, 0x85);
    Write(DSP_ADSR2, 0xE0);
    Write(DSP_KON, 1);
    // The loop checks the levels after every attack tick, for at most 2000 ticks.
    for (int t = 0; t < 2000 && V(0).Stage == STAGE_ATTACK; t++) {
        KorEnvTick(0, V(0));
        // Volume x height / 128, rounded toward zero as C++ division rounds.
        ASSERT_EQ(V(0).LevelL, 100 * V(0).Env / 128);
        ASSERT_EQ(V(0).LevelR, -100 * V(0).Env / 128);
    }
}

} // namespace
