// The audio block queue against a fake device that plays blocks when told to.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/settings.h"
#include "shell/audio_output.h"
#include "shell_fixture.h"

namespace {
// Records every call the audio output makes, can fail the Prepare or Write of a given index, and
// holds written blocks in Queue until Play or Reset marks them done.
struct FakeDevice {
    std::vector<int> OpenAnswers; // answers of the next Open calls; then WAVE_OK
    int Opens = 0;
    WaveFormatRecord Format{};
    // Index of the Prepare call that fails; -1 never matches, so every call succeeds. WriteFailsAt
    // works the same way for Write.
    int PrepareFailsAt = -1;
    int Prepared = 0;
    int WriteFailsAt = -1;
    int Writes = 0;
    int Resets = 0, Closes = 0, Unprepared = 0;
    // Blocks written and not yet played, oldest first; Write checks that no header is handed over
    // again while it is here.
    std::deque<WaveHeader*> Queue;
    std::vector<int> BlocksWritten; // block numbers in write order

    // The device plays its oldest queued blocks.
    void Play(int blocks)
    {
        // fetch_or sets WAVE_DONE without clearing WAVE_PREPARED or other bits.
        for (int i = 0; i < blocks && !Queue.empty(); ++i) {
            Queue.front()->Flags.fetch_or(WAVE_DONE);
            Queue.pop_front();
        }
    }
};
// The free functions put in WaveDevice reach the current test's fake through this pointer, which
// SetUp points at the fixture member.
FakeDevice* Device;

int Open(const WaveFormatRecord& format)
{
    Device->Format = format;
    // Answers are used in call order and every call succeeds once they run out, so three WAVE_BUSY
    // answers make the fourth call succeed.
    const int answer = Device->Opens < static_cast<int>(Device->OpenAnswers.size())
                           ? Device->OpenAnswers[Device->Opens]
                           : WAVE_OK;
    ++Device->Opens;
    return answer;
}
int Prepare(WaveHeader& header)
{
    // The check runs before counting, so PrepareFailsAt = 10 lets headers 0-9 be prepared and
    // refuses the eleventh.
    if (Device->Prepared == Device->PrepareFailsAt) return WAVE_ERROR;
    ++Device->Prepared;
    header.Flags |= WAVE_PREPARED;
    return WAVE_OK;
}
int Write(WaveHeader& header)
{
    if (Device->Writes == Device->WriteFailsAt) return WAVE_ERROR;
    ++Device->Writes;
    EXPECT_FALSE(header.Flags & WAVE_DONE) << "a queued block is not done";
    for (const WaveHeader* queued : Device->Queue)
        EXPECT_NE(queued, &header) << "a queued block is refilled";
    Device->Queue.push_back(&header);
    // The block number is the header's offset from AudioOutput.Headers, which the ring-order test
    // compares with i % 64.
    Device->BlocksWritten.push_back(static_cast<int>(&header - AudioOutput.Headers));
    return WAVE_OK;
}
void Reset()
{
    ++Device->Resets;
    // Reset plays everything queued, so no block is left pending once it returns.
    Device->Play(AUDIO_BLOCK_COUNT);
}
void Unprepare(WaveHeader&) { ++Device->Unprepared; }
void Close() { ++Device->Closes; }

class AudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallRecorders();
        Device = &device;
        // The last entry is null; tests that want another block size set WaveDevice.BlockBytes
        // themselves.
        WaveDevice = {Open, Prepare, Write, Reset, Unprepare, Close, nullptr};
    }
    void TearDown() override
    {
        // Closing first releases anything a test left open; then the device table is cleared and
        // the recorders are reinstalled.
        AudioClose();
        WaveDevice = {};
        InstallRecorders();
    }
    FakeDevice device;
};

