// The MSU-1: our cartridge (tests/roms/msu1_player.s) reads its data file through the seekable
// port and plays, loops and stops a track made here; the headless runner's work RAM dump and WAV
// file show what the game saw and what was heard. Also: a missing or malformed track, and the
// unit's state in freeze files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/coproc/cart_chips.h"
#include "core/coproc/msu1.h"
#include "core/memory/memory_map.h"
#include "core/persist/freeze.h"
#include "core/sound/mixer.h"
#include "shell/cart_media_files.h"
#include "shell/game_files.h"
#include "shell/headless/headless_runner.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t LOOP_FRAME = 200;
constexpr int VOLUME = 0x80; // as the cartridge sets it

// 1000 frames: 0-199 at (8000, -8000), 200-599 at (3000, -3000), 600-999 at (-3000, 3000). With
// the loop point at 200 the first level is heard once, then the two others take turns.
std::vector<uint8_t> LoopingTrack()
{
    std::vector<uint8_t> bytes = {'M', 'S', 'U', '1', LOOP_FRAME & 0xFF, LOOP_FRAME >> 8, 0, 0};
    for (int frame = 0; frame < 1000; frame++) {
        const int16_t left = frame < 200 ? 8000 : frame < 600 ? 3000 : -3000;
        for (const int16_t sample : {left, static_cast<int16_t>(-left)}) {
            bytes.push_back(static_cast<uint8_t>(sample));
            bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
        }
    }
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A value held for at least `minimum` frames in a row, and for how long.
struct Plateau {
    int Value, Frames;
};
std::vector<Plateau> Plateaus(const std::vector<int>& frames, int minimum)
{
    std::vector<Plateau> found;
    size_t start = 0;
    for (size_t i = 1; i <= frames.size(); i++) {
        if (i < frames.size() && frames[i] == frames[start]) continue;
        const int length = static_cast<int>(i - start);
        if (length >= minimum) found.push_back({frames[start], length});
        start = i;
    }
    return found;
}

class Msu1Cartridge : public ::testing::Test {
  protected:
    void SetUp() override
    {
        Folder = fs::temp_directory_path() / ("wrenplayer_msu1_" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        Rom = (Folder / "player.sfc").string();
        if (FileExists(TestRomPath("msu1_player"))) fs::copy_file(TestRomPath("msu1_player"), Rom);
        // The data file: $EE everywhere but "WREN" at $10.
        std::vector<uint8_t> data(64, 0xEE);
        for (int i = 0; i < 4; i++)
            data[0x10 + i] = static_cast<uint8_t>("WREN"[i]);
        WriteFile(Folder / "player.msu", data);
    }
    void TearDown() override
    {
        KorForgetCartridgeChips();
        // The runner fills battery RAM; later tests of this program expect it as the process began.
        std::memset(MemoryMap.BatteryRam, 0, BATTERY_RAM_BYTES);
        fs::remove_all(Folder);
    }
    // Runs 60 frames; the left and right channels of the WAV and the work RAM dump.
    void Run(std::vector<int>& left, std::vector<int>& right, std::vector<uint8_t>& workRam,
             std::string& messages)
    {
        StartCoreForTest(1);
        const std::string wav = (Folder / "out.wav").string();
        const std::string wram = (Folder / "wram.bin").string();
        const char* argv[] = {"--frames",  "60",          "--verbose",  "--wav",
                              wav.c_str(), "--dump-wram", wram.c_str(), Rom.c_str()};
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        ASSERT_EQ(HeadlessMain(8, argv, out, err), HEADLESS_DONE);
        std::rewind(err);
        messages.assign(8192, 0);
        messages.resize(std::fread(messages.data(), 1, messages.size(), err));
        std::fclose(out);
        std::fclose(err);
        const std::vector<uint8_t> bytes = ReadWholeFile(wav);
        ASSERT_GT(bytes.size(), 44u);
        for (size_t at = 44; at + 3 < bytes.size(); at += 4) {
            left.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
            right.push_back(static_cast<int16_t>(bytes[at + 2] | bytes[at + 3] << 8));
        }
        workRam = ReadWholeFile(wram);
        ASSERT_GE(workRam.size(), 0x30u);
    }

    fs::path Folder;
    std::string Rom;
};

TEST_F(Msu1Cartridge, ReadsDataAndPlaysLoopsAndStopsTheTrack)
{
    if (!FileExists(Rom)) GTEST_SKIP() << "msu1_player is not built";
    WriteFile(Folder / "player-1.pcm", LoopingTrack());
    std::vector<int> left, right;
    std::vector<uint8_t> ram;
    std::string messages;
    Run(left, right, ram, messages);

    EXPECT_EQ(std::string(ram.begin() + 0x24, ram.begin() + 0x2A), "S-MSU1");
    EXPECT_EQ(std::string(ram.begin() + 0x10, ram.begin() + 0x14), "WREN") << "seek to $10, four reads";
    // Status: revision 1 in bits 2-0; bit 5 repeat, bit 4 playing, bit 3 track missing.
    EXPECT_EQ(ram[0x20], 0x01) << "after the load";
    EXPECT_EQ(ram[0x21], 0x31) << "playing and repeating";
    EXPECT_EQ(ram[0x22], 0x01) << "stopped";
    EXPECT_EQ(ram[0x23], 0x09) << "track 9 is missing";

    // Levels at volume $80: x 128 / 255, cut toward zero: 8000 -> 4015, 3000 -> 1505.
    // Track frames last 32000 / 44100 output frames: 200 -> 145.1, 400 -> 290.2.
    for (int channel = 0; channel < 2; channel++) {
        SCOPED_TRACE(channel ? "right" : "left");
        const int sign = channel ? -1 : 1;
        const std::vector<Plateau> seen = Plateaus(channel ? right : left, 20);
        ASSERT_GE(seen.size(), 8u);
        // The game starts the track in its first frame, before the first sound block: at most a
        // moment of silence comes first.
        const size_t first = seen.front().Value == 0 ? 1 : 0;
        EXPECT_EQ(seen[first].Value, sign * 4015);
        EXPECT_NEAR(seen[first].Frames, 145, 3);
        int turns = 0;
        for (size_t i = first + 1; i + 1 < seen.size(); i++) {
            const int expected = ((i - first) % 2 == 1 ? 1505 : -1505) * sign;
            EXPECT_EQ(seen[i].Value, expected) << "plateau " << i;
            if (i + 2 < seen.size()) {
                EXPECT_NEAR(seen[i].Frames, 290, 3) << "plateau " << i;
            }
            turns++;
        }
        EXPECT_GT(turns, 40) << "about half a second of 400-frame turns";
        // Stopped at the 30th NMI: silence to the end (the second half of the second).
        EXPECT_EQ(seen.back().Value, 0);
        EXPECT_GT(seen.back().Frames, 14000);
    }
}

TEST_F(Msu1Cartridge, MissingOrMalformedTrackSetsTheErrorBitAndStaysSilent)
{
    if (!FileExists(Rom)) GTEST_SKIP() << "msu1_player is not built";
    struct Case {
        const char* name;
        std::vector<uint8_t> track; // empty: no file
        const char* message;        // "" none
    };
    const Case cases[] = {
        {"missing", {}, ""},
        {"no MSU1 header", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 1, 2, 3, 4}, "MSU-1 track 1"},
        {"cut short", {'M', 'S', 'U'}, "MSU-1 track 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Folder / "player-1.pcm");
        if (!c.track.empty()) WriteFile(Folder / "player-1.pcm", c.track);
        std::vector<int> left, right;
        std::vector<uint8_t> ram;
        std::string messages;
        Run(left, right, ram, messages);
        EXPECT_EQ(ram[0x20], 0x09) << "error bit after the load";
        EXPECT_EQ(ram[0x21], 0x09) << "play is refused";
        for (size_t i = 0; i < left.size(); i++)
            ASSERT_EQ(left[i] | right[i], 0) << "at " << i;
        if (*c.message) {
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        }
    }
}

TEST_F(Msu1Cartridge, FreezeFileCarriesTrackPositionVolumeAndFlags)
{
    if (!FileExists(Rom)) GTEST_SKIP() << "msu1_player is not built";
    WriteFile(Folder / "player-1.pcm", LoopingTrack());
    StartCoreForTest(1);
    InstallCartMediaFiles();
    ASSERT_EQ(KorLoadCartridge(Rom.c_str()), 1);
    ASSERT_TRUE(KorMsu1Present());
    MixerState.PlaybackRate = 32000;
    MixerState.StereoOut = 1;
    MixerState.Bits16 = 1;
    KorSetMute(0);
    KorMsu1Write(0x40, 0x2006);
    KorMsu1Write(1, 0x2004);
    KorMsu1Write(0, 0x2005);
    KorMsu1Write(0x03, 0x2007);
    std::vector<uint8_t> sound(4 * 1000);
    KorFillSoundBuffer(sound.data(), 2 * 1000, 0);
    std::vector<uint8_t> position(4 << 20);
    const size_t bytes = KorSavePositionToMemory(position.data(), position.size());
    ASSERT_GT(bytes, 0u);
    const Msu1Registers saved = Msu1;

    std::vector<uint8_t> first(4 * 3000), second(4 * 3000);
    KorFillSoundBuffer(first.data(), 2 * 3000, 0);
    KorMsu1Write(0x00, 0x2007); // stopped and moved on before the load
    KorMsu1Write(0x10, 0x2006);
    ASSERT_EQ(KorLoadPositionFromMemory(position.data(), bytes), 1);
    EXPECT_EQ(Msu1.Track, 1);
    EXPECT_EQ(Msu1.Volume, 0x40);
    EXPECT_EQ(Msu1.Playing, 1);
    EXPECT_EQ(Msu1.Repeat, 1);
    EXPECT_EQ(Msu1.PositionFrames, saved.PositionFrames);
    KorSetMute(0);
    KorFillSoundBuffer(second.data(), 2 * 3000, 0);
    EXPECT_EQ(first, second) << "the same sound after the load";
    EXPECT_NE(std::count(first.begin(), first.end(), 0), static_cast<long>(first.size()));
}

} // namespace
