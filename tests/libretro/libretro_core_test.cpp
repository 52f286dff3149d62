// The libretro core through a front end of our own: the library is opened with dlopen and driven as
// RetroArch drives it. The picture is checked against the headless runner's screenshot, the sound
// against the console's frame rate, and save states against a second run of the same input.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/headless/headless_runner.h"
#include "tests/libretro/libretro_front_end.h"
#include "tests/support/png_image.h"
#include "tests/support/test_support.h"

namespace {
namespace fs = std::filesystem;

// RetroPad buttons as bits of Seen.Buttons.
constexpr uint32_t PAD_B = 1u << RETRO_DEVICE_ID_JOYPAD_B;
constexpr uint32_t PAD_START = 1u << RETRO_DEVICE_ID_JOYPAD_START;
constexpr uint32_t PAD_RIGHT = 1u << RETRO_DEVICE_ID_JOYPAD_RIGHT;
constexpr uint32_t PAD_A = 1u << RETRO_DEVICE_ID_JOYPAD_A;

// The demo cartridge (2 KB of battery RAM) in a folder of its own, so no side file of another run
// (battery RAM, cheats) is read and anything written beside it would show.
class LibretroCoreTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OpenCore(error)) << error;
        char pattern[] = "/tmp/wrenplayer-libretro-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        rom_ = folder_ + "/demo.sfc";
        fs::copy_file(WRENPLAYER_DEMO_ROM, rom_);
        Seen.Buttons = 0;
        Seen.OptionsChanged = false;
        for (auto& [key, definition] : Seen.OptionDefinitions) {
            const size_t start = definition.find("; ") + 2;
            Seen.OptionValues[key] = definition.substr(start, definition.find('|', start) - start);
        }
    }
    void TearDown() override
    {
        Core.UnloadGame();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    static void Clear()
    {
        Seen.Samples.clear();
        Seen.SamplesPerFrame.clear();
        Seen.PicturesNull = 0;
    }
    // Frames `first` to `last` - 1 of a scripted run: Start leaves the title, the wren walks right,
    // chirps (A) and jumps (B).
    static void RunScripted(int first, int last, std::vector<std::vector<uint16_t>>* pictures = nullptr)
    {
        for (int frame = first; frame < last; frame++) {
            uint32_t buttons = 0;
            if (frame >= 100 && frame < 105) buttons |= PAD_START;
            if (frame >= 150) buttons |= PAD_RIGHT;
            if (frame % 40 < 3) buttons |= PAD_A;
            if (frame % 70 >= 60) buttons |= PAD_B;
            Seen.Buttons = buttons;
            RunFrame();
            if (pictures) pictures->push_back(Seen.Picture);
        }
        Seen.Buttons = 0;
    }
    uint8_t* SystemRam() { return static_cast<uint8_t*>(Core.GetMemoryData(RETRO_MEMORY_SYSTEM_RAM)); }

    std::string folder_, rom_;
};

TEST_F(LibretroCoreTest, SystemInfoNamesTheCoreAndItsImages)
{
    EXPECT_EQ(Core.ApiVersion(), 1u);
    retro_system_info info{};
    Core.GetSystemInfo(&info);
    EXPECT_STREQ(info.library_name, "Wrenplayer");
    EXPECT_NE(info.library_version, nullptr);
    const std::string extensions = info.valid_extensions;
    for (const char* extension : {"sfc", "smc", "zip", "gz"})
        EXPECT_NE(("|" + extensions + "|").find(std::string("|") + extension + "|"), std::string::npos)
            << extension;
    EXPECT_FALSE(info.need_fullpath);
    // The options the program's dialogs offer.
    for (const char* key : {"wrenplayer_interpolation", "wrenplayer_echo", "wrenplayer_pitch_correction",
                            "wrenplayer_transparency", "wrenplayer_frameskip", "wrenplayer_cycles"})
        EXPECT_EQ(Seen.OptionDefinitions.count(key), 1u) << key;
}

