// Loading images from ZIP archives: which member, which parts, which headers, and what makes the
// load fail. The archives are made here (see zip_builder.h); damaged copies of the outside
// archives come last.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "archive/zip_image.h"
#include "core/memory/memory_map.h"
#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"

namespace {
// Binary megabyte, so the "six megabytes" of the test names are 6 * MB = 0x600000 bytes.
constexpr int32_t MB = 1024 * 1024;

// What one load reports: the returned byte count, the header count written through the
// out-parameter, and the image cut to that count so a test can compare it with == against the
// expected bytes.
struct LoadOutcome {
    int TotalBytes;
    // Set to -1 before each load, so a test can tell a count the loader wrote (0 or more) from an
    // untouched field.
    int32_t HeaderCount;
    std::vector<uint8_t> Image; // the first TotalBytes bytes
};

// Each test gets a fresh temporary folder; archives written there are removed in TearDown, and
// Headers carries the copier-header settings into every load the fixture makes.
class ZipImage : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X's in place, so the pattern must be a writable array; if it
        // fails the assertion ends SetUp before Folder is set and TearDown skips rmdir.
        char pattern[] = "/tmp/wrenplayer-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Folder = pattern;
    }
    void TearDown() override
    {
        // Files go before the folder because rmdir only removes an empty directory; a name written
        // twice is listed twice and the second remove simply fails.
        for (const std::string& file : Files)
            std::remove(file.c_str());
        if (!Folder.empty()) rmdir(Folder.c_str());
    }

    // The stream is a temporary, so it is flushed and closed before the path is returned and
    // loaded; writing an existing name replaces that archive, which is how each table case
    // replaces the last game.zip.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = Folder + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        Files.push_back(path);
        return path;
    }

    LoadOutcome LoadPath(const std::string& path, int32_t maxBytes = ROM_IMAGE_BYTES)
    {
        // At least one byte is allocated so data() points somewhere even for a zero or negative
        // limit; the loader is still told the real maxBytes.
        std::vector<uint8_t> image(maxBytes > 0 ? maxBytes : 1);
        LoadOutcome outcome{};
        outcome.HeaderCount = -1;
        outcome.TotalBytes =
            LoadZipImage(path.c_str(), image.data(), maxBytes, &outcome.HeaderCount, Headers);
        // A failed load returns 0 or less, which leaves an empty Image, so comparisons against
        // expected bytes fail plainly instead of seeing leftover buffer.
        image.resize(outcome.TotalBytes > 0 ? outcome.TotalBytes : 0);
        outcome.Image = std::move(image);
        return outcome;
    }
    // No stub bytes: the member table alone decides the archive, always written as game.zip.
    LoadOutcome Load(const std::vector<ZipMember>& members, int32_t maxBytes = ROM_IMAGE_BYTES)
    {
        return LoadPath(WriteFile("game.zip", BuildZip(members)), maxBytes);
    }

    std::string Folder;
    std::vector<std::string> Files;
    // Default-constructed unless a test assigns it; only the copier-header cases set it, as
    // {assumed, ruled out}.
    CopierHeaderChoice Headers; // what the loads are told about copier headers
};

// first is taken by value so it can be extended and returned without touching the caller's vector.
std::vector<uint8_t> Concat(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
// from must not exceed the size; Tail(v, 0) is all of v, which is what cases without a header
// compare against.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes, size_t from)
{
    return std::vector<uint8_t>(bytes.begin() + from, bytes.end());
}

TEST_F(ZipImage, ChoosesTheMemberHoldingTheImage)
{
    const auto image = PatternBytes(512 * 1024, 1);
    const auto text = PatternBytes(40, 2);
    const auto small1 = PatternBytes(256 * 1024, 3);
    const auto small2 = PatternBytes(256 * 1024, 4);
    const auto big = PatternBytes(1 * MB, 5);
    struct Case {
        const char* What;
        std::vector<ZipMember> Members;
        std::vector<uint8_t> Expected;
    };
    const Case cases[] = {
        {"larger member after a text",
         {StoredMember("readme.txt", text), DeflatedMember("game.smc", image)},
         image},
        {"larger member before a text",
         {DeflatedMember("game.smc", image), StoredMember("readme.txt", text)},
         image},
        // A ".1" member wins over a larger one before it and ends the scan: a.smc after it is
        // never looked at; b.2 follows as the next part.
        {"part one over a larger member",
         {DeflatedMember("a.smc", big), DeflatedMember("b.1", small1), DeflatedMember("b.2", small2)},
         Concat(small1, small2)},
        {"part one ends the scan",
         {DeflatedMember("b.1", small1), DeflatedMember("a.smc", big), DeflatedMember("b.2", small2)},
         Concat(small1, small2)},
    };
    // None of these sizes carries the extra 512 bytes that the header cases use, so every case
    // expects a header count of 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const LoadOutcome outcome = Load(c.Members);
        EXPECT_EQ(outcome.TotalBytes, static_cast<int>(c.Expected.size()));
        EXPECT_EQ(outcome.HeaderCount, 0);
        EXPECT_TRUE(outcome.Image == c.Expected);
    }
}

