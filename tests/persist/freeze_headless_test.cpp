// The headless runner's --save-state and --load-state: a position saved after one run continues in
// the next, and a position that cannot be loaded ends the run as a cartridge that cannot be loaded.
#include "shell/headless/headless_runner.h"
#include "tests/persist/freeze_fixture.h"

namespace {

// Fixture that runs HeadlessMain the way a command line would, always with the pad_colour
// cartridge.
class FreezeHeadless : public FreezeTest {
  protected:
    // The cartridge path goes last, after the options. argv points into the strings of
    // `arguments`, which lives until this call returns, so the pointers stay valid. Returns
    // HeadlessMain's exit status.
    int RunWith(std::vector<std::string> arguments)
    {
        arguments.push_back(TestRomPath("pad_colour"));
        std::vector<const char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(a.c_str());
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        const int status = HeadlessMain(static_cast<int>(argv.size()), argv.data(), out, err);
        // HeadlessMain leaves the error file positioned after its last write; without the rewind
        // fgets would read nothing.
        std::rewind(err);
        char line[512] = {};
        ErrorText.clear();
        // fgets reads at most 511 characters at a time, so a longer line arrives in pieces and is
        // joined unchanged.
        while (std::fgets(line, sizeof line, err))
            ErrorText += line;
        std::fclose(out);
        std::fclose(err);
        return status;
    }
    std::string ErrorText;
};

TEST_F(FreezeHeadless, SavedRunContinuesInTheNext)
{
    REQUIRE_ROM("pad_colour");
    const std::string state = PathOf("pad.000"), straight = PathOf("straight.bin"),
                      resumed = PathOf("resumed.bin");
    // Frames 1 to 40 are saved. The straight run and the resumed run (40 loaded plus 20) both end
    // at frame 60 from power-on, so their work RAM must match.
    ASSERT_EQ(RunWith({"--frames", "40", "--save-state", state}), 0) << ErrorText;
    ASSERT_TRUE(FileExists(state));
    ASSERT_EQ(RunWith({"--frames", "60", "--dump-wram", straight}), 0) << ErrorText;
    ASSERT_EQ(RunWith({"--frames", "20", "--load-state", state, "--dump-wram", resumed}), 0) << ErrorText;
    const Bytes a = ReadWholeFile(straight), b = ReadWholeFile(resumed);
    // Checking the size first stops two empty dumps from passing as equal.
    ASSERT_EQ(a.size(), WORK_RAM_BYTES);
    EXPECT_TRUE(a == b) << "work RAM after 40 + 20 frames differs from 60 frames straight";
}

TEST_F(FreezeHeadless, UnloadablePositionExitsWithThree)
{
    REQUIRE_ROM("pad_colour");
    const std::string bad = PathOf("bad.000");
    WritePlain(bad, Bytes{'#', '!', 'k', 'o', 'r', 'v', 'i', 'n', ':', '0', '0', '0', '1', '\n'});
    EXPECT_EQ(RunWith({"--frames", "5", "--load-state", bad}), HEADLESS_NOT_LOADED);
    EXPECT_NE(ErrorText.find("cannot load the freeze file"), std::string::npos) << ErrorText;
    // A file that does not exist gives the same status as a damaged one.
    EXPECT_EQ(RunWith({"--frames", "5", "--load-state", PathOf("absent.000")}), HEADLESS_NOT_LOADED);
}

TEST_F(FreezeHeadless, UnwritablePositionIsAnOutputFailure)
{
    REQUIRE_ROM("pad_colour");
    EXPECT_EQ(RunWith({"--frames", "5", "--save-state", PathOf("missing/folder/pad.000")}),
              HEADLESS_OUTPUT_FAILED);
}

} // namespace