TEST_F(LibretroCoreTest, AvInfoIsTheNtscConsolesPictureAndSound)
{
    ASSERT_TRUE(LoadGamePath(rom_));
    EXPECT_EQ(Seen.PixelFormat, RETRO_PIXEL_FORMAT_RGB565);
    retro_system_av_info av{};
    Core.GetSystemAvInfo(&av);
    EXPECT_EQ(av.geometry.base_width, 256u);
    EXPECT_EQ(av.geometry.base_height, 224u);
    EXPECT_EQ(av.geometry.max_width, 256u);
    EXPECT_EQ(av.geometry.max_height, 239u);
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    // 236.25 / 11 MHz over 357366 master cycles a frame.
    EXPECT_NEAR(av.timing.fps, 60.0988, 0.0001);
    EXPECT_EQ(av.timing.sample_rate, 32000.0);
    EXPECT_EQ(Core.GetRegion(), RETRO_REGION_NTSC);
    EXPECT_EQ(Core.GetMemorySize(RETRO_MEMORY_SYSTEM_RAM), 128u * 1024);
    EXPECT_EQ(Core.GetMemorySize(RETRO_MEMORY_VIDEO_RAM), 64u * 1024);
    EXPECT_EQ(Core.GetMemorySize(RETRO_MEMORY_RTC), 0u); // no S-RTC on the demo
}

TEST_F(LibretroCoreTest, Frame600EqualsTheHeadlessScreenshotAndTheSoundKeepsTime)
{
    HeadlessOptions options;
    options.RomPath = rom_;
    options.Frames = 600;
    options.Sound = true;
    options.ScreenshotPath = folder_ + "/headless.png";
    ASSERT_EQ(RunHeadless(options, stdout, stderr), HEADLESS_DONE);
    const RgbImage reference = LoadPng(options.ScreenshotPath);
    ASSERT_FALSE(reference.Empty());

    ASSERT_TRUE(LoadGamePath(rom_));
    Clear();
    for (int frame = 0; frame < 600; frame++)
        RunFrame();
    ASSERT_EQ(Seen.PictureWidth, static_cast<unsigned>(reference.Width));
    ASSERT_EQ(Seen.PictureHeight, static_cast<unsigned>(reference.Height));
    int differing = 0;
    for (int y = 0; y < reference.Height; y++) {
        for (int x = 0; x < reference.Width; x++) {
            const uint16_t pixel = Seen.Picture[y * Seen.PictureWidth + x];
            const int components[3] = {pixel >> 11, (pixel >> 6) & 31, pixel & 31};
            for (int c = 0; c < 3; c++)
                differing += reference.At(x, y)[c] != (components[c] << 3 | components[c] >> 2);
        }
    }
    EXPECT_EQ(differing, 0);

    // 32000 / 60.0988 = 532.46 stereo samples a frame; after 600 frames
    // floor(600 x 32000 x 357366 x 11 / 236250000) = 319473.
    size_t total = 0;
    for (size_t count : Seen.SamplesPerFrame) {
        EXPECT_TRUE(count == 532 || count == 533) << count;
        total += count;
    }
    EXPECT_EQ(total, 319473u);
    EXPECT_EQ(Seen.Samples.size(), total * 2);
    int loudest = 0;
    for (int16_t sample : Seen.Samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    EXPECT_GT(loudest, 1000) << "the title music is silent";
}

TEST_F(LibretroCoreTest, SaveRamIsTheFrontEndsAndTheGameCountsItsPlaysInIt)
{
    ASSERT_TRUE(LoadGamePath(rom_));
    ASSERT_EQ(Core.GetMemorySize(RETRO_MEMORY_SAVE_RAM), 2048u);
    uint8_t* ram = static_cast<uint8_t*>(Core.GetMemoryData(RETRO_MEMORY_SAVE_RAM));
    ASSERT_NE(ram, nullptr);
    // A fresh cartridge: the demo writes "WREN" and one play.
    for (int frame = 0; frame < 30; frame++)
        RunFrame();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ram), 4), "WREN");
    EXPECT_EQ(ram[4] | ram[5] << 8, 1);

    // The front end's saved RAM, put in after the load as RetroArch does: 41 plays become 42.
    Core.UnloadGame();
    ASSERT_TRUE(LoadGamePath(rom_));
    ram = static_cast<uint8_t*>(Core.GetMemoryData(RETRO_MEMORY_SAVE_RAM));
    const uint8_t saved[6] = {'W', 'R', 'E', 'N', 41, 0};
    std::memcpy(ram, saved, sizeof saved);
    for (int frame = 0; frame < 30; frame++)
        RunFrame();
    EXPECT_EQ(ram[4] | ram[5] << 8, 42);
    Core.UnloadGame();
    // The core wrote no battery RAM file of its own.
    EXPECT_FALSE(fs::exists(folder_ + "/demo.srm"));
}

struct DeterminismCase {
    const char* Name;
    const char* Key;
    const char* Value;
};