// 0x600201 is 6 MB + 512 + 1 bytes, one over the buffer; 0x600200 is the largest member accepted,
// and after its 512-byte header goes 0x600000 bytes remain.
TEST_F(ZipImage, MembersFromSixMegabytesPlusAHeaderPlusOneAreNeverChosen)
{
    const auto tooLarge = std::vector<uint8_t>(0x600201, 0x11);
    const auto largest = std::vector<uint8_t>(0x600200, 0x22);
    const auto small = PatternBytes(64 * 1024, 6);
    EXPECT_EQ(Load({DeflatedMember("huge.smc", tooLarge)}).TotalBytes, 0);

    // The oversized member is passed over rather than failing the load, so the smaller one after
    // it is chosen.
    const LoadOutcome other =
        Load({DeflatedMember("huge.smc", tooLarge), DeflatedMember("small.smc", small)});
    EXPECT_TRUE(other.Image == small);

    // One byte less is chosen, fills the buffer exactly and loses its header.
    const LoadOutcome limit = Load({DeflatedMember("huge.smc", largest)});
    EXPECT_EQ(limit.TotalBytes, 0x600000);
    EXPECT_EQ(limit.HeaderCount, 1);
}

// Assumed and RuledOut are written as 0 and 1 in the table; ExpectedHeaders * 512 is where the
// image starts inside the member.
TEST_F(ZipImage, CopierHeadersFollowSizeAndSettings)
{
    struct Case {
        const char* What;
        int32_t MemberBytes;
        bool Assumed, RuledOut;
        int ExpectedHeaders;
    };
    const Case cases[] = {
        {"1 MB + 512 has a header", MB + 512, 0, 0, 1},
        {"1 MB + 512 kept whole when ruled out", MB + 512, 0, 1, 0},
        {"1 MB has none", MB, 0, 0, 0},
        {"1 MB loses 512 bytes when assumed", MB, 1, 0, 1},
        {"assumed wins over ruled out", 8192, 1, 1, 1},
        // Too short to hold a header at all: kept whole.
        {"300 bytes when assumed", 300, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Set before Load because the fixture passes Headers to every load it makes.
        Headers = {c.Assumed, c.RuledOut};
        const auto member = PatternBytes(c.MemberBytes, 7);
        const LoadOutcome outcome = Load({DeflatedMember("game.smc", member)});
        EXPECT_EQ(outcome.HeaderCount, c.ExpectedHeaders);
        // E.g. "assumed wins over ruled out": 8192 bytes, one header, so the image is the last
        // 7680 bytes; with no header Tail keeps the member whole.
        EXPECT_TRUE(outcome.Image == Tail(member, c.ExpectedHeaders * 512));
    }
}

// 128 KB + 512 and 64 KB + 512, one stored and one deflated, give two headers and 131072 + 65536 =
// 196608 image bytes.
TEST_F(ZipImage, EachPartLosesItsOwnHeader)
{
    const auto part1 = PatternBytes(128 * 1024 + 512, 8);
    const auto part2 = PatternBytes(64 * 1024 + 512, 9);
    const LoadOutcome outcome = Load({StoredMember("GAME.1", part1), DeflatedMember("GAME.2", part2)});
    EXPECT_EQ(outcome.HeaderCount, 2);
    EXPECT_TRUE(outcome.Image == Concat(Tail(part1, 512), Tail(part2, 512)));
}

TEST_F(ZipImage, ContinuationNames)
{
    const auto a = PatternBytes(40 * 1024, 10);
    const auto b = PatternBytes(32 * 1024, 11);
    const auto c = PatternBytes(16 * 1024, 12);
    struct Case {
        const char* What;
        std::vector<ZipMember> Members;
        std::vector<uint8_t> Expected;
    };
    // The order inside the archive does not matter: x.3 is stored first yet comes last. For the sf
    // names the last letter advances from a to b, and the cases show only 7 or 8 characters of
    // lower-case "sf" and digits qualify.
    const Case cases[] = {
        {"three numbered parts",
         {StoredMember("x.3", c), StoredMember("x.1", a), StoredMember("x.2", b)},
         Concat(Concat(a, b), c)},
        {"a gap ends the set", {StoredMember("x.1", a), StoredMember("x.3", c)}, a},
        // Digit 9 has no successor: "x.:" is never looked for.
        {"digit 9 ends the set",
         {StoredMember("x.8", a), StoredMember("x.9", b), StoredMember("x.:", c)},
         Concat(a, b)},
        {"sf names of seven characters",
         {StoredMember("sf1234a", a), StoredMember("sf1234b", b)},
         Concat(a, b)},
        {"sf names of eight characters",
         {StoredMember("sf16001a", a), StoredMember("sf16001b", b)},
         Concat(a, b)},
        {"sf names need digits", {StoredMember("sf12x4a", a), StoredMember("sf12x4b", b)}, a},
        {"sf names are lower case", {StoredMember("SF1234a", a), StoredMember("SF1234b", b)}, a},
        {"sf names of nine characters", {StoredMember("sf123456a", a), StoredMember("sf123456b", b)}, a},
        {"names are compared with their case", {StoredMember("x.1", a), StoredMember("X.2", b)}, a},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        const LoadOutcome outcome = Load(test.Members);
        EXPECT_TRUE(outcome.Image == test.Expected);
    }
}

TEST_F(ZipImage, PartsStopOnceSixMegabytesArePlaced)
{
    // Exactly 6 MB is placed by G.1, so G.2 is not read even though the buffer has 512 bytes left,
    // and the load succeeds with 0x600000.
    const auto full = std::vector<uint8_t>(0x600000, 0x33);
    const LoadOutcome outcome =
        Load({DeflatedMember("G.1", full), StoredMember("G.2", PatternBytes(100, 1))});
    EXPECT_EQ(outcome.TotalBytes, 0x600000);
}

TEST_F(ZipImage, PartsThatDoNotFitTheBufferFailTheLoad)
{
    // Just under 6 MB placed, then a part of 6 MB: the buffer holds 6 MB + 512 bytes.
    const LoadOutcome outcome = Load({DeflatedMember("G.1", std::vector<uint8_t>(0x5FE000, 1)),
                                      DeflatedMember("G.2", std::vector<uint8_t>(0x600000, 2))});
    EXPECT_EQ(outcome.TotalBytes, 0);
    // The caller's buffer size is the limit, whatever it is.
    const auto part = PatternBytes(100 * 1024, 13);
    // Two 100 KB parts need 200 KB against a 150 KB limit; a single part fails one byte short of
    // its size and succeeds with a limit exactly equal to it.
    EXPECT_EQ(Load({StoredMember("G.1", part), StoredMember("G.2", part)}, 150 * 1024).TotalBytes, 0);
    EXPECT_EQ(Load({StoredMember("G.1", part)}, 100 * 1024 - 1).TotalBytes, 0);
    EXPECT_EQ(Load({StoredMember("G.1", part)}, 100 * 1024).TotalBytes, 100 * 1024);
}

TEST_F(ZipImage, MembersThatCannotBeReadFailTheLoad)
{
    const auto plain = PatternBytes(4096, 14);
    ZipMember wrongCrc = StoredMember("game.smc", plain);
    // Flipping the lowest bit leaves the data intact but makes its CRC-32 disagree.
    wrongCrc.Crc ^= 1;
    ZipMember encrypted = StoredMember("game.smc", plain);
    // Bit 0 of the ZIP general purpose flags marks an encrypted member.
    encrypted.Flags = 1;
    ZipMember shortDeflate = DeflatedMember("game.smc", plain);
    // Half of the deflate stream is kept, so the decoder runs out of input before the declared
    // size.
    shortDeflate.Data.resize(shortDeflate.Data.size() / 2);
    ZipMember longerThanItsData = StoredMember("game.smc", plain);
    // The declared size is 10 bytes more than the stored data holds.
    longerThanItsData.UncompressedBytes += 10;
    struct Case {
        const char* What;
        std::vector<ZipMember> Members;
    };
    const Case cases[] = {
        {"CRC mismatch", {wrongCrc}},
        {"encrypted", {encrypted}},
        {"deflate stream cut short", {shortDeflate}},
        {"size larger than the data", {longerThanItsData}},
        {"method 9", {RawMember("game.smc", 9, 0, plain, plain)}},
        {"method 12", {RawMember("game.smc", 12, 0, plain, plain)}},
        {"method 7", {RawMember("game.smc", 7, 0, plain, plain)}},
        // Parts after the first count too: a damaged or unreadable GAME.2 fails the whole load.
        {"damaged second part", {StoredMember("G.1", plain), wrongCrc}},
        {"unknown method in the second part",
         {StoredMember("G.1", plain), RawMember("G.2", 12, 0, plain, plain)}},
        {"only an empty member", {StoredMember("empty.smc", {})}},
        {"no members", {}},
    };
    // Taken by copy because the two-member cases are renamed: the second member becomes G.2 so it
    // is read as G.1's continuation instead of competing as game.smc.
    for (Case c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Members.size() == 2) c.Members[1].Name = "G.2";
        EXPECT_EQ(Load(c.Members).TotalBytes, 0);
    }
    // G.3 does not follow G.1, so its method-12 data is never read and the load keeps G.1's 4096
    // bytes.
    EXPECT_EQ(Load({StoredMember("G.1", plain), RawMember("G.3", 12, 0, plain, plain)}).TotalBytes, 4096);
}

