// The DSP register port: key-on/key-off bookkeeping, registers that read back differently from what
// was written, pitch to step, volumes, FLG, and the rebuild after a load.
#include "tests/sound/dsp_fixture.h"

namespace {

using DspRegisters = DspFixture;

// After voice 2 is keyed, KON reads $04.
TEST_F(DspRegisters, KeyOnOfZeroChangesNothingNotEvenTheRegister)
{
    KeyOnDirect(2);
    ASSERT_EQ(Read(DSP_KON), 0x04);
    // A zero write leaves KON, APU.VoicesKeyed and the voice's stage as they were.
    Write(DSP_KON, 0);
    EXPECT_EQ(Read(DSP_KON), 0x04);
    EXPECT_EQ(APU.VoicesKeyed, 0x04);
    EXPECT_EQ(V(2).Stage, STAGE_GAIN);
}

TEST_F(DspRegisters, KeyOnKeepsTheKeyedVoicesAndClearsTheirKeyOffAndEndBits)
{
    // All bits are set first, so only the keyed voices' bits are seen to clear: $FF with bits 0
    // and 3 cleared is $F6.
    APU.DspRegs[DSP_ENDX] = 0xFF;
    APU.DspRegs[DSP_KOF] = 0xFF;
    KeyOnDirect(0);
    KeyOnDirect(3);
    // Two separate key-ons add up to $09 in KON.
    EXPECT_EQ(Read(DSP_KON), 0x09);
    EXPECT_EQ(APU.VoicesKeyed, 0x09);
    EXPECT_EQ(Read(DSP_KOF), 0xF6);
    EXPECT_EQ(Read(DSP_ENDX), 0xF6);
}

TEST_F(DspRegisters, KeyOffReleasesOnlyKeyedVoicesAndStoresTheValue)
{
    KeyOnDirect(1);
    // Only voice 1 is released. KON loses that voice, while KOF keeps exactly the value written.
    Write(DSP_KOF, 0x03); // voice 0 was never keyed
    EXPECT_EQ(V(1).Stage, STAGE_RELEASE);
    EXPECT_EQ(V(1).EnvMode, ENV_RELEASE);
    EXPECT_EQ(V(0).Stage, STAGE_SILENT);
    EXPECT_EQ(APU.VoicesKeyed, 0);
    EXPECT_EQ(Read(DSP_KON), 0);
    EXPECT_EQ(Read(DSP_KOF), 0x03);
    Write(DSP_KOF, 0);
    EXPECT_EQ(Read(DSP_KOF), 0);
}

TEST_F(DspRegisters, EndBitsCannotBeWritten)
{
    APU.DspRegs[DSP_ENDX] = 0x81;
    // Any ENDX write clears every bit, whatever value is written.
    Write(DSP_ENDX, 0xFF);
    EXPECT_EQ(Read(DSP_ENDX), 0);
}

TEST_F(DspRegisters, RegistersAbove7FAreIgnoredOnWriteAndMirrorOnRead)
{
    Write(0x0C, 0x40);
    Write(0x8C, 0x11);
    EXPECT_EQ(APU.DspRegs[0x0C], 0x40);
    // In mono both master volumes become the mean magnitude: (|64| + |0|) / 2 = 32.
    EXPECT_EQ(DspState.MasterVolL, 32); // mono: the mean magnitude of 64 and 0
    EXPECT_EQ(Read(0x8C), 0x40);
    // A write to $84 does not reach $04, and a read of $8C returns $0C.
    Write(0x84, 0x22);
    EXPECT_EQ(Read(0x04), 0);
}

TEST_F(DspRegisters, PitchModulationNeverAppliesToVoiceZero)
{
    // PitchModVoices always drops bit 0, while PMON reads back the full value written.
    Write(DSP_PMON, 0x01);
    EXPECT_EQ(DspState.PitchModVoices, 0);
    Write(DSP_PMON, 0xFF);
    EXPECT_EQ(DspState.PitchModVoices, 0xFE);
    EXPECT_EQ(Read(DSP_PMON), 0xFF);
}

TEST_F(DspRegisters, NoiseEnableSetsEachVoiceKind)
{
    // Each voice's Kind is its NON bit: $82 sets voices 1 and 7.
    Write(DSP_NON, 0x82);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(V(i).Kind, (0x82 >> i) & 1) << "voice " << i;
}

struct PitchCase {
    int pitchLow, pitchHigh;
    int32_t playbackRate;
    int fixFrequency;
    int32_t expectedHz;
    uint32_t expectedStep;
};

TEST_F(DspRegisters, PitchBecomesAStepAtTheOutputRate)
{
    // PitchHz is 14-bit pitch × 8, and Step is PitchHz × 65536 / output rate. For example, $1000
    // gives 32768 Hz, and 32768 × 65536 / 32000 = 67108. FixFrequency scales the step by 98/100.
    // $FFFF counts as $3FFF, giving 131064 Hz and step 268419.
    const PitchCase cases[] = {
        {0x00, 0x10, 32768, 0, 32768, 0x10000}, // pitch $1000 at 32768 Hz: one source sample each
        {0x00, 0x10, 32000, 0, 32768, 67108},   // 2.4 % fast against 32000 Hz
        {0x00, 0x10, 32000, 1, 32768, 67108 * 98 / 100},
        {0x00, 0x08, 16000, 0, 16384, 67108},       // half pitch at half rate
        {0xFF, 0xFF, 32000, 0, 0x3FFF * 8, 268419}, // only 14 bits count
        {0x01, 0x00, 8000, 0, 8, 65},
    };
    for (const PitchCase& c : cases) {
        SetUp();
        MixerState.PlaybackRate = c.playbackRate;
        EmuSettings.FixFrequency = c.fixFrequency;
        // $52 and $53 are voice 5's pitch registers (5 × 16 + 2 and + 3).
        Write(0x52, c.pitchLow);
        Write(0x53, c.pitchHigh);
        EXPECT_EQ(V(5).PitchHz, c.expectedHz) << std::hex << c.pitchHigh << c.pitchLow;
        EXPECT_EQ(V(5).Step, c.expectedStep)
            << std::hex << c.pitchHigh << c.pitchLow << " at " << std::dec << c.playbackRate;
    }
}

TEST_F(DspRegisters, StepIsLeftAloneUntilThereIsAnOutputRate)
{
    MixerState.PlaybackRate = 0;
    V(0).Step = 1234;
    // $03 is voice 0's pitch high byte. PitchHz is still set, but with no output rate the step
    // keeps its old value.
    Write(0x03, 0x10);
    EXPECT_EQ(V(0).PitchHz, 32768);
    EXPECT_EQ(V(0).Step, 1234u);
}

TEST_F(DspRegisters, NoiseVoicesStepAtTheNoiseClock)
{
    MixerState.PlaybackRate = 32000;
    Write(DSP_NON, 0x01);
    Write(0x03, 0x10); // pitch is replaced by the noise clock
    // FLG low bits $1F give 32000 Hz noise, so the noise voice steps $10000 at a 32000 Hz output.
    Write(DSP_FLG, 0x1F);
    EXPECT_EQ(DspState.NoiseHz, 32000);
    EXPECT_EQ(V(0).Step, 0x10000u);
    const uint32_t sampleVoiceStep = V(1).Step;
    // $0F gives 400 Hz, and 400 × 65536 / 32000 = 819. Voice 1 plays no noise, so its step is not
    // touched.
    Write(DSP_FLG, 0x0F);
    EXPECT_EQ(DspState.NoiseHz, 400);
    EXPECT_EQ(V(0).Step, 400u * 65536 / 32000);
    EXPECT_EQ(V(1).Step, sampleVoiceStep);
}

TEST_F(DspRegisters, MonoVoiceVolumeIsTheMeanMagnitude)
{
    struct Case {
        int stereo, left, right;
        int16_t volL, volR;
        int16_t levelL, levelR; // at height 64
    };
    // In mono, VolL becomes the mean magnitude while VolR stays as written: (100 + 60) / 2 = 80.
    // Levels are volume × 64 / 128, so 80 gives 40, and -1 gives -0.5, which truncates to 0.
    const Case cases[] = {
        {1, 100, -60, 100, -60, 50, -30},
        {0, 100, -60, 80, -60, 40, -30},
        {0, -128, -128, 128, -128, 64, -64},
        {1, -1, 1, -1, 1, 0, 0}, // -64 / 128 rounds toward zero
    };
    for (const Case& c : cases) {
        SetUp();
        MixerState.StereoOut = c.stereo;
        V(0).Env = 64;
        // $00 and $01 are voice 0's VOLL and VOLR. The value is masked to the byte the register
        // holds.
        Write(0x00, c.left & 0xFF);
        Write(0x01, c.right & 0xFF);
        EXPECT_EQ(V(0).VolL, c.volL) << c.left << "," << c.right;
        EXPECT_EQ(V(0).VolR, c.volR);
        EXPECT_EQ(V(0).LevelL, c.levelL);
        EXPECT_EQ(V(0).LevelR, c.levelR);
    }
}

TEST_F(DspRegisters, MasterVolumeFollowsTheRegistersUnlessTheDspIsSilent)
{
    MixerState.StereoOut = 1;
    Write(DSP_MVOLL, 100);
    Write(DSP_MVOLR, 0xC4); // -60
    EXPECT_EQ(DspState.MasterOut[0], 100);
    EXPECT_EQ(DspState.MasterOut[1], -60);
    EmuSettings.ReverseStereo = 1;
    // With ReverseStereo, MVOLL lands in MasterOut[1] and the earlier -60 moves to MasterOut[0].
    Write(DSP_MVOLL, 90);
    EXPECT_EQ(DspState.MasterOut[1], 90);
    EXPECT_EQ(DspState.MasterOut[0], -60);
    // With the DSP silent, both master volumes and both outputs are forced to 127, whatever is
    // written.
    EmuSettings.DspSilent = 1;
    Write(DSP_MVOLL, 10);
    EXPECT_EQ(DspState.MasterVolL, 127);
    EXPECT_EQ(DspState.MasterVolR, 127);
    EXPECT_EQ(DspState.MasterOut[0], 127);
    EXPECT_EQ(DspState.MasterOut[1], 127);
}

TEST_F(DspRegisters, EnvelopeHeightReadsBackOnlyWhenAskedFor)
{
    struct Case {
        int heightReading, fix;
        int32_t stage;
        int expected;
    };
    const Case cases[] = {
        {0, 0, STAGE_SUSTAIN, 0}, {1, 0, STAGE_SUSTAIN, 77}, {0, 1, STAGE_SUSTAIN, 77}, {1, 0, STAGE_GAIN, 0},
        {0, 1, STAGE_GAIN, 77},   {1, 1, STAGE_SILENT, 0},   {1, 0, STAGE_RELEASE, 77}, {0, 0, STAGE_GAIN, 0},
    };
    // The loop needs no SetUp, because each case sets every input the read depends on.
    for (const Case& c : cases) {
        EmuSettings.SoundEnvelopeHeightReading = c.heightReading;
        GameFixes.EnvelopeReadFix = static_cast<uint8_t>(c.fix);
        V(3).Stage = c.stage;
        V(3).Env = 77;
        // $38 is voice 3's envelope register. Height reading shows the height in sustain and
        // release but not in GAIN. EnvelopeReadFix shows it in sustain and GAIN. A silent voice
        // always reads 0.
        EXPECT_EQ(Read(0x38), c.expected)
            << "reading " << c.heightReading << " fix " << c.fix << " stage " << c.stage;
    }
}

TEST_F(DspRegisters, OutputReadBackOrsTheTwoBytesOfTheSample)
{
    struct Case {
        int32_t stage;
        int16_t sample;
        int expected;
    };
    // The read ORs the two bytes of the sample: $FFFE gives $FF, $1234 gives $12 | $34 = $36, and
    // $0100 gives $01.
    const Case cases[] = {
        {STAGE_SUSTAIN, -2, 0xFF},
        {STAGE_SUSTAIN, 0x1234, 0x36},
        {STAGE_GAIN, 0x0100, 0x01},
        {STAGE_SILENT, 0x1234, 0},
    };
    for (const Case& c : cases) {
        V(6).Stage = c.stage;
        V(6).Sample = c.sample;
        EXPECT_EQ(Read(0x69), c.expected) << c.sample;
    }
}

TEST_F(DspRegisters, SoftResetSilencesEveryVoiceAndMutes)
{
    KeyOnDirect(0);
    KeyOnDirect(4);
    APU.DspRegs[DSP_ENDX] = 0x02;
    // FLG bit 7 silences all voices, clears KON, KOF and ENDX, mutes the output and resets the
    // noise register to 1. FLG keeps the value written.
    Write(DSP_FLG, 0xE0);
    EXPECT_EQ(Read(DSP_FLG), 0xE0);
    EXPECT_EQ(Read(DSP_KON), 0);
    EXPECT_EQ(Read(DSP_KOF), 0);
    EXPECT_EQ(Read(DSP_ENDX), 0);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(V(i).Stage, STAGE_SILENT);
    EXPECT_EQ(MixerState.Muted, 1);
    EXPECT_EQ(MixerState.NoiseReg, 1u);
    // Writing FLG with bit 6 clear un-mutes.
    Write(DSP_FLG, 0x20);
    EXPECT_EQ(MixerState.Muted, 0);
    Write(DSP_FLG, 0x40);
    EXPECT_EQ(MixerState.Muted, 1);
}

TEST_F(DspRegisters, FeedbackAndCoefficientsAreSigned)
{
    // EFB $80 reads as -128.
    Write(DSP_EFB, 0x80);
    EXPECT_EQ(DspState.EchoFeedback, -128);
    // $3F is FIR tap 3, and $FF becomes -1.
    Write(0x3F, 0xFF);
    EXPECT_EQ(MixerState.FirTaps[3], -1);
    EXPECT_EQ(DspState.EchoFilterOff, 0);
    // Here only tap 3 was written, so setting it to 0 sets EchoFilterOff.
    Write(0x3F, 0x00);
    EXPECT_EQ(DspState.EchoFilterOff, 1);
}

TEST_F(DspRegisters, AfterLoadRebuildsDerivedValuesAndTamesDamagedOnes)
{
    MixerState.StereoOut = 1;
    APU.DspRegs[DSP_FLG] = 0x00;
    APU.DspRegs[DSP_EON] = 0x01;
    // EDL 2 gives an echo length of 2 × 512 × 2 = 2048.
    APU.DspRegs[DSP_EDL] = 0x02;
    APU.DspRegs[DSP_EFB] = 0xC0;
    APU.DspRegs[0x0F] = 0x40;
    DspState.EchoPos = -7;
    DspState.EchoOn = 1;
    DspState.MasterVolL = 30000;
    DspState.MasterVolR = -5;
    Voice& v = V(2);
    v.Stage = 99;
    v.Env = 100000;
    v.VolL = 20000;
    v.LevelL = 32000;
    v.BlockAddr = -20;
    v.BlockIndex = 0x800000;
    v.SourceNumber = 0x1234;
    v.PitchHz = 0x1000 << 3;
    v.HistorySaved[0] = -3;
    v.HistorySaved[1] = 9;
    Voice& w = V(3);
    w.Stage = STAGE_SUSTAIN;
    w.Env = 64;
    w.VolL = 100;
    w.VolR = -100;
    w.PitchHz = 32768;

    // KorSoundAfterLoad rebuilds the derived state from APU.DspRegs and the stored voice fields.
    KorSoundAfterLoad();

    EXPECT_EQ(DspState.EchoWriteOn, 1);
    // The echo is rebuilt from the registers: EFB $C0 gives -64 and register $0F gives tap 0 = 64.
    // FLG 0 turns echo writes on, and the damaged position -7 becomes 0.
    EXPECT_EQ(DspState.EchoLength, 2 * 512 * 2);
    EXPECT_EQ(DspState.EchoPos, 0);
    EXPECT_EQ(DspState.EchoOn, 1);
    EXPECT_EQ(DspState.EchoFeedback, -64);
    EXPECT_EQ(MixerState.FirTaps[0], 64);
    EXPECT_EQ(DspState.EchoFilterOff, 0);
    EXPECT_EQ(V(0).EchoTarget, MixerState.EchoAccum);
    EXPECT_EQ(V(1).EchoTarget, MixerState.EchoDiscard);
    // A master volume of 30000 comes out as 128, while -5 is kept.
    EXPECT_EQ(DspState.MasterOut[0], 128);
    EXPECT_EQ(DspState.MasterOut[1], -5);

    // The out-of-range voice is brought back into range: stage 99 becomes silent, height and level
    // become 127, and its block position is sent past $FFF6 with STOP_MARK, so it plays silence
    // and ends.
    EXPECT_EQ(v.Stage, STAGE_SILENT);
    EXPECT_EQ(v.Env, 127);
    EXPECT_EQ(v.LevelL, 127);
    EXPECT_GT(static_cast<uint32_t>(v.BlockAddr), 0xFFF6u); // plays silence and ends
    EXPECT_EQ(v.BlockIndex, STOP_MARK);
    // Only the low byte of the source number is kept: $1234 becomes $34.
    EXPECT_EQ(v.SourceNumber, 0x34);
    // The working history is taken from HistorySaved.
    EXPECT_EQ(v.History[0], -3);
    EXPECT_EQ(v.History[1], 9);

    // A normal voice is marked for decoding again. Its step is rebuilt from PitchHz at 32000 Hz
    // (67108), and EnvFine is Env << 24.
    EXPECT_EQ(w.NeedDecode, 1);
    EXPECT_EQ(w.Step, 67108u);
    EXPECT_EQ(w.EnvFine, 64 << 24);
}

TEST_F(DspRegisters, HistoryIsSavedTruncatedTo16Bits)
{
    // Each saved value keeps its low 16 bits as signed: $12345 becomes $2345, and -40000 becomes
    // 25536.
    V(7).History[0] = 0x12345;
    V(7).History[1] = -40000;
    KorSaveVoiceHistory();
    EXPECT_EQ(V(7).HistorySaved[0], 0x2345);
    EXPECT_EQ(V(7).HistorySaved[1], static_cast<int16_t>(-40000));
}

} // namespace
