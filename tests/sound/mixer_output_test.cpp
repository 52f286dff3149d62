// The mixer's output: volumes, rounding and clamping in both sample widths, mute, channel order,
// offsets and request sizes, and opening the output.
#include <string>

#include "tests/sound/dsp_fixture.h"

namespace {

class MixerOutput : public DspFixture {
  protected:
    // A keyed voice at full height that holds `sample` for ever.
    static void HoldVoice(int voice, int16_t sample, int left = 127, int right = 127)
    {
        KeyOnDirect(voice, 127);
        // Volume registers take the low byte, so a negative volume such as -60 arrives as its
        // two's-complement byte (0xC4).
        Write(voice * 16 + DSP_VOLL, left & 0xFF);
        Write(voice * 16 + DSP_VOLR, right & 0xFF);
        // With Step and InterpStep at zero and no decode pending, the voice never moves on, so
        // every output sample is built from `sample` alone.
        Voice& v = V(voice);
        v.NeedDecode = 0;
        v.Step = 0;
        v.InterpStep = 0;
        v.Sample = sample;
    }
    // A short sample of one block ending without loop, as directory entry 0 at $1000.
    static void PutShortSample(int nibble)
    {
        PutDirectory(0, 0x1000, 0x1000);
        PutBlock(0x1000, 0xB1, nibble);
    }
};

TEST_F(MixerOutput, FullScaleVoicesRoundTowardZeroAndClamp)
{
    struct Case {
        int voices;
        int16_t sample;
        int16_t expected16;
        uint8_t expected8;
    };
    // Worked case: 32767 x 126 / 128 = 32255, then x 127 / 128 = 32003; two voices sum past 32767
    // and clamp. The 8-bit value is 0x80 plus the 16-bit value / 256 taken toward zero: 32003
    // gives 125 (0xFD), -976 gives -3 (0x7D).
    const Case cases[] = {
        // Level 126 (127 x 127 / 128), voice value 32255, x 127 / 128.
        {1, 32767, 32003, 0xFD},   {2, 32767, 32767, 0xFF}, {1, -32768, -32004, 0x03},
        {2, -32768, -32768, 0x00}, {1, -1000, -976, 0x7D},  {1, 0, 0, 0x80},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int i = 0; i < c.voices; i++)
            HoldVoice(i, c.sample);
        EXPECT_EQ(Mix16(4), std::vector<int16_t>(4, c.expected16)) << c.voices << " x " << c.sample;
        EXPECT_EQ(Mix8(4), std::vector<uint8_t>(4, c.expected8)) << c.voices << " x " << c.sample;
    }
}

TEST_F(MixerOutput, MutedOutputIsSilenceAndTheVoicesStandStill)
{
    PutShortSample(7);
    Write(DSP_ADSR1, 0x80);
    Write(DSP_ADSR2, 0xE0);
    Write(DSP_VOLL, 127);
    Write(DSP_KON, 1);
    Mix16(16);
    // Copy the voice after 16 samples so the muted stretch can be checked against it field by
    // field.
    const Voice before = V(0);
    KorSetMute(1);
    EXPECT_EQ(Mix16(100), std::vector<int16_t>(100, 0));
    // Muted 8-bit output is 0x80, the unsigned midpoint, not 0.
    EXPECT_EQ(Mix8(100), std::vector<uint8_t>(100, 0x80));
    EXPECT_EQ(V(0).Env, before.Env);
    EXPECT_EQ(V(0).EnvAcc, before.EnvAcc);
    EXPECT_EQ(V(0).SubPos, before.SubPos);
    EXPECT_EQ(V(0).BlockIndex, before.BlockIndex);
    EXPECT_EQ(KorSetMute(0), 1);
    // Unmuting lets the envelope move again, which shows the freeze came from the mute alone.
    Mix16(100);
    EXPECT_NE(V(0).EnvAcc, before.EnvAcc);
}

TEST_F(MixerOutput, MonoUsesTheMeanMagnitudeOfTheMasterVolumes)
{
    Write(DSP_MVOLL, 100);
    Write(DSP_MVOLR, 0xC4); // -60
    // Mono takes the mean of the magnitudes, (100 + 60) / 2 = 80, so a negative right volume does
    // not cancel the left.
    EXPECT_EQ(DspState.MasterVolL, 80);
    HoldVoice(0, 16384);
    // 16384 x 126 / 128 = 16128; x 80 / 128.
    EXPECT_EQ(Mix16(3), std::vector<int16_t>(3, 10080));
}