TEST_F(ZipImage, FilesThatAreNoArchivesFail)
{
    int32_t headers = -1;
    std::vector<uint8_t> image(1024);
    // Even when the file is missing the header count is written, as 0.
    EXPECT_EQ(LoadZipImage((Folder + "/missing.zip").c_str(), image.data(), 1024, &headers, {}), 0);
    EXPECT_EQ(headers, 0);
    EXPECT_EQ(LoadPath(WriteFile("text.zip", PatternBytes(5000, 15))).TotalBytes, 0);
    EXPECT_EQ(LoadPath(WriteFile("empty.zip", {})).TotalBytes, 0);
    EXPECT_EQ(LoadZipImage(nullptr, image.data(), 1024, &headers, {}), 0);
    const std::string good = WriteFile("good.zip", BuildZip({StoredMember("a.smc", PatternBytes(100, 1))}));
    // A null image buffer fails the load, while a null header pointer does not: the 100-byte
    // member still loads.
    EXPECT_EQ(LoadZipImage(good.c_str(), nullptr, 1024, &headers, {}), 0);
    EXPECT_EQ(LoadZipImage(good.c_str(), image.data(), 1024, nullptr, {}), 100);
}

// A hand-made shrink member spelling "ababab": a, b, then the new code 257 ("ab") twice.
std::vector<uint8_t> ShrunkAbabab()
{
    // Shrink codes start at 9 bits and 256 is not a data code, so the first new entry is 257.
    // Tracing: a, then b adds 257 = "ab", then 257 gives "ab" and adds 258 = "ba", then 257 gives
    // "ab" again: ababab.
    BitWriter writer;
    for (const uint32_t code : {uint32_t{'a'}, uint32_t{'b'}, 257u, 257u})
        writer.Put(code, 9);
    return writer.Bytes();
}

