// The headless runner's command line and its exit statuses.
#include <gtest/gtest.h>

#include <cstdio>

#include "shell/headless/headless_options.h"
#include "shell/headless/headless_runner.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

// Arguments holds only the arguments, with no program name, and its size is the count given to the
// parser. Check runs only for lists that parse.
struct OptionCase {
    const char* Name;
    std::vector<const char*> Arguments;
    bool Valid;
    void (*Check)(const HeadlessOptions&);
};

class HeadlessOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(HeadlessOptionsTest, Parses)
{
    const OptionCase& c = GetParam();
    HeadlessOptions options;
    std::string error;
    const bool valid =
        ParseHeadlessOptions(static_cast<int>(c.Arguments.size()), c.Arguments.data(), options, error);
    EXPECT_EQ(valid, c.Valid) << error;
    // A parse fails exactly when it leaves an error text; a good parse leaves the text empty.
    EXPECT_EQ(error.empty(), c.Valid);
    if (valid && c.Check) c.Check(options);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, HeadlessOptionsTest,
    ::testing::Values(
        OptionCase{"RomOnly",
                   {"game.smc"},
                   true,
                   [](const HeadlessOptions& o) {
                       EXPECT_EQ(o.RomPath, "game.smc");
                       // With only a ROM path the run is 600 frames.
                       EXPECT_EQ(o.Frames, 600);
                       EXPECT_TRUE(o.Sound); // as the window, which emulates sound from its first run
                       EXPECT_TRUE(HeadlessRunsFrames(o));
                   }},
        OptionCase{"Everything",
                   {"--frames",
                    "3000",
                    "--sound",
                    "--screenshot",
                    "s.png",
                    "--press",
                    "60-70:start,200:a+b",
                    "--dump-vram",
                    "v.bin",
                    "--dump-wram",
                    "w.bin",
                    "--dump-sram",
                    "s.bin",
                    "--load-state",
                    "in.000",
                    "--save-state",
                    "out.000",
                    "--info",
                    "--bench",
                    "--verbose",
                    "game.smc"},
                   true,
                   [](const HeadlessOptions& o) {
                       EXPECT_EQ(o.Frames, 3000);
                       // FramesGiven records that --frames was on the line. That, not the frame
                       // count, is what lets --info still run frames in InfoWithFramesRuns.
                       EXPECT_TRUE(o.FramesGiven && o.Sound && o.Info && o.Bench && o.Verbose);
                       EXPECT_EQ(o.ScreenshotPath, "s.png");
                       EXPECT_EQ(o.PressScript, "60-70:start,200:a+b");
                       EXPECT_EQ(o.DumpVramPath, "v.bin");
                       EXPECT_EQ(o.DumpWramPath, "w.bin");
                       EXPECT_EQ(o.DumpSramPath, "s.bin");
                       EXPECT_EQ(o.LoadStatePath, "in.000");
                       EXPECT_EQ(o.SaveStatePath, "out.000");
                       EXPECT_EQ(o.RomPath, "game.smc");
                   }},
        OptionCase{"WavImpliesSound",
                   {"--wav", "out.wav", "game.smc"},
                   true,
                   [](const HeadlessOptions& o) {
                       // --wav turns sound on by itself, which is why --no-sound together with
                       // --wav is refused.
                       EXPECT_TRUE(o.Sound);
                       EXPECT_EQ(o.WavPath, "out.wav");
                   }},
        OptionCase{"InfoAloneRunsNoFrames",
                   {"--info", "game.smc"},
                   true,
                   [](const HeadlessOptions& o) { EXPECT_FALSE(HeadlessRunsFrames(o)); }},
        OptionCase{"InfoWithFramesRuns",
                   {"--info", "--frames", "0", "game.smc"},
                   true,
                   [](const HeadlessOptions& o) {
                       // Frames given as 0 still count as asked for, so --info with "--frames 0"
                       // runs rather than only printing the header.
                       EXPECT_TRUE(HeadlessRunsFrames(o));
                       EXPECT_EQ(o.Frames, 0);
                   }},
        OptionCase{"NoSoundTurnsTheSoundUnitOff",
                   {"--no-sound", "game.smc"},
                   true,
                   [](const HeadlessOptions& o) { EXPECT_FALSE(o.Sound); }},
        OptionCase{"NoSoundWithWav", {"--no-sound", "--wav", "out.wav", "game.smc"}, false, nullptr},
        OptionCase{"Sdd1Log",
                   {"--sdd1-log", "game.smc"},
                   true,
                   [](const HeadlessOptions& o) {
                       // --sdd1-log makes the runner run frames, as a ROM path alone does.
                       EXPECT_TRUE(o.Sdd1Log);
                       EXPECT_TRUE(HeadlessRunsFrames(o));
                   }},
        OptionCase{"NoRom", {"--info"}, false, nullptr},
        OptionCase{"TwoRoms", {"a.smc", "b.smc"}, false, nullptr},
        OptionCase{"UnknownOption", {"--fast", "game.smc"}, false, nullptr},
        OptionCase{"MissingValue", {"game.smc", "--wav"}, false, nullptr},
        OptionCase{"EmptyValue", {"--screenshot", "", "game.smc"}, false, nullptr},
        OptionCase{"FramesNotANumber", {"--frames", "ten", "game.smc"}, false, nullptr},
        OptionCase{"FramesNegative", {"--frames", "-5", "game.smc"}, false, nullptr},
        OptionCase{"FramesTrailingText", {"--frames", "10x", "game.smc"}, false, nullptr},
        OptionCase{"FramesTooMany", {"--frames", "99999999999", "game.smc"}, false, nullptr}),
    [](const auto& info) { return info.param.Name; });

std::string Contents(FILE* file)
{
    // The same temporary files take the output of several runs, so the reading starts from the
    // beginning and covers everything written so far.
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

using HeadlessRunTest = CartridgeTest;

TEST_F(HeadlessRunTest, ExitStatusesAndTheInfoLine)
{
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const std::string rom = WriteFile("game.smc", MakeImage(MB, false, HeaderFields{.Title = "HEADLESS"}));

    const char* bad[] = {"--frames"};
    // A lone "--frames" lacks both its value and the ROM, and the refusal writes the usage text to
    // the error stream.
    EXPECT_EQ(HeadlessMain(1, bad, out, err), HEADLESS_BAD_ARGUMENTS);
    EXPECT_NE(Contents(err).find("usage:"), std::string::npos);

    const std::string missing = PathOf("missing.smc");
    const char* notThere[] = {"--info", missing.c_str()};
    // A path that names no file ends with HEADLESS_NOT_LOADED, not with bad arguments, since the
    // command line itself is valid.
    EXPECT_EQ(HeadlessMain(2, notThere, out, err), HEADLESS_NOT_LOADED);

    const char* info[] = {"--info", rom.c_str()};
    EXPECT_EQ(HeadlessMain(2, info, out, err), HEADLESS_DONE);
    // The info line gives the title in quotes, the checksum verdict, the mapping and the size in
    // megabits. The 1 MB image made here is 8 Mbits.
    EXPECT_NE(Contents(out).find("\"HEADLESS\" [checksum ok] LoROM, 8Mbits"), std::string::npos);
    std::fclose(out);
    std::fclose(err);
}

} // namespace
