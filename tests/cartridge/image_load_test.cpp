// Reading images: copier headers, the header guess, split sets, gzip, and the names that continue a
// split set.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/image_read.h"
#include "core/settings.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

struct HeaderCountCase {
    const char* Name;
    std::vector<uint32_t> PartBytes; // one file per part: game.1, game.2, ...
    bool AssumeHeader, AssumeNoHeader;
    int ExpectedHeaders;
    uint32_t ExpectedRomSize;
    const char* ExpectedMessage;
    uint32_t ExpectedUnit1At; // where the mark of the first part's second 32 KB unit ends up
};

class HeaderCountTest : public CartridgeTest, public ::testing::WithParamInterface<HeaderCountCase> {};

// A part whose size says it has a header gets 512 bytes of $EE in front. The first part holds a
// LoROM image with marked units, later parts the byte $77.
Image PartFile(size_t part, uint32_t bytes)
{
    const uint32_t headerBytes = bytes % (8 * KB) == 512 ? 512 : 0;
    Image file(headerBytes, 0xEE);
    const Image data = part == 0 ? MakeImage(bytes - headerBytes, false) : Image(bytes - headerBytes, 0x77);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TEST_P(HeaderCountTest, RemovesHeadersByPartSize)
{
    const HeaderCountCase& c = GetParam();
    EmuSettings.AssumeHeader = c.AssumeHeader;
    EmuSettings.AssumeNoHeader = c.AssumeNoHeader;
    for (size_t part = 0; part < c.PartBytes.size(); part++)
        WriteFile("game." + std::to_string(part + 1), PartFile(part, c.PartBytes[part]));

    ASSERT_TRUE(Load(PathOf("game.1")));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, c.ExpectedHeaders);
    EXPECT_EQ(MemoryMap.RomSize, static_cast<int32_t>(c.ExpectedRomSize));
    EXPECT_EQ(MemoryMap.RomImage[c.ExpectedUnit1At], 1);
    EXPECT_EQ(MemoryMap.RomImage[c.ExpectedUnit1At + 1], 0xA5);
    EXPECT_EQ(MessagesWithCode(1), std::vector<std::string>{c.ExpectedMessage});
    EXPECT_EQ(MemoryMap.RomFileName, PathOf("game.1"));
    // Two whole parts: the second one's data ends the image, its header gone.
    if (c.PartBytes.size() > 1 && c.ExpectedRomSize == MB) {
        EXPECT_EQ(MemoryMap.RomImage[MB - 1], 0x77);
    }
}

const char* const NoHeader = "No ROM file header found.";
const char* const OneHeader = "Found ROM file header (and ignored it).";
const char* const SeveralHeaders = "Found multiple ROM file headers (and ignored them).";
constexpr uint32_t UNIT1 = 32 * KB;

INSTANTIATE_TEST_SUITE_P(
    Images, HeaderCountTest,
    ::testing::Values(
        HeaderCountCase{"Plain", {MB}, false, false, 0, MB, NoHeader, UNIT1},
        HeaderCountCase{"OneHeader", {MB + 512}, false, false, 1, MB, OneHeader, UNIT1},
        // The header stays in front; the last 512 bytes fall off when rounding to 8 KB.
        HeaderCountCase{"HeaderKeptWhenAssumingNone", {MB + 512}, false, true, 0, MB, NoHeader, UNIT1 + 512},
        HeaderCountCase{"ForcedHeader", {MB}, true, false, 1, MB - 8 * KB, OneHeader, UNIT1 - 512},
        HeaderCountCase{
            "EveryPartHasOne", {512 * KB + 512, 512 * KB + 512}, false, false, 2, MB, SeveralHeaders, UNIT1},
        HeaderCountCase{
            "OnlyTheSecondPartHasOne", {512 * KB, 512 * KB + 512}, false, false, 1, MB, OneHeader, UNIT1},
        HeaderCountCase{"ForcedOnAPartSmallerThanAHeader",
                        {64 * KB, 100},
                        true,
                        false,
                        1,
                        64 * KB - 8 * KB,
                        OneHeader,
                        UNIT1 - 512}),
    [](const auto& info) { return info.param.Name; });

TEST_F(CartridgeTest, LessThanOneUnitOf8KbDoesNotLoad)
{
    for (uint32_t bytes : {0u, 1u, 512u, 8 * KB - 1}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(Load(WriteFile("tiny.smc", Image(bytes, 0x11))));
    }
    EXPECT_FALSE(Load(PathOf("missing.smc")));
    EXPECT_FALSE(Load(Folder)); // a folder is not an image
}

// An image whose header page only makes sense 512 bytes further has an unannounced copier header.
TEST_F(CartridgeTest, GuessesAHeaderTheSizeDidNotShow)
{
    Image image = MakeImage(MB, false);
    Image withHeader(MB, 0xEE); // 1 MB in all: the image's last 512 bytes are cut off
    std::copy(image.begin(), image.end() - 512, withHeader.begin() + 512);
    const std::string path = WriteFile("guess.smc", withHeader);

    ASSERT_TRUE(Load(path));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, 0);
    EXPECT_EQ(MemoryMap.RomSize, static_cast<int32_t>(MB - 8 * KB));
    EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, 1), 1);
    EXPECT_STREQ(MemoryMap.RomName, "TEST CARTRIDGE");
    EXPECT_EQ(MessagesWithCode(20).size(), 1u);

    Messages.clear();
    EmuSettings.AssumeNoHeader = 1;
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(MemoryMap.RomImage[0], 0xEE);
    EXPECT_TRUE(MessagesWithCode(20).empty());
}