TEST_F(ZipImage, OldMethodMembersAreFoundAndCrcChecked)
{
    const std::vector<uint8_t> plain = {'a', 'b', 'a', 'b', 'a', 'b'};
    ZipMember shrunk = RawMember("game.smc", 1, 0, ShrunkAbabab(), plain);
    EXPECT_TRUE(Load({shrunk}).Image == plain);

    // The decoder is satisfied but the bytes are not the member's: the load fails.
    ZipMember wrongCrc = shrunk;
    // Only the CRC's top bit changes; the six decoded bytes are still right.
    wrongCrc.Crc ^= 0x80000000;
    EXPECT_EQ(Load({wrongCrc}).TotalBytes, 0);

    // A member claiming more compressed bytes than the archive holds ends with an error.
    ZipMember truncated = shrunk;
    // The CRC still belongs to the six bytes; only the declared size of 50 exceeds what the
    // nine-bit codes can produce.
    truncated.UncompressedBytes = 50;
    EXPECT_EQ(Load({truncated}).TotalBytes, 0);

    ZipMember encrypted = shrunk;
    encrypted.Flags = 1;
    EXPECT_EQ(Load({encrypted}).TotalBytes, 0);

    // A self-extractor's program in front: the directory's offsets count from the archive proper.
    const LoadOutcome behindStub =
        LoadPath(WriteFile("sfx.zip", BuildZip({StoredMember("a.txt", {'x'}), shrunk}, 3000)));
    EXPECT_TRUE(behindStub.Image == plain);

    // A name longer than the 128-byte name buffer still loads the member it belongs to.
    ZipMember longName = shrunk;
    // The name is 204 bytes, longer than the 128-byte name buffer.
    longName.Name = std::string(200, 'n') + ".smc";
    EXPECT_TRUE(Load({StoredMember("a.txt", {'x'}), longName}).Image == plain);
}

