// The archives of the outside test material: every method, every implode variant, split sets and
// an archive whose image carries a copier header.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archive/zip_image.h"
#include "core/memory/memory_map.h"
#include "tests/archive/sha256.h"
#include "tests/support/test_support.h"

namespace {
// Root of the outside archives; each test's SetUp has already required the test material.
std::string ZipDir() { return TestDataDir() + "/zips"; }

// The digest listed for `name` in a "digest  name" file, or "".
std::string ListedDigest(const std::string& listFile, const std::string& name)
{
    // Only the first two whitespace-separated fields of each line count; lines with fewer are
    // skipped, and the first line whose name matches wins. A missing file or no match gives "".
    std::ifstream in(listFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string digest, listedName;
        if (fields >> digest >> listedName && listedName == name) return digest;
    }
    return "";
}

// Same shape as the image test's outcome: the count, the header count, and the image cut to the
// count.
struct LoadedImage {
    int TotalBytes;
    int32_t HeaderCount;
    std::vector<uint8_t> Bytes; // the first TotalBytes of the image buffer
};

// Default copier-header choice and the full image buffer; the header count starts at -1 so an
// unwritten count shows.
LoadedImage LoadArchive(const std::string& path)
{
    std::vector<uint8_t> image(ROM_IMAGE_BYTES);
    LoadedImage loaded{};
    loaded.HeaderCount = -1;
    loaded.TotalBytes = LoadZipImage(path.c_str(), image.data(), ROM_IMAGE_BYTES, &loaded.HeaderCount, {});
    image.resize(loaded.TotalBytes > 0 ? loaded.TotalBytes : 0);
    loaded.Bytes = std::move(image);
    return loaded;
}

class ZipTestData : public ::testing::Test {
  protected:
    // Every test here reads the outside material, so the requirement sits in SetUp rather than in
    // each test.
    void SetUp() override { REQUIRE_TESTDATA(); }
};

TEST_F(ZipTestData, PayloadArchivesOfEveryMethodGiveThePayload)
{
    const std::string payloadDigest = ListedDigest(ZipDir() + "/payload/SHA256SUMS", "payload.txt");
    const std::string bigTextDigest = ListedDigest(ZipDir() + "/payload/BIGTEXT.SHA256", "BIGTEXT.TXT");
    // An empty digest means the list or the name was not found; stopping here keeps that apart
    // from a load that gave the wrong bytes.
    ASSERT_FALSE(payloadDigest.empty());
    ASSERT_FALSE(bigTextDigest.empty());
    // The listed digest really is the plain payload's.
    ASSERT_EQ(Sha256Hex(ReadWholeFile(ZipDir() + "/payload/payload.txt")), payloadDigest);

    struct Case {
        const char* Archive;
        int ExpectedBytes;
        // A reference to one of the two digests above, which outlive the cases array.
        const std::string& Digest;
    };
    const Case cases[] = {
        {"m0-store.zip", 204809, payloadDigest},
        {"m1-shrink.zip", 204809, payloadDigest},
        {"m2-reduce1.zip", 204809, payloadDigest},
        {"m3-reduce2.zip", 204809, payloadDigest},
        {"m4-reduce3.zip", 204809, payloadDigest},
        {"m5-reduce4.zip", 204809, payloadDigest},
        {"m6-implode-4k-littree.zip", 204809, payloadDigest},
        {"m6-implode-4k-nolittree.zip", 204809, payloadDigest},
        {"m6-implode-8k-littree.zip", 204809, payloadDigest},
        {"m6-implode-8k-nolittree.zip", 204809, payloadDigest},
        {"m8-deflate.zip", 204809, payloadDigest},
        // Compressed above 200,000 bytes: implode's distance table looks up 8 bits.
        {"bigtext-implode-4k.zip", 1100000, bigTextDigest},
        {"bigtext-implode-8k-lit.zip", 1100000, bigTextDigest},
        {"bigtext-reduce2.zip", 1100000, bigTextDigest},
        // Long enough to fill the code table: partial clearing.
        {"bigtext-shrink.zip", 1100000, bigTextDigest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Archive);
        const LoadedImage loaded = LoadArchive(ZipDir() + "/payload/" + c.Archive);
        EXPECT_EQ(loaded.TotalBytes, c.ExpectedBytes);
        EXPECT_EQ(loaded.HeaderCount, 0);
        // Hashing the whole image checks every byte, not only the 204809 or 1100000 count.
        EXPECT_EQ(Sha256Hex(loaded.Bytes), c.Digest);
    }
}

TEST_F(ZipTestData, CartridgeArchivesOfEveryMethodGiveThePlainImage)
{
    const std::vector<uint8_t> plain = ReadWholeFile(TestDataDir() + "/roms/gilyon/cputest-full.sfc");
    // 262144 bytes is the plain image every archive below must reproduce byte for byte, with no
    // header removed.
    ASSERT_EQ(plain.size(), 262144u);
    const char* archives[] = {
        "cputest-store.zip",          "cputest-deflate.zip",        "cputest-shrink.zip",
        "cputest-reduce1.zip",        "cputest-reduce2.zip",        "cputest-reduce3.zip",
        "cputest-reduce4.zip",        "cputest-implode-4k.zip",     "cputest-implode-8k.zip",
        "cputest-implode-4k-lit.zip", "cputest-implode-8k-lit.zip",
    };
    for (const char* archive : archives) {
        SCOPED_TRACE(archive);
        const LoadedImage loaded = LoadArchive(ZipDir() + "/rom/" + archive);
        EXPECT_EQ(loaded.HeaderCount, 0);
        EXPECT_TRUE(loaded.Bytes == plain);
    }
}

TEST_F(ZipTestData, HeaderPlusTextPicksTheImageAndRemovesOneHeader)
{
    const std::vector<uint8_t> plain = ReadWholeFile(TestDataDir() + "/roms/gilyon/cputest-full.sfc");
    // The archive holds the image with one copier header and a text member; the image is chosen
    // over the text and its 512 header bytes dropped, leaving 262144.
    const LoadedImage loaded = LoadArchive(ZipDir() + "/rom/cputest-header-plus-text.zip");
    EXPECT_EQ(loaded.TotalBytes, 262144);
    EXPECT_EQ(loaded.HeaderCount, 1);
    EXPECT_TRUE(loaded.Bytes == plain);
}

TEST_F(ZipTestData, SplitSetsLoadTheirPartsInOrder)
{
    const std::vector<uint8_t> plain = ReadWholeFile(TestDataDir() + "/roms/gilyon/cputest-full.sfc");
    // 131072 bytes, the first half of the 262144-byte image, is what a set with only GAME.1
    // yields.
    const std::vector<uint8_t> firstHalf(plain.begin(), plain.begin() + 131072);
    struct Case {
        const char* Archive;
        // A reference into plain or firstHalf, both living until the end of the test.
        const std::vector<uint8_t>& Expected;
    };
    const Case cases[] = {
        {"game-1-2.zip", plain},        // GAME.1 then GAME.2
        {"game-1-only.zip", firstHalf}, // no GAME.2: the first part alone, without error
        {"sf16001a.zip", plain},        // sf16001a then sf16001b (imploded)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Archive);
        const LoadedImage loaded = LoadArchive(ZipDir() + "/split/" + c.Archive);
        EXPECT_EQ(loaded.TotalBytes, static_cast<int>(c.Expected.size()));
        EXPECT_TRUE(loaded.Bytes == c.Expected);
    }
}
} // namespace
