// The demo cartridge (demo/): its header, the sound driver it uploads, the play counter it keeps in
// battery RAM, and the pictures of a scripted run through the headless runner compared exactly
// with the golden PNGs in tests/golden.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/platform.h"
#include "core/sound/apu.h"
#include "shell/game_files.h"
#include "shell/headless/headless_runner.h"
#include "tests/support/png_image.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The scripted path of the golden pictures: start, walk right chirping and jumping, take off,
// fly forward while turning, zoom out, land, walk left, light the spotlight, jump.
constexpr const char* DEMO_PATH = "60:start,100-220:right,130:a,160:b,240:select,290-380:up,300-340:right,"
                                  "350:l,420:select,470-560:left,540:x,585:b";

#define REQUIRE_DEMO()                                                                                       \
    do {                                                                                                     \
        if (!FileExists(WRENPLAYER_DEMO_ROM)) GTEST_SKIP() << "the demo cartridge is not built";             \
    } while (0)

class DemoTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A copy without a battery RAM file beside it, so every run starts from a fresh cartridge.
        folder = fs::temp_directory_path() / ("wrenplayer_demo_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        rom = (folder / "demo.sfc").string();
        if (FileExists(WRENPLAYER_DEMO_ROM))
            fs::copy_file(WRENPLAYER_DEMO_ROM, rom, fs::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        KorResetPlatformHooks();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    int RunHeadless(std::vector<std::string> arguments)
    {
        arguments.push_back(rom);
        std::vector<const char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(a.c_str());
        return HeadlessMain(static_cast<int>(argv.size()), argv.data(), stdout, stderr);
    }

    fs::path folder;
    std::string rom;
};

TEST_F(DemoTest, HeaderNamesTheCartridgeAndItsChecksumHolds)
{
    REQUIRE_DEMO();
    const std::vector<uint8_t> image = ReadWholeFile(rom);
    ASSERT_EQ(image.size(), 128u * 1024);
    unsigned sum = 0;
    for (uint8_t byte : image)
        sum += byte;
    const unsigned checksum = image[0x7FDE] | image[0x7FDF] << 8;
    const unsigned complement = image[0x7FDC] | image[0x7FDD] << 8;
    EXPECT_EQ(sum & 0xFFFF, checksum);
    EXPECT_EQ(checksum ^ 0xFFFF, complement);

    StartCoreForTest();
    ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
    EXPECT_NE(CartridgeInfoLine.find("\"WRENPLAYER DEMO\" [checksum ok] LoROM"), std::string::npos)
        << CartridgeInfoLine;
    EXPECT_NE(CartridgeInfoLine.find("ROM+RAM+BAT"), std::string::npos) << CartridgeInfoLine;
}

// The 65c816 hands the driver to the sound CPU's boot ROM; the driver sets up the DSP, plays the
// song with echo, and starts the chirp when Start or A changes port 0.
TEST_F(DemoTest, SoundDriverPlaysTheSongAndTheChirp)
{
    REQUIRE_DEMO();
    const std::string wav = (folder / "demo.wav").string();
    ASSERT_EQ(RunHeadless({"--frames", "100", "--wav", wav, "--press", "30:start,90:a"}), HEADLESS_DONE);
    EXPECT_EQ(APU.DspRegs[0x5D], 0x02);        // DIR: the directory at $0200
    EXPECT_EQ(APU.DspRegs[0x7D], 0x03);        // EDL
    EXPECT_EQ(APU.DspRegs[0x4D], 0x03);        // EON: lead and bass echo
    EXPECT_EQ(APU.DspRegs[0x6C] & 0x60, 0x00); // FLG: sound on, echo writing on
    EXPECT_GE(APU.DspRegs[0x33], 0x10);        // the chirp's pitch, rising from $10xx

    const std::vector<uint8_t> file = ReadWholeFile(wav);
    ASSERT_GT(file.size(), 44u + 32000 * 4);
    int loudest = 0;
    for (size_t i = 44; i + 1 < file.size(); i += 2) {
        const int sample = static_cast<int16_t>(file[i] | file[i + 1] << 8);
        loudest = std::max(loudest, std::abs(sample));
    }
    EXPECT_GT(loudest, 2000);
}

// "WREN" and a play count at the start of battery RAM; the count goes up by one at each start,
// stops at 9999, and anything without the mark starts over at 1.
TEST_F(DemoTest, BatteryRamCountsPlays)
{
    REQUIRE_DEMO();
    struct Case {
        const char* Mark;
        uint16_t Stored;
        uint16_t Expected;
    };
    const Case cases[] = {{"\0\0\0\0", 0, 1}, {"WREN", 41, 42}, {"WREN", 9999, 9999}, {"WRXN", 5, 1}};
    for (const Case& c : cases) {
        StartCoreForTest();
        KorResetPlatformHooks();
        ASSERT_TRUE(KorLoadCartridge(rom.c_str()));
        ASSERT_GE(MemoryMap.BatteryRamMask, 5);
        std::fill(MemoryMap.BatteryRam, MemoryMap.BatteryRam + MemoryMap.BatteryRamMask + 1, 0xA5);
        std::copy(c.Mark, c.Mark + 4, MemoryMap.BatteryRam);
        MemoryMap.BatteryRam[4] = c.Stored & 0xFF;
        MemoryMap.BatteryRam[5] = c.Stored >> 8;
        for (int frame = 0; frame < 10; frame++)
            KorEmulateFrame();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(MemoryMap.BatteryRam), 4), "WREN") << c.Mark;
        EXPECT_EQ(MemoryMap.BatteryRam[4] | MemoryMap.BatteryRam[5] << 8, c.Expected) << c.Mark << c.Stored;
    }
}