TEST_F(ZipImage, ArchivesInMemoryLoadAlike)
{
    const auto image = PatternBytes(40000, 16);
    const auto zip = BuildZip({StoredMember("readme.txt", {'x'}), DeflatedMember("game.smc", image)});
    std::vector<uint8_t> buffer(ROM_IMAGE_BYTES);
    int32_t headers = -1;
    ASSERT_EQ(LoadZipImageFromMemory(zip.data(), zip.size(), buffer.data(), ROM_IMAGE_BYTES, &headers, {}),
              40000);
    EXPECT_EQ(headers, 0);
    // Only the first 40000 bytes of the buffer are compared; what lies beyond is not checked.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
    EXPECT_EQ(
        LoadZipImageFromMemory(zip.data(), zip.size() / 2, buffer.data(), ROM_IMAGE_BYTES, &headers, {}), 0);
}

// Damaged copies of the outside archives: a flipped byte in the middle of the compressed data, or
// a CRC that does not match (in both the local header and the directory).
TEST_F(ZipImage, DamagedCopiesOfRealArchivesFail)
{
    REQUIRE_TESTDATA();
    const char* archives[] = {
        "cputest-store.zip",   "cputest-deflate.zip",    "cputest-shrink.zip",         "cputest-reduce1.zip",
        "cputest-reduce4.zip", "cputest-implode-4k.zip", "cputest-implode-8k-lit.zip",
    };
    for (const char* name : archives) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> original = ReadWholeFile(TestDataDir() + "/zips/rom/" + name);
        ASSERT_GT(original.size(), 1000u);
        // Each undamaged copy must first load as the full 262144-byte image, so a later 0 comes
        // from the damage alone.
        ASSERT_EQ(LoadPath(WriteFile("copy.zip", original)).TotalBytes, 262144);

        // Local header: 30 bytes and the 11-byte name "CPUTEST.SFC"; the data follows.
        std::vector<uint8_t> flipped = original;
        // 41 is the 30-byte local header plus the 11-byte name; the byte chosen lies halfway
        // through what follows, e.g. a 1041-byte file flips byte 41 + 500 = 541.
        flipped[41 + (flipped.size() - 41) / 2] ^= 0x10;
        EXPECT_EQ(LoadPath(WriteFile("flipped.zip", flipped)).TotalBytes, 0);

        std::vector<uint8_t> badCrc = original;
        // Bytes 14 to 17 of the first local header are its CRC-32; every place those four bytes
        // occur gets bit 0 flipped, which covers the copy in the directory too. Matches are
        // checked against the original, so overlapping ones are all found.
        const uint8_t crc[4] = {original[14], original[15], original[16], original[17]};
        for (size_t at = 0; at + 4 <= badCrc.size(); at++) {
            if (std::equal(crc, crc + 4, &original[at])) badCrc[at] ^= 0x01;
        }
        EXPECT_EQ(LoadPath(WriteFile("badcrc.zip", badCrc)).TotalBytes, 0);
    }
}
} // namespace
