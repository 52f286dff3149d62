// The clocked DSP's echo: the delay is EDL x 16 ms (EDL x 512 samples; EDL 0 is one 4-byte entry),
// the buffer lives in sound RAM at ESA x $100, and FLG bit 5 stops the writes.
#include <cstdlib>

#include "tests/sound/sdsp_fixture.h"

namespace {

class SdspEchoTest : public SdspFixture {
  protected:
    // A square on voice 0 heard only through the echo: MVOL 0, EVOL $7F, the FIR passing the newest
    // value (FIR7 = $7F), no feedback.
    void StartEchoOnly(int delay, int flags)
    {
        PutSquare(0, 0x1000);
        Write(DSP_MVOLL, 0);
        Write(DSP_MVOLR, 0);
        Write(DSP_EVOLL, 0x7F);
        Write(DSP_EVOLR, 0x7F);
        for (int tap = 0; tap < 8; tap++)
            Write(tap * 16 + DSP_COEF, tap == 7 ? 0x7F : 0);
        Write(DSP_EFB, 0);
        Write(DSP_ESA, 0x80);
        Write(DSP_EDL, delay);
        Write(DSP_EON, 0x01);
        Write(DSP_FLG, flags);
        Write(0x00, 0x7F);
        Write(0x01, 0x7F);
        Write(0x02, 0x00);
        Write(0x03, 0x10);
        Write(0x07, 0x7F);
        Run(2); // the latches take the settings
        KeyOn(0);
    }
};

TEST_F(SdspEchoTest, DelayIsSixteenMillisecondsPerStep)
{
    for (int edl : {1, 2, 5, 15}) {
        SetUp();
        StartEchoOnly(edl, 0x00);
        int voiceAt = -1, echoAt = -1;
        for (int n = 0; n < 512 * 16 && echoAt < 0; n++) {
            const std::vector<int16_t> frame = Run(1);
            if (voiceAt < 0 && Read(0x09) != 0) voiceAt = n;
            if (frame[0] != 0) echoAt = n;
        }
        ASSERT_GE(voiceAt, 0);
        ASSERT_GE(echoAt, 0) << "EDL " << edl;
        EXPECT_NEAR(echoAt - voiceAt, 512 * edl, 2) << "EDL " << edl;
    }
}

TEST_F(SdspEchoTest, ZeroDelayEchoesAtOnce)
{
    StartEchoOnly(0, 0x00);
    int voiceAt = -1, echoAt = -1;
    for (int n = 0; n < 64 && echoAt < 0; n++) {
        const std::vector<int16_t> frame = Run(1);
        if (voiceAt < 0 && Read(0x09) != 0) voiceAt = n;
        if (frame[0] != 0) echoAt = n;
    }
    ASSERT_GE(echoAt, 0);
    EXPECT_LE(echoAt - voiceAt, 2);
}

// The buffer is written at ESA x $100 onward, 4 bytes a sample, bit 0 of each value clear; with
// FLG bit 5 set nothing is written.
TEST_F(SdspEchoTest, BufferIsInSoundRamAtEsa)
{
    StartEchoOnly(1, 0x00);
    Run(600);
    int written = 0, oddValues = 0;
    for (int a = 0x8000; a < 0x8000 + 2048; a += 2) {
        const int value = SpcRam[a] | SpcRam[a + 1] << 8;
        written += value != 0;
        oddValues += value & 1;
    }
    EXPECT_GT(written, 100);
    EXPECT_EQ(oddValues, 0);
    EXPECT_EQ(SpcRam[0x8000 + 2048 + 4], 0); // past EDL 1's 2 KB

    SetUp();
    StartEchoOnly(1, 0x20);
    Run(600);
    for (int a = 0x8000; a < 0x8000 + 2048; a++)
        ASSERT_EQ(SpcRam[a], 0) << std::hex << a;
}

} // namespace