TEST_F(MixerOutput, StereoInterleavesLeftFirstUnlessReversed)
{
    for (int reverse = 0; reverse < 2; reverse++) {
        SetUp();
        MixerState.StereoOut = 1;
        EmuSettings.ReverseStereo = reverse;
        Write(DSP_MVOLL, 127);
        Write(DSP_MVOLR, 64);
        // The voice is heard only on the left, so the right master volume of 64 never shows. Each
        // frame's left value is 16384 x 126 / 128 = 16128, then x 127 / 128 = 16002.
        HoldVoice(0, 16384, 127, 0);
        const std::vector<int16_t> out = Mix16(8);
        for (int frame = 0; frame < 4; frame++) {
            // The left voice volume meets the left master volume on whichever side left is.
            EXPECT_EQ(out[2 * frame + reverse], 16002) << "reverse " << reverse;
            EXPECT_EQ(out[2 * frame + 1 - reverse], 0) << "reverse " << reverse;
        }
    }
}

TEST_F(MixerOutput, StereoChannelsCarryTheirOwnVolumes)
{
    MixerState.StereoOut = 1;
    Write(DSP_MVOLL, 127);
    Write(DSP_MVOLR, 0x81); // -127
    HoldVoice(0, 8192, 64, 127);
    const std::vector<int16_t> out = Mix16(4);
    // Left: 8192 x (64 x 127 / 128 = 63) / 128 = 4032, x 127 / 128. Right: level 126, then x -127.
    EXPECT_EQ(out[0], 4000);
    // 8192 x 126 / 128 = 8064, then x -127 / 128 = -8001.
    EXPECT_EQ(out[1], -8001);
    EXPECT_EQ(out[2], 4000);
}

TEST_F(MixerOutput, SamplesLandAtTheOffset)
{
    HoldVoice(0, 16384);
    std::vector<uint8_t> bytes(16, 0xEE);
    MixerState.Bits16 = 1;
    // The offset is in bytes. Two 16-bit values are written little-endian at bytes 4..7, and bytes
    // 3 and 8 must keep their 0xEE guard.
    KorFillSoundBuffer(bytes.data(), 2, 5); // 16-bit samples start at offset / 2 x 2 = 4
    const int16_t value = 16002;            // 16384 x 126 / 128 = 16128, x 127 / 128
    EXPECT_EQ(bytes[3], 0xEE);
    EXPECT_EQ(bytes[4] | bytes[5] << 8, static_cast<uint16_t>(value));
    EXPECT_EQ(bytes[6] | bytes[7] << 8, static_cast<uint16_t>(value));
    EXPECT_EQ(bytes[8], 0xEE);
    MixerState.Bits16 = 0;
    // The 8-bit pass writes three bytes at 9..11 as 0x80 + 16002 / 256 = 0x80 + 62, leaving byte 8
    // and byte 12 untouched.
    KorFillSoundBuffer(bytes.data(), 3, 9);
    EXPECT_EQ(bytes[8], 0xEE);
    EXPECT_EQ(bytes[9], 0x80 + 62);
    EXPECT_EQ(bytes[11], 0x80 + 62);
    EXPECT_EQ(bytes[12], 0xEE);
}

TEST_F(MixerOutput, AVoiceThatEndsMidBlockStopsContributingThere)
{
    PutShortSample(7); // 14336 x 15 samples, then the voice ends
    KeyOnDirect(0, 127, 0x1000);
    MixerState.PlaybackRate = 32768;
    Write(0x02, 0x00); // recompute the step at the new rate
    const std::vector<int16_t> out = Mix16(32);
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(out[i], 14001) << i;
    for (int i = 15; i < 32; i++)
        EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(V(0).Stage, STAGE_SILENT);
}

