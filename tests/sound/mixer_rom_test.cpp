// Whole-machine sound: our test cartridges upload a driver and samples to the sound CPU through its
// boot ROM, the driver programs the DSP through $F2/$F3, and the mixed sound is measured: the tone's
// frequency and level, the WAV file the headless runner writes, and the echo's delay.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "shell/headless/headless_runner.h"
#include "tests/sound/mixer_rom_support.h"

namespace {

namespace fs = std::filesystem;

TEST_F(MixerRom, ToneIsHeardAtItsPitchAndLevel)
{
    REQUIRE_ROM("dsp_tone");
    struct Case {
        int fixFrequency;
        double hz; // pitch $1000 x 8 = 32768 source samples per second, 16 per period
    };
    const Case cases[] = {{0, 2048.0}, {1, 2048.0 * 0.98}};
    for (const Case& c : cases) {
        const std::vector<int16_t> samples =
            Run("dsp_tone", 120, [&] { EmuSettings.FixFrequency = c.fixFrequency; });
        // 120 frames at the console's 60.0988 a second are 1.9967 s: 63894.7 samples at 32000 Hz,
        // mixed in whole blocks of 256: 249 blocks.
        ASSERT_EQ(samples.size(), 2u * 249 * 256);
        for (int channel = 0; channel < 2; channel++) {
            const std::vector<int> frames = Channel(samples, channel);
            const int start = FirstSound(frames);
            ASSERT_GT(start, 0) << "silent while the driver is uploaded";
            EXPECT_NEAR(Frequency(frames, start + 100), c.hz, c.hz * 0.002)
                << "FixFrequency " << c.fixFrequency;
            EXPECT_EQ(*std::max_element(frames.begin() + start, frames.end()), 14001);
            EXPECT_EQ(*std::min_element(frames.begin() + start, frames.end()), -14001);
        }
    }
}

TEST_F(MixerRom, EchoReturnsTheBurstOnceAfterItsDelay)
{
    REQUIRE_ROM("dsp_echo");
    const std::vector<int16_t> samples = Run("dsp_echo", 30, [] { EmuSettings.DisableSoundEcho = 0; });
    constexpr int DELAY_FRAMES = 4 * 512; // EDL 4 at 32000 Hz
    for (int channel = 0; channel < 2; channel++) {
        const std::vector<int> frames = Channel(samples, channel);
        const int start = FirstSound(frames);
        ASSERT_GT(start, 0);
        ASSERT_LT(start + DELAY_FRAMES + 200, static_cast<int>(frames.size()));
        int burst = 0;
        while (frames[start + burst] != 0)
            burst++;
        EXPECT_NEAR(burst, 64 * 32000 / 32768, 2); // 64 source samples
        for (int k = burst; k < DELAY_FRAMES; k++)
            ASSERT_EQ(frames[start + k], 0) << "between, at " << k;
        for (int k = 0; k < 200; k++)
            ASSERT_EQ(frames[start + DELAY_FRAMES + k], frames[start + k]) << "echo at " << k;
        for (size_t k = start + DELAY_FRAMES + burst; k < frames.size(); k++)
            ASSERT_EQ(frames[k], 0) << "after, at " << k;
    }
}

TEST_F(MixerRom, EchoIsOffWhenTheSettingsDisableIt)
{
    REQUIRE_ROM("dsp_echo");
    const std::vector<int> frames = Channel(Run("dsp_echo", 30, [] { EmuSettings.DisableSoundEcho = 1; }), 0);
    const int start = FirstSound(frames);
    ASSERT_GT(start, 0);
    for (size_t k = start + 100; k < frames.size(); k++)
        ASSERT_EQ(frames[k], 0) << k;
}

TEST_F(MixerRom, HeadlessRunnerWritesThePcmWavFile)
{
    REQUIRE_ROM("dsp_tone");
    StartCoreForTest(1); // the runner then leaves the core running for the other tests
    const std::string wav = (fs::temp_directory_path() / "wrenplayer_tone.wav").string();
    std::remove(wav.c_str());
    const std::string rom = TestRomPath("dsp_tone");
    const char* argv[] = {"--frames", "60", "--wav", wav.c_str(), rom.c_str()};
    FILE* sink = std::tmpfile();
    ASSERT_EQ(HeadlessMain(5, argv, sink, sink), HEADLESS_DONE);
    std::fclose(sink);
    const std::vector<uint8_t> bytes = ReadWholeFile(wav);
    std::remove(wav.c_str());
    // 60 frames at 60.0988 a second: 31947.4 samples, whole blocks of 256: 124 blocks.
    ASSERT_EQ(bytes.size(), 44u + 124 * 256 * 4);
    auto word = [&](int at) { return bytes[at] | bytes[at + 1] << 8; };
    auto dword = [&](int at) { return static_cast<uint32_t>(word(at) | word(at + 2) << 16); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(dword(4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(dword(16), 16u);
    EXPECT_EQ(word(20), 1); // PCM
    EXPECT_EQ(word(22), 2); // stereo
    EXPECT_EQ(dword(24), 32000u);
    EXPECT_EQ(dword(28), 32000u * 4);
    EXPECT_EQ(word(32), 4);
    EXPECT_EQ(word(34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(dword(40), 124u * 256 * 4);
    int loudest = 0;
    for (size_t at = 44; at < bytes.size(); at += 2)
        loudest = std::max(loudest, static_cast<int>(static_cast<int16_t>(word(at))));
    // The runner plays the chip's DSP: +7 at shift 11 decodes to 7168; at pitch $1000 the Gaussian
    // row is always 0, whose weights $172 + $519 + $176 (+ 0) give 2049 x 7 = 14343, halved 7171;
    // direct GAIN $7F is level $7F0: 7171 x $7F0 >> 10 = 14229, bit 0 cleared 14228; VOLL 127:
    // 14228 x 127 >> 7 = 14116; MVOL 127: 14116 x 127 >> 7 = 14005.
    EXPECT_EQ(loudest, 14005);
}

} // namespace