TEST_F(AudioOutputTest, OpensWithTheFormatOfTheSettings)
{
    struct Case {
        int Quality, Stereo, Sixteen;
        uint32_t Rate;
        uint16_t Channels, Bits, Align;
    };
    // Block align is channels times bytes per sample; stereo 16-bit gives 2 * 2 = 4, so 48000 * 4
    // bytes a second. Quality 9 gives 8000, like quality 1.
    const Case cases[] = {
        {1, 0, 0, 8000, 1, 8, 1},  {4, 1, 0, 22050, 2, 8, 2}, {7, 1, 1, 48000, 2, 16, 4},
        {9, 0, 1, 8000, 1, 16, 2}, {5, 0, 0, 32000, 1, 8, 1}, {6, 1, 1, 44100, 2, 16, 4},
    };
    for (const Case& c : cases) {
        EmuSettings.SixteenBitSound = c.Sixteen;
        Calls.clear();
        ASSERT_EQ(AudioOpen(c.Quality, c.Stereo), 1);
        // Opening reports the rate and then an unmute, in that order.
        EXPECT_EQ(Calls, (std::vector<std::string>{"rate " + std::to_string(c.Rate), "mute 0"}));
        EXPECT_EQ(device.Format.SamplesPerSecond, c.Rate);
        EXPECT_EQ(device.Format.Channels, c.Channels);
        EXPECT_EQ(device.Format.BitsPerSample, c.Bits);
        EXPECT_EQ(device.Format.BlockAlign, c.Align);
        EXPECT_EQ(device.Format.AverageBytesPerSecond, c.Rate * c.Align);
        // QueueShift is 1 for 16-bit sound, which doubles the number of blocks the queue may hold.
        EXPECT_EQ(AudioOutput.QueueShift, c.Sixteen ? 1u : 0u);
        for (int i = 0; i < AUDIO_BLOCK_COUNT; ++i) {
            EXPECT_EQ(AudioOutput.Headers[i].Data, AudioOutput.Ring + i * 1024);
            EXPECT_EQ(AudioOutput.Headers[i].LengthBytes, 1024u);
        }
        AudioClose();
    }
    EXPECT_EQ(SoundRates[0], 0u);
}

// A platform whose device asks for longer blocks keeps the same queue of blocks, each longer.
uint32_t LongerBlocks(const WaveFormatRecord&) { return 1536; }

TEST_F(AudioOutputTest, DeviceMayAskForAnotherBlockSize)
{
    WaveDevice.BlockBytes = LongerBlocks;
    EmuSettings.SixteenBitSound = 1;
    ASSERT_EQ(AudioOpen(7, 1), 1);
    EXPECT_EQ(AudioOutput.BlockBytes, 1536u);
    // Block 63 starts 63 * 1536 = 96768 bytes into the ring, so the ring grows with the block
    // size.
    EXPECT_EQ(AudioOutput.Headers[63].Data, AudioOutput.Ring + 63 * 1536);
    EXPECT_EQ(AudioOutput.Headers[63].LengthBytes, 1536u);
    Calls.clear();
    AudioPump();
    // The queue still takes eight 16-bit blocks even though each one is longer.
    EXPECT_EQ(device.Queue.size(), 8u);
    EXPECT_EQ(Calls[0], "fill 768") << "16-bit values that fill 1536 bytes";
}

TEST_F(AudioOutputTest, QueueHoldsFourBlocksOfEightBitAndEightOfSixteenBitSound)
{
    for (int sixteen : {0, 1}) {
        EmuSettings.SixteenBitSound = sixteen;
        // A fresh fake for each width keeps the 8-bit pass's counts out of the 16-bit one.
        device = {};
        ASSERT_EQ(AudioOpen(4, 0), 1);
        Calls.clear();
        AudioPump();
        const size_t limit = sixteen ? 8 : 4;
        EXPECT_EQ(device.Queue.size(), limit);
        EXPECT_EQ(Calls.size(), limit);
        EXPECT_EQ(Calls[0], sixteen ? "fill 512" : "fill 1024") << "values that fill 1024 bytes";
        AudioPump();
        EXPECT_EQ(device.Queue.size(), limit) << "nothing more while the queue is full";
        // Playing one block frees one slot, which the next pump refills, so Written - Done stays
        // at the limit.
        device.Play(1);
        AudioPump();
        EXPECT_EQ(device.Queue.size(), limit);
        EXPECT_EQ(AudioOutput.Written - AudioOutput.Done, limit);
        AudioClose();
    }
}

TEST_F(AudioOutputTest, RingWrapsAndKeepsTheOrder)
{
    EmuSettings.SixteenBitSound = 1;
    ASSERT_EQ(AudioOpen(7, 1), 1);
    for (int pass = 0; pass < 100; ++pass) {
        AudioPump();
        // Playing 1, 2 or 3 blocks a pass varies the refill count, and more than 130 writes wrap
        // the 64-block ring at least twice.
        device.Play(pass % 3 + 1);
    }
    ASSERT_GT(device.BlocksWritten.size(), 130u);
    for (size_t i = 0; i < device.BlocksWritten.size(); ++i)
        ASSERT_EQ(device.BlocksWritten[i], static_cast<int>(i % 64));
}