class LibretroStateTest : public LibretroCoreTest, public ::testing::WithParamInterface<DeterminismCase> {};

TEST_P(LibretroStateTest, UnserializeThenTheSameInputGivesTheSameFramesAndSamples)
{
    if (GetParam().Key) Seen.OptionValues[GetParam().Key] = GetParam().Value;
    ASSERT_TRUE(LoadGamePath(rom_));
    RunScripted(0, 300);
    const size_t size = Core.SerializeSize();
    ASSERT_GT(size, 400000u);
    std::vector<uint8_t> state(size);
    ASSERT_TRUE(Core.Serialize(state.data(), state.size()));

    std::vector<std::vector<uint16_t>> first, second;
    Clear();
    RunScripted(300, 420, &first);
    const std::vector<int16_t> firstSamples = Seen.Samples;
    const std::vector<size_t> firstCounts = Seen.SamplesPerFrame;

    ASSERT_TRUE(Core.Unserialize(state.data(), state.size()));
    EXPECT_EQ(Core.SerializeSize(), size); // fixed for the game
    Clear();
    RunScripted(300, 420, &second);
    ASSERT_EQ(first.size(), second.size());
    int framesDiffering = 0;
    for (size_t i = 0; i < first.size(); i++)
        framesDiffering += first[i] != second[i];
    EXPECT_EQ(framesDiffering, 0);
    EXPECT_EQ(Seen.SamplesPerFrame, firstCounts);
    ASSERT_EQ(Seen.Samples.size(), firstSamples.size());
    size_t firstDifference = Seen.Samples.size();
    for (size_t i = 0; i < Seen.Samples.size() && firstDifference == Seen.Samples.size(); i++)
        if (Seen.Samples[i] != firstSamples[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, Seen.Samples.size())
        << "samples differ from stereo sample " << firstDifference / 2;
    // The walk and the chirps did make the frames and the sound change.
    EXPECT_NE(first.front(), first.back());
}

INSTANTIATE_TEST_SUITE_P(Options, LibretroStateTest,
                         ::testing::Values(DeterminismCase{"Defaults", nullptr, nullptr},
                                           DeterminismCase{"Echo", "wrenplayer_echo", "enabled"},
                                           DeterminismCase{"Interpolation", "wrenplayer_interpolation",
                                                           "enabled"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LibretroCoreTest, StateImagesThatAreNotOursAreRefusedAndPlayGoesOn)
{
    ASSERT_TRUE(LoadGamePath(rom_));
    RunScripted(0, 120);
    std::vector<uint8_t> state(Core.SerializeSize());
    ASSERT_TRUE(Core.Serialize(state.data(), state.size()));
    EXPECT_FALSE(Core.Serialize(state.data(), state.size() - 1)); // too small a buffer
    std::vector<uint8_t> garbage(state.size(), 0xA5);
    EXPECT_FALSE(Core.Unserialize(garbage.data(), garbage.size()));
    std::vector<uint8_t> cut(state.begin(), state.begin() + state.size() / 2);
    EXPECT_FALSE(Core.Unserialize(cut.data(), cut.size()));
    RunScripted(120, 130);
    EXPECT_TRUE(Core.Unserialize(state.data(), state.size()));
}

struct CheatCase {
    const char* Code;
    uint32_t WorkRamOffset;
    uint8_t Value;
};

TEST_F(LibretroCoreTest, CheatCodesWriteWorkRam)
{
    // The Game Genie code is worked out by hand: value $5A is "9C"; address $7E0012 has the bits
    // abcdefgh ijklmnop qrstuvwx = 01111110 00000000 00010010, written in the order
    // ijkl qrst opab cduv wxef ghmn = 0000 0001 0001 1100 1011 1000 = 0 1 1 C B 8 = "DFF A86".
    const CheatCase cases[] = {
        {"7E0010:FF", 0x10, 0xFF},
        {"7E0011AB", 0x11, 0xAB},
        {"9CDF-FA86", 0x12, 0x5A},
        {"7F1234:99", 0x11234, 0x99},
    };
    ASSERT_TRUE(LoadGamePath(rom_));
    RunScripted(0, 60);
    unsigned index = 0;
    for (const CheatCase& cheat : cases) {
        SystemRam()[cheat.WorkRamOffset] = static_cast<uint8_t>(~cheat.Value);
        Core.CheatSet(index++, true, cheat.Code);
        EXPECT_EQ(SystemRam()[cheat.WorkRamOffset], cheat.Value) << cheat.Code;
    }
    // Two codes joined by "+"; a disabled one and nonsense write nothing.
    Core.CheatSet(index++, true, "7E0020:01+7E0021:02");
    EXPECT_EQ(SystemRam()[0x20], 1);
    EXPECT_EQ(SystemRam()[0x21], 2);
    SystemRam()[0x22] = 0;
    Core.CheatSet(index++, false, "7E0022:77");
    Core.CheatSet(index++, true, "not a code");
    Core.CheatSet(index++, true, "7E0022:7");
    EXPECT_EQ(SystemRam()[0x22], 0);
    Core.CheatReset();
    RunScripted(60, 70);
}

TEST_F(LibretroCoreTest, BadImagesAreRefusedAndTheCoreStillPlays)
{
    // A ZIP member header and a gzip header, each followed by bytes that continue neither.
    std::vector<uint8_t> zipJunk(200, 0x33), gzipJunk(200, 0x00);
    const uint8_t zipHead[] = {'P', 'K', 3, 4}, gzipHead[] = {0x1F, 0x8B, 8, 0};
    std::copy(std::begin(zipHead), std::end(zipHead), zipJunk.begin());
    std::copy(std::begin(gzipHead), std::end(gzipHead), gzipJunk.begin());
    EXPECT_FALSE(LoadGamePath(folder_ + "/missing.sfc"));
    EXPECT_FALSE(LoadGameData({}));
    EXPECT_FALSE(LoadGameData(zipJunk));
    EXPECT_FALSE(LoadGameData(zipJunk, (folder_ + "/missing.zip").c_str()));
    EXPECT_FALSE(LoadGameData(gzipJunk));
    retro_game_info none{};
    EXPECT_FALSE(Core.LoadGame(&none));
    EXPECT_FALSE(Core.LoadGame(nullptr));
    // Nothing is loaded: running and the memories are harmless.
    RunFrame();
    EXPECT_EQ(Core.GetMemoryData(RETRO_MEMORY_SAVE_RAM), nullptr);
    EXPECT_EQ(Core.SerializeSize(), 0u);
    ASSERT_TRUE(LoadGamePath(rom_));
    RunScripted(0, 10);
    EXPECT_EQ(Seen.PictureWidth, 256u);
}

TEST_F(LibretroCoreTest, GzipAndZipImagesLoadFromThePathOrTheBytes)
{
    const std::vector<uint8_t> plain = ReadWholeFile(rom_);
    const std::string gzipped = folder_ + "/demo.sfc.gz";
    gzFile out = gzopen(gzipped.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, plain.data(), static_cast<unsigned>(plain.size())),
              static_cast<int>(plain.size()));
    ASSERT_EQ(gzclose(out), Z_OK);

    ASSERT_TRUE(LoadGamePath(rom_));
    RunScripted(0, 120);
    const std::vector<uint16_t> expected = Seen.Picture;
    ASSERT_TRUE(LoadGamePath(gzipped));
    RunScripted(0, 120);
    EXPECT_EQ(Seen.Picture, expected);
    ASSERT_TRUE(LoadGameData(ReadWholeFile(gzipped)));
    RunScripted(0, 120);
    EXPECT_EQ(Seen.Picture, expected);
    ASSERT_TRUE(LoadGameData(plain));
    RunScripted(0, 120);
    EXPECT_EQ(Seen.Picture, expected);

    REQUIRE_TESTDATA();
    const std::string zip = TestDataDir() + "/zips/rom/cputest-shrink.zip";
    ASSERT_TRUE(LoadGameData(ReadWholeFile(zip)));
    RunScripted(0, 30);
    const std::vector<uint16_t> fromBytes = Seen.Picture;
    ASSERT_TRUE(LoadGamePath(zip));
    RunScripted(0, 30);
    EXPECT_EQ(Seen.Picture, fromBytes);
}

// A game given as bytes loads without a file: with TMPDIR and the working folder an empty read-only
// folder, plain, gzip and ZIP bytes still load, and nothing is created there (watched with inotify,
// as the read-only mode does not stop the root user).
TEST_F(LibretroCoreTest, BytesLoadWithNoWritableFolder)
{
    const std::vector<uint8_t> plain = ReadWholeFile(rom_);
    const std::string gzipped = folder_ + "/demo.sfc.gz";
    gzFile out = gzopen(gzipped.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, plain.data(), static_cast<unsigned>(plain.size())),
              static_cast<int>(plain.size()));
    ASSERT_EQ(gzclose(out), Z_OK);
    std::vector<std::vector<uint8_t>> games = {plain, ReadWholeFile(gzipped)};
    const std::string zip = TestDataDir() + "/zips/rom/cputest-shrink.zip";
    if (FileExists(zip)) games.push_back(ReadWholeFile(zip));

    const std::string empty = folder_ + "/read-only";
    ASSERT_EQ(mkdir(empty.c_str(), 0555), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, empty.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    const fs::path savedFolder = fs::current_path();
    setenv("TMPDIR", empty.c_str(), 1);
    fs::current_path(empty);

    std::vector<bool> loaded;
    for (const std::vector<uint8_t>& game : games) {
        loaded.push_back(LoadGameData(game));
        RunFrame();
    }

    fs::current_path(savedFolder);
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    char events[4096];
    const ssize_t eventBytes = read(watch, events, sizeof events);
    close(watch);
    EXPECT_EQ(loaded, std::vector<bool>(games.size(), true));
    EXPECT_LE(eventBytes, 0) << "a file was created in the read-only folder";
    EXPECT_TRUE(fs::is_empty(empty));
}

// The pad test cartridge paints the backdrop by the buttons the game reads; the backdrop colours
// as RGB565 pixels (red 15-11, green 10-6, blue 4-0): $001F red -> F800, $03E0 green -> 07C0,
// $7C00 blue -> 001F, $7FFF white -> FFDF, $0C63 grey (3, 3, 3) -> 18C3.
struct PadCase {
    unsigned RetroPadId;
    uint16_t Backdrop;
};

TEST_F(LibretroCoreTest, RetroPadButtonsAreThePadsButtons)
{
    const std::string rom = TestRomPath("pad_colour");
    if (!FileExists(rom)) GTEST_SKIP() << "the test cartridge pad_colour is not built";
    const PadCase cases[] = {
        {RETRO_DEVICE_ID_JOYPAD_B, 0xF800}, {RETRO_DEVICE_ID_JOYPAD_A, 0x07C0},
        {RETRO_DEVICE_ID_JOYPAD_Y, 0x001F}, {RETRO_DEVICE_ID_JOYPAD_START, 0xFFDF},
        {RETRO_DEVICE_ID_JOYPAD_X, 0x18C3}, {RETRO_DEVICE_ID_JOYPAD_SELECT, 0x18C3},
    };
    for (bool bitmasks : {false, true}) {
        Seen.OfferBitmasks = bitmasks;
        ASSERT_TRUE(LoadGamePath(rom));
        for (const PadCase& pad : cases) {
            Seen.Buttons = 1u << pad.RetroPadId;
            for (int frame = 0; frame < 3; frame++)
                RunFrame();
            EXPECT_EQ(Seen.Picture.at(100 * 256 + 100), pad.Backdrop)
                << "button " << pad.RetroPadId << (bitmasks ? " (bit mask)" : "");
        }
        EXPECT_TRUE(Seen.BitmasksAsked);
        // A disconnected port reads no buttons.
        Core.SetControllerPortDevice(0, RETRO_DEVICE_NONE);
        Seen.Buttons = 1u << RETRO_DEVICE_ID_JOYPAD_B;
        for (int frame = 0; frame < 3; frame++)
            RunFrame();
        EXPECT_EQ(Seen.Picture.at(100 * 256 + 100), 0x18C3);
        Core.SetControllerPortDevice(0, RETRO_DEVICE_JOYPAD);
        Core.UnloadGame();
    }
    Seen.OfferBitmasks = false;
}

TEST_F(LibretroCoreTest, FrameSkipSendsDuplicatesOnlyWhenTheFrontEndCanShowThem)
{
    // Frame skip 2: one drawn frame, then two skipped (frames 0, 3, 6 ... are drawn).
    Seen.OptionValues["wrenplayer_frameskip"] = "2";
    for (bool canDupe : {false, true}) {
        Seen.CanDupe = canDupe;
        ASSERT_TRUE(LoadGamePath(rom_));
        Clear();
        RunScripted(0, 30);
        EXPECT_EQ(Seen.PicturesNull, canDupe ? 20 : 0);
    }
    // Changed while running: every frame is drawn again.
    Seen.OptionValues["wrenplayer_frameskip"] = "0";
    Seen.OptionsChanged = true;
    RunFrame();
    Clear();
    RunScripted(31, 40);
    EXPECT_EQ(Seen.PicturesNull, 0);
    Seen.CanDupe = false;
}

} // namespace
