// Shared by the whole-machine sound tests: run one of our test cartridges with sound on and take
// the mixed samples apart (channels, start of the sound, frequency from sign changes).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/emulation.h"
#include "shell/game_files.h"
#include "shell/headless/headless_audio.h"
#include "tests/sound/dsp_fixture.h"

// Left or right channel of interleaved samples.
inline std::vector<int> Channel(const std::vector<int16_t>& samples, int channel)
{
    std::vector<int> out;
    for (size_t i = channel; i < samples.size(); i += 2)
        out.push_back(samples[i]);
    return out;
}

inline int FirstSound(const std::vector<int>& frames)
{
    for (size_t i = 0; i < frames.size(); i++)
        if (frames[i] != 0) return static_cast<int>(i);
    return -1;
}

// Frequency from the sign changes of the frames in [from, to); `to` < 0 means to the end.
inline double Frequency(const std::vector<int>& frames, int from, int to = -1)
{
    const size_t end = to < 0 ? frames.size() : static_cast<size_t>(to);
    int changes = 0;
    for (size_t i = from + 1; i < end; i++)
        changes += (frames[i] < 0) != (frames[i - 1] < 0);
    return changes / 2.0 / ((end - from) / double(HEADLESS_SOUND_RATE));
}

class MixerRom : public ::testing::Test {
  protected:
    void TearDown() override { KorResetPlatformHooks(); }

    // Loads our cartridge `name` with sound on, lets `adjust` change settings, runs `frames` frames
    // and returns the interleaved samples mixed meanwhile.
    std::vector<int16_t> Run(const char* name, int frames, const std::function<void()>& adjust = {})
    {
        const std::string rom = TestRomPath(name);
        if (!FileExists(rom)) return {};
        StartCoreForTest(1);
        KorResetPlatformHooks();
        if (adjust) adjust();
        if (!KorLoadCartridge(rom.c_str())) return {};
        const std::string wav =
            (std::filesystem::temp_directory_path() / "wrenplayer_mixer_rom.wav").string();
        StartHeadlessAudio(wav);
        for (int f = 0; f < frames; f++)
            KorEmulateFrame();
        return HeadlessSamples();
    }
};

#define REQUIRE_ROM(name)                                                                                    \
    do {                                                                                                     \
        if (!FileExists(TestRomPath(name))) GTEST_SKIP() << "the test cartridge " name " is not built";      \
    } while (0)