TEST_F(AudioOutputTest, DoneCountsOnlyInOrder)
{
    ASSERT_EQ(AudioOpen(4, 0), 1);
    AudioPump();
    // The second block reports done before the first: the pump waits for the first.
    device.Queue[1]->Flags.fetch_or(WAVE_DONE);
    AudioPump();
    // Done stays 0 because the block that finished out of order is not counted, and Written stays
    // 4 because no slot was freed.
    EXPECT_EQ(AudioOutput.Done, 0u);
    EXPECT_EQ(AudioOutput.Written, 4u);
}

TEST_F(AudioOutputTest, BusyDeviceIsAskedAgainABoundedNumberOfTimes)
{
    device.OpenAnswers = {WAVE_BUSY, WAVE_BUSY, WAVE_BUSY};
    EXPECT_EQ(AudioOpen(4, 0), 1);
    // Three busy answers and then a success make four Open calls.
    EXPECT_EQ(device.Opens, 4);
    AudioClose();

    device = {};
    device.OpenAnswers.assign(1000, WAVE_BUSY);
    EXPECT_EQ(AudioOpen(4, 0), 0);
    EXPECT_EQ(device.Opens, AUDIO_OPEN_TRIES) << "never waits for ever";
    EXPECT_FALSE(AudioOutput.DeviceOpen);
}

TEST_F(AudioOutputTest, FailuresReleaseEverything)
{
    device.OpenAnswers = {WAVE_ERROR};
    EXPECT_EQ(AudioOpen(4, 0), 0);
    EXPECT_EQ(device.Opens, 1) << "only a busy device is asked again";
    EXPECT_EQ(AudioOutput.Ring, nullptr);
    EXPECT_EQ(device.Closes, 0) << "nothing was opened";

    device = {};
    device.PrepareFailsAt = 10;
    EXPECT_EQ(AudioOpen(4, 0), 0);
    // Preparing the eleventh header fails after the device opened, so the device is closed and the
    // ring and headers are freed.
    EXPECT_EQ(device.Closes, 1);
    EXPECT_EQ(AudioOutput.Ring, nullptr);
    EXPECT_EQ(AudioOutput.Headers, nullptr);
    AudioPump(); // no device: nothing happens
    EXPECT_EQ(device.Writes, 0);
}

TEST_F(AudioOutputTest, FailedWriteClosesTheDeviceForTheRestOfPlay)
{
    device.WriteFailsAt = 2;
    ASSERT_EQ(AudioOpen(4, 0), 1);
    AudioPump();
    EXPECT_FALSE(AudioOutput.DeviceOpen);
    EXPECT_EQ(device.Closes, 1);
    // A failed write unprepares all AUDIO_BLOCK_COUNT headers, not only the ones written.
    EXPECT_EQ(device.Unprepared, AUDIO_BLOCK_COUNT);
    device.WriteFailsAt = -1;
    AudioPump();
    // The second pump writes nothing, so Writes stays at the two that succeeded before the
    // failure.
    EXPECT_EQ(device.Writes, 2);
}

TEST_F(AudioOutputTest, CloseResetsUnpreparesAndTheCountersRestart)
{
    ASSERT_EQ(AudioOpen(4, 0), 1);
    AudioPump();
    AudioClose();
    EXPECT_EQ(device.Resets, 1);
    EXPECT_EQ(device.Unprepared, AUDIO_BLOCK_COUNT);
    EXPECT_EQ(device.Closes, 1);
    AudioClose(); // closing twice is harmless
    EXPECT_EQ(device.Closes, 1);
    ASSERT_EQ(AudioOpen(4, 0), 1);
    // Both counters restart at zero when the device is opened again.
    EXPECT_EQ(AudioOutput.Written, 0u);
    EXPECT_EQ(AudioOutput.Done, 0u);
}

TEST_F(AudioOutputTest, WidthChangedWhileOpenWaitsForTheNextOpen)
{
    EmuSettings.SixteenBitSound = 0;
    ASSERT_EQ(AudioOpen(4, 0), 1);
    EmuSettings.SixteenBitSound = 1;
    Calls.clear();
    AudioPump();
    // The width is read at open, so the pump still fills 1024 8-bit values and queues four blocks.
    EXPECT_EQ(Calls.front(), "fill 1024");
    EXPECT_EQ(device.Queue.size(), 4u);
}
} // namespace
