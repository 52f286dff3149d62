// The movie file: what is written reads back, and a file that is not a complete movie is refused
// with a reason instead of being played.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/movie_file.h"

namespace {
// The start state holds a newline, a zero and 255, and the frames use both the highest and the
// lowest bits. A reader that split on line ends or clipped values would fail the round trip.
MovieRecord SampleMovie()
{
    MovieRecord movie;
    movie.Cartridge = "WRENPLAYER DEMO";
    movie.Checksum = 0xBEEF;
    movie.FromPowerOn = false;
    movie.StartState = {1, 2, 3, '\n', 0, 255};
    movie.Frames = {0x0000, 0x8000, 0x0080, 0xFFF0};
    return movie;
}

TEST(MovieFile, ReadsBackWhatWasWritten)
{
    const MovieRecord movie = SampleMovie();
    const std::vector<uint8_t> bytes = EncodeMovie(movie);
    const std::string text(bytes.begin(), bytes.end());
    // rfind with a start position of 0 can only match at the front, so this checks that the text
    // header is the file's exact prefix. The checksum is in upper-case hex, and a blank line ends
    // the header.
    EXPECT_EQ(text.rfind("WRENMOVIE 1\nCartridge WRENPLAYER DEMO\nChecksum BEEF\nStart position\nState 6\n"
                         "Frames 4\n\n",
                         0),
              0u);
    // The frames: two bytes each, low byte first.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80, 0x80, 0x00, 0xF0, 0xFF}));
    MovieRecord read;
    std::string error;
    // ASSERT stops the test on failure, so the field checks never compare an unfilled record, and
    // the decoder's reason is printed.
    ASSERT_TRUE(DecodeMovie(bytes, read, error)) << error;
    EXPECT_EQ(read.Cartridge, movie.Cartridge);
    EXPECT_EQ(read.Checksum, movie.Checksum);
    EXPECT_EQ(read.FromPowerOn, movie.FromPowerOn);
    EXPECT_EQ(read.StartState, movie.StartState);
    EXPECT_EQ(read.Frames, movie.Frames);
}

TEST(MovieFile, RefusesWhatIsNotACompleteMovie)
{
    const std::vector<uint8_t> good = EncodeMovie(SampleMovie());
    const auto bytesOf = [](const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    // Every case must be refused and must also leave a non-empty error, so a refusal that gives no
    // reason fails too.
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"empty", {}},
        {"another file", bytesOf("#!korvin:0001\n")},
        {"a later version", bytesOf("WRENMOVIE 2\nCartridge A\n\n")},
        {"no blank line",
         bytesOf("WRENMOVIE 1\nCartridge A\nChecksum 1\nStart power-on\nState 0\nFrames 0\n")},
        {"a missing line", bytesOf("WRENMOVIE 1\nCartridge A\nChecksum 1\nState 0\nFrames 0\n\n")},
        {"an unknown line",
         bytesOf("WRENMOVIE 1\nCartridge A\nChecksum 1\nStart power-on\nState 0\nFrames 0\nX 1\n\n")},
        {"a bad start", bytesOf("WRENMOVIE 1\nCartridge A\nChecksum 1\nStart later\nState 0\nFrames 0\n\n")},
        {"a negative count",
         bytesOf("WRENMOVIE 1\nCartridge A\nChecksum 1\nStart power-on\nState 0\nFrames -1\n\n")},
        {"a huge count",
         bytesOf("WRENMOVIE 1\nCartridge A\nChecksum 1\nStart power-on\nState 0\nFrames 99999999999999\n\n")},
        {"a checksum too wide",
         bytesOf("WRENMOVIE 1\nCartridge A\nChecksum 10000\nStart power-on\nState 0\nFrames 0\n\n")},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a byte too many",
         [&] {
             // One trailing zero after the last frame must be refused, so the Frames count has to
             // match the remaining bytes exactly rather than set a minimum.
             std::vector<uint8_t> b = good;
             b.push_back(0);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        MovieRecord read;
        std::string error;
        EXPECT_FALSE(DecodeMovie(c.Bytes, read, error)) << c.What;
        EXPECT_FALSE(error.empty()) << c.What;
    }
    // Every cut of a good file is refused, none crashes.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        MovieRecord read;
        std::string error;
        // Every length from empty to one byte short is tried, which cuts through each header line
        // and each frame byte. No prefix may pass as a shorter movie.
        EXPECT_FALSE(
            DecodeMovie(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                        read, error));
    }
}
} // namespace