// The same sound whether it is asked for in one request or in the pump's 512-value blocks.
TEST_F(MixerOutput, LongRequestsMatchTheSameSoundInBlocks)
{
    auto play = [this](bool inBlocks) {
        // Each run starts from SetUp, so both runs begin with identical DSP state. Echo with
        // feedback, two keyed voices and interpolation all carry state across the block edges.
        SetUp();
        MixerState.StereoOut = 1;
        EmuSettings.InterpolatedSound = 1;
        PutDirectory(0, 0x1000, 0x1009);
        const int wave[16] = {0, 3, 6, 7, 6, 3, 0, -3, -6, -7, -6, -3, 0, 2, 4, 1};
        PutNibbles(0x1000, 0xB0, wave);
        PutNibbles(0x1009, 0xB3, wave);
        Write(DSP_FLG, 0x00);
        Write(DSP_EDL, 2);
        Write(DSP_EFB, 0x40);
        Write(DSP_EVOLL, 60);
        Write(DSP_EVOLR, 60);
        Write(DSP_MVOLL, 100);
        Write(DSP_MVOLR, 100);
        Write(0x1F, 0x40);
        Write(0x2F, 0x20);
        Write(DSP_EON, 0x03);
        Write(DSP_ADSR1, 0x8C);
        Write(DSP_ADSR2, 0x2A);
        Write(DSP_VOLL, 90);
        Write(DSP_VOLR, 40);
        Write(DSP_PITCHH, 0x0C);
        Write(0x11, 80);
        Write(0x13, 0x07);
        Write(0x15, 0x8F);
        Write(0x16, 0xF4);
        Write(DSP_KON, 0x03);
        std::vector<uint8_t> bytes(40000 * 2);
        if (inBlocks) {
            for (int done = 0; done < 40000; done += 512) {
                // 40000 = 78 x 512 + 64, so the last request is 64 values.
                const int values = done + 512 <= 40000 ? 512 : 40000 - done;
                // The byte offset is done x 2 because each value takes two bytes.
                KorFillSoundBuffer(bytes.data(), values, done * 2);
            }
        } else {
            KorFillSoundBuffer(bytes.data(), 40000, 0);
        }
        return bytes;
    };
    const std::vector<uint8_t> whole = play(false);
    const std::vector<uint8_t> blocks = play(true);
    EXPECT_EQ(whole, blocks);
    int nonZero = 0;
    for (uint8_t b : whole)
        nonZero += b != 0;
    // Without this, two silent runs would match trivially.
    EXPECT_GT(nonZero, 10000);
}

// Platform hooks recording what KorSoundInit asked for.
int OpenCalls, OpenedQuality, OpenedStereo, NotifyKind, NotifyCode;
std::string NotifyText;
// Records the arguments and reports failure, so the failed-open path and its notification can be
// checked.
int OpenFails(int quality, int stereo)
{
    OpenCalls++;
    OpenedQuality = quality;
    OpenedStereo = stereo;
    return 0;
}
// Reports success after choosing a rate of its own, so the test sees whether the rate and mute
// state that the hook set survive initialisation.
int OpenAt22050(int quality, int stereo)
{
    OpenFails(quality, stereo);
    MixerState.PlaybackRate = 22050;
    MixerState.Muted = 0;
    return 1;
}
void RecordNotify(int kind, int code, const char* text)
{
    NotifyKind = kind;
    NotifyCode = code;
    NotifyText = text;
}

TEST_F(MixerOutput, SoundInitOpensTheOutputOnlyForARealQuality)
{
    Platform.Notify = RecordNotify;
    struct Case {
        int quality, stereo, sixteenBit;
        int (*open)(int, int);
        int result, calls, rate, muted;
    };
    // Quality 0 and 8 have zero in their low three bits, so the open hook is never called and the
    // result is still 1 with the output muted. Quality 9 keeps 1 in those bits, so the hook is
    // called, fails and triggers the notification.
    const Case cases[] = {
        {0, 1, 1, OpenAt22050, 1, 0, 0, 1}, // no device, no sound
        {8, 0, 0, OpenAt22050, 1, 0, 0, 1}, // only the low three bits count
        {4, 1, 0, OpenAt22050, 1, 1, 22050, 0},
        {9, 0, 1, OpenFails, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        OpenCalls = 0;
        NotifyText.clear();
        Platform.AudioOpen = c.open;
        EmuSettings.SixteenBitSound = c.sixteenBit;
        // Preset values that initialisation must overwrite: the rate ends as 0 unless the hook
        // sets it, and voice 0 ends silent in every case.
        MixerState.PlaybackRate = 12345;
        V(0).Stage = STAGE_SUSTAIN;
        EXPECT_EQ(KorSoundInit(c.quality, c.stereo, 4096), c.result) << "quality " << c.quality;
        EXPECT_EQ(OpenCalls, c.calls);
        EXPECT_EQ(MixerState.PlaybackRate, c.rate);
        EXPECT_EQ(MixerState.Muted, c.muted);
        EXPECT_EQ(MixerState.StereoOut, c.stereo);
        EXPECT_EQ(MixerState.Bits16, c.sixteenBit);
        EXPECT_EQ(MixerState.VoiceMask, 255);
        EXPECT_EQ(V(0).Stage, STAGE_SILENT);
        if (c.calls) {
            EXPECT_EQ(OpenedQuality, c.quality);
            EXPECT_EQ(OpenedStereo, c.stereo);
        }
        if (c.result == 0) {
            EXPECT_EQ(NotifyKind, 4);
            EXPECT_EQ(NotifyCode, 4);
            EXPECT_EQ(NotifyText, "Sound device open failed");
        } else {
            EXPECT_EQ(NotifyText, "");
        }
    }
}

} // namespace