TEST_F(CartridgeTest, NumberedPartsLoadInOrderUntilOneIsMissing)
{
    WriteFile("set.1", Image(256 * KB, 0x01));
    WriteFile("set.2", Image(256 * KB, 0x02));
    WriteFile("set.3", Image(256 * KB, 0x03));
    WriteFile("set.5", Image(256 * KB, 0x05)); // after the gap: not part of the set
    ASSERT_TRUE(Load(PathOf("set.1")));
    EXPECT_EQ(MemoryMap.RomSize, static_cast<int32_t>(768 * KB));
    for (int part = 0; part < 3; part++)
        EXPECT_EQ(MemoryMap.RomImage[part * 256 * KB + 5], part + 1);
    EXPECT_EQ(MemoryMap.RomImage[768 * KB], 0);
    EXPECT_EQ(MemoryMap.RomFileName, PathOf("set.1"));
}

TEST_F(CartridgeTest, CopierStyleNamesContinueWithTheNextLetter)
{
    WriteFile("sf1234a.smc", Image(512 * KB + 512, 0x0A));
    WriteFile("sf1234b.smc", Image(512 * KB + 512, 0x0B));
    ASSERT_TRUE(Load(PathOf("sf1234a.smc")));
    EXPECT_EQ(MemoryMap.RomSize, static_cast<int32_t>(MB));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, 2);
    EXPECT_EQ(MemoryMap.RomImage[0], 0x0A);
    EXPECT_EQ(MemoryMap.RomImage[512 * KB], 0x0B);
}

TEST_F(CartridgeTest, ReadingStopsAt6MbAndOneHeader)
{
    Image big(IMAGE_READ_LIMIT_BYTES - 4 * KB, 0x00);
    WriteFile("big.1", big);
    WriteFile("big.2", Image(64 * KB, 0x22));
    ASSERT_TRUE(Load(PathOf("big.1")));
    EXPECT_EQ(MemoryMap.RomSize, static_cast<int32_t>(6 * MB));
    EXPECT_EQ(MemoryMap.RomImage[6 * MB - 1], 0x22);
}

// With `cut`, only the first half of the compressed stream is kept.
void WriteGzip(const std::string& path, const Image& bytes, bool cut = false)
{
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
    if (cut) std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

TEST_F(CartridgeTest, GzipImagesLoadAsThePlainFileDoes)
{
    Image image = MakeImage(MB, true, HeaderFields{.Title = "PACKED", .MapMode = 0x21});
    Image withHeader(512, 0);
    withHeader.insert(withHeader.end(), image.begin(), image.end());
    WriteGzip(PathOf("packed.smc.gz"), withHeader);
    ASSERT_TRUE(Load(PathOf("packed.smc.gz")));
    EXPECT_EQ(MemoryMap.CopierHeaderCount, 1);
    EXPECT_TRUE(MemoryMap.IsHiRom);
    EXPECT_STREQ(MemoryMap.RomName, "PACKED");
    EXPECT_EQ(Image(MemoryMap.RomImage, MemoryMap.RomImage + MB), image);

    // A stream cut short is a file that cannot be read.
    WriteGzip(PathOf("cut.smc.gz"), withHeader, true);
    EXPECT_FALSE(Load(PathOf("cut.smc.gz")));
}

// Compresses `bytes` as one gzip member in memory.
Image GzipMember(const Image& bytes)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Image packed(deflateBound(&stream, bytes.size()));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// zlib's file reader, which read images before, takes members one after another and ignores bytes
// after a member that start no new one; the reader in memory does the same.
TEST_F(CartridgeTest, GzipMembersFollowOneAnotherAndTrailingBytesAreIgnored)
{
    const Image image = MakeImage(512 * KB, false, HeaderFields{.Title = "MEMBERS"});
    Image packed = GzipMember(Image(image.begin(), image.begin() + 200 * KB));
    const Image second = GzipMember(Image(image.begin() + 200 * KB, image.end()));
    packed.insert(packed.end(), second.begin(), second.end());
    packed.insert(packed.end(), {'j', 'u', 'n', 'k'});
    ASSERT_TRUE(Load(WriteFile("members.smc.gz", packed)));
    EXPECT_EQ(MemoryMap.RomSize, static_cast<int32_t>(512 * KB));
    EXPECT_EQ(Image(MemoryMap.RomImage, MemoryMap.RomImage + 512 * KB), image);
}

struct PartNameCase {
    const char* Path;
    const char* Next; // nullptr: the name continues no set
};

class PartNameTest : public ::testing::TestWithParam<PartNameCase> {};

TEST_P(PartNameTest, NextPart)
{
    std::string path = GetParam().Path;
    const bool continues = NextPartName(path);
    if (GetParam().Next) {
        EXPECT_TRUE(continues);
        EXPECT_EQ(path, GetParam().Next);
    } else {
        EXPECT_FALSE(continues) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PartNameTest,
    ::testing::Values(PartNameCase{"/roms/game.1", "/roms/game.2"}, PartNameCase{"game.0", "game.1"},
                      PartNameCase{"game.8", "game.9"}, PartNameCase{"game.9", nullptr},
                      PartNameCase{"game.12", nullptr}, PartNameCase{"game.smc", nullptr},
                      PartNameCase{"/a.1/game", nullptr},
                      PartNameCase{"/roms/sf1234a.smc", "/roms/sf1234b.smc"},
                      PartNameCase{"sf16001a", "sf16001b"}, PartNameCase{"sf1234ab", "sf1234ac"},
                      PartNameCase{"sf1234Z.fig", "sf1234[.fig"}, PartNameCase{"sf12a4a.smc", nullptr},
                      PartNameCase{"SF1234a.smc", nullptr}, PartNameCase{"sf1234a1.smc", nullptr},
                      PartNameCase{"sf123a.smc", nullptr}, PartNameCase{"sf1234567.smc", nullptr}));

} // namespace