// The headless screenshot after `frames` frames of the scripted path equals the golden picture (made
// with the sound unit off).
struct GoldenCase {
    const char* Golden;
    int Frames;
};

class DemoGoldenTest : public DemoTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(DemoGoldenTest, ScreenshotMatchesTheGoldenPicture)
{
    REQUIRE_DEMO();
    const GoldenCase& c = GetParam();
    const std::string shot = (folder / "shot.png").string();
    ASSERT_EQ(RunHeadless({"--frames", std::to_string(c.Frames), "--no-sound", "--press", DEMO_PATH,
                           "--screenshot", shot}),
              HEADLESS_DONE);
    const std::string golden = SourceDir() + "/tests/golden/" + c.Golden;
    const RgbImage expected = LoadPng(golden);
    ASSERT_FALSE(expected.Empty()) << golden;
    const RgbImage actual = LoadPng(shot);
    ASSERT_FALSE(actual.Empty()) << shot;
    ASSERT_EQ(actual.Width, expected.Width);
    ASSERT_EQ(actual.Height, expected.Height);
    int differing = 0;
    for (size_t i = 0; i < expected.Rgb.size(); i += 3) {
        if (!std::equal(&expected.Rgb[i], &expected.Rgb[i] + 3, &actual.Rgb[i]) && differing++ < 5) {
            const int pixel = static_cast<int>(i / 3);
            ADD_FAILURE() << c.Golden << " differs at (" << pixel % expected.Width << ", "
                          << pixel / expected.Width << ")";
        }
    }
    EXPECT_EQ(differing, 0) << c.Golden;
}

INSTANTIATE_TEST_SUITE_P(
    Path, DemoGoldenTest,
    ::testing::Values(GoldenCase{"demo_walk.png", 230}, GoldenCase{"demo_flight.png", 400},
                      GoldenCase{"demo_frame600.png", 600}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
        return std::string(info.param.Golden).substr(5, std::string(info.param.Golden).size() - 9);
    });

} // namespace

// The melody at the console's pitch: the song's first row keys the lead's E5. The driver's pitch
// table holds round(659.255 x 32 / 32000 x 4096) = 2700 for it, and its sample repeats every 32
// source samples, so the console plays 2700 / 4096 x 32000 / 32 = 659.18 Hz. The headless WAV
// (32 kHz, straight from the DSP) is searched for the strongest frequency between 600 and 720 Hz
// over 160 ms of that note; the bass (A2, a triangle: odd harmonics of 110 Hz) has none there.
TEST_F(DemoTest, MelodyPlaysAtTheConsolePitch)
{
    REQUIRE_DEMO();
    const std::string wav = (folder / "melody.wav").string();
    ASSERT_EQ(RunHeadless({"--frames", "90", "--wav", wav}), HEADLESS_DONE);
    const std::vector<uint8_t> file = ReadWholeFile(wav);
    ASSERT_GT(file.size(), 44u + 32000 * 4);
    std::vector<double> left;
    for (size_t i = 44; i + 3 < file.size(); i += 4)
        left.push_back(static_cast<int16_t>(file[i] | file[i + 1] << 8));
    size_t onset = 0;
    while (onset < left.size() && std::abs(left[onset]) < 500)
        onset++;
    ASSERT_LT(onset + 32000 * 30 / 100, left.size());
    const size_t from = onset + 32000 * 3 / 100, count = 32000 * 16 / 100;
    double bestHz = 0, bestPower = 0;
    for (double hz = 600; hz <= 720; hz += 0.25) {
        double re = 0, im = 0;
        for (size_t n = 0; n < count; n++) {
            const double phase = 2 * M_PI * hz * double(n) / 32000;
            re += left[from + n] * std::cos(phase);
            im -= left[from + n] * std::sin(phase);
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            bestHz = hz;
        }
    }
    EXPECT_NEAR(bestHz, 2700.0 / 4096 * 1000, 1.5);
}
