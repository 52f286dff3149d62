// The whole path from the headless controller script to a program: the frame log program
// (tests/roms/io_frame_log.s) records the pad word of every frame, the line of its V-timer IRQ and
// what HDMA wrote on each line; run through the headless runner with --press and --dump-wram.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/io/controllers.h"
#include "shell/headless/headless_runner.h"
#include "tests/support/test_support.h"

namespace {

struct TempFile {
    TempFile()
    {
        char name[] = "/tmp/wrenplayer-io-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        Path = name;
    }
    ~TempFile() { std::remove(Path.c_str()); }
    std::string Path;
};

int RunHeadlessWith(const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    FILE* sink = std::fopen("/dev/null", "w");
    const int status = HeadlessMain(static_cast<int>(argv.size()), argv.data(), sink, sink);
    std::fclose(sink);
    return status;
}

TEST(FrameLog, PressScriptReachesTheProgramFrameByFrame)
{
    const std::string rom = TestRomPath("io_frame_log");
    ASSERT_TRUE(FileExists(rom)) << rom << " (built by the rom_io_frame_log target)";
    TempFile wramDump;
    ASSERT_EQ(RunHeadlessWith({"--frames", "12", "--press", "3-5:a,7:start+left,9:right+left", "--dump-wram",
                               wramDump.Path, rom}),
              HEADLESS_DONE);
    const std::vector<uint8_t> wram = ReadWholeFile(wramDump.Path);
    ASSERT_EQ(wram.size(), 0x20000u);
    const auto word = [&](uint32_t address) {
        return static_cast<uint32_t>(wram[address] | wram[address + 1] << 8);
    };

    // One entry per frame; frame n's pad word as the script holds it during frame n.
    EXPECT_EQ(word(0x0F00), 12u);
    const uint32_t pads[12] = {0, 0, 0, PAD_A, PAD_A, PAD_A, 0, PAD_START | PAD_LEFT, 0, PAD_LEFT, 0, 0};
    for (int frame = 0; frame < 12; frame++)
        EXPECT_EQ(word(0x1000 + 2 * frame), pads[frame]) << "frame " << frame;

    // The V-timer IRQ comes once a frame, on its line.
    EXPECT_EQ(word(0x0E00), 100u);
    EXPECT_GE(word(0x0E02), 11u);
    EXPECT_LE(word(0x0E02), 12u);

    // HDMA wrote one byte on each H-blank from line 0 to the first V-blank line (225 lines).
    for (int line = 0; line < 225; line++)
        ASSERT_EQ(wram[0x2000 + line], line) << line;
    EXPECT_EQ(wram[0x2000 + 225], 0x55); // as the reset filled work RAM
}

TEST(FrameLog, BadPressScriptIsABadArgument)
{
    const std::string rom = TestRomPath("io_frame_log");
    ASSERT_TRUE(FileExists(rom)) << rom;
    EXPECT_EQ(RunHeadlessWith({"--frames", "1", "--press", "3:jump", rom}), HEADLESS_BAD_ARGUMENTS);
}

TEST(FrameLog, DumpThatCannotBeWrittenFails)
{
    const std::string rom = TestRomPath("io_frame_log");
    ASSERT_TRUE(FileExists(rom)) << rom;
    EXPECT_EQ(RunHeadlessWith({"--frames", "1", "--dump-vram", "/nonexistent-folder/vram.bin", rom}),
              HEADLESS_OUTPUT_FAILED);
}

} // namespace
