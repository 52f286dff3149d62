// Method 6 (implode): trees, literals, matches and both windows, with trees whose codes can be
// worked out by hand.
#include <gtest/gtest.h>

#include <utility>

#include "archive/implode.h"
#include "tests/archive/decode_helper.h"
#include "tests/archive/zip_builder.h"

namespace {
struct CodeRun {
    int BitLength;
    int Count;
};

// A tree description: a byte count, then bytes of (count - 1) << 4 | (length - 1), 16 at most each.
void PutTree(BitWriter& writer, const std::vector<CodeRun>& runs)
{
    std::vector<uint8_t> bytes;
    for (CodeRun run : runs) {
        while (run.Count > 0) {
            const int chunk = run.Count < 16 ? run.Count : 16;
            bytes.push_back(static_cast<uint8_t>((chunk - 1) << 4 | (run.BitLength - 1)));
            run.Count -= chunk;
        }
    }
    writer.Put(static_cast<uint32_t>(bytes.size() - 1), 8);
    for (const uint8_t byte : bytes)
        writer.Put(byte, 8);
}

// In a tree where every code has the same length, codes are handed out from the highest value
// down: value v has code (2^bits - 1 - v), sent most significant bit first.
void PutFlatCode(BitWriter& writer, int value, int bits)
{
    const int code = (1 << bits) - 1 - value;
    for (int bit = bits - 1; bit >= 0; bit--)
        writer.Put((code >> bit) & 1, 1);
}

const std::vector<CodeRun> FLAT_64 = {{6, 64}};
const std::vector<CodeRun> FLAT_256 = {{8, 256}};
// Lengths 1 to 6 for values 0 to 5, 11 for 6 to 11, 12 for 12 to 63. Longest codes come first, so
// 63..12 get the 12-bit codes 0..51, 11..6 the 11-bit codes 26..31, and value k <= 5 gets
// 0...01 in k + 1 bits.
const std::vector<CodeRun> SKEWED_64 = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {11, 6}, {12, 52}};
const char* SkewedCode(int value)
{
    switch (value) {
    case 0: return "1";
    case 1: return "01";
    case 2: return "001";
    case 3: return "0001";
    case 5: return "000001";
    case 6: return "00000011111";
    case 12: return "000000110011";
    case 63: return "000000000000";
    }
    return nullptr;
}

void PutLiteral(BitWriter& writer, uint8_t byte, bool literalTree)
{
    writer.Put(1, 1);
    if (literalTree)
        PutFlatCode(writer, byte, 8);
    else
        writer.Put(byte, 8);
}

TEST(Explode, FourKilobyteWindowWithoutLiteralTree)
{
    BitWriter writer;
    PutTree(writer, FLAT_64); // lengths
    PutTree(writer, FLAT_64); // distances
    PutLiteral(writer, 'H', false);
    PutLiteral(writer, 'i', false);
    // Distance 2 = (high 0 << 6 | low 1) + 1; length code 2 + the minimum of 2.
    writer.Put(0, 1), writer.Put(1, 6), PutFlatCode(writer, 0, 6), PutFlatCode(writer, 2, 6);
    const DecodeResult decoded = DecodeStream(ZIP_METHOD_IMPLODED, 0, writer.Bytes(), 6);
    EXPECT_EQ(decoded.Result, 6);
    EXPECT_EQ(decoded.Output, "HiHiHi");
}

TEST(Explode, EightKilobyteWindowWithLiteralTree)
{
    BitWriter writer;
    PutTree(writer, FLAT_256);
    PutTree(writer, FLAT_64);
    PutTree(writer, FLAT_64);
    PutLiteral(writer, 'A', true);
    // Length code 63 reads one more byte: 63 + 7 + the minimum of 3 = 73 copies of distance 1.
    writer.Put(0, 1), writer.Put(0, 7), PutFlatCode(writer, 0, 6), PutFlatCode(writer, 63, 6),
        writer.Put(7, 8);
    // Seven low distance bits: (2 << 7 | 5) + 1 = 262 reaches before the start, where zeros are.
    writer.Put(0, 1), writer.Put(5, 7), PutFlatCode(writer, 2, 6), PutFlatCode(writer, 0, 6);
    PutLiteral(writer, 'B', true);
    const uint16_t flags = IMPLODE_FLAG_8K_WINDOW | IMPLODE_FLAG_LITERAL_TREE;
    const DecodeResult decoded = DecodeStream(ZIP_METHOD_IMPLODED, flags, writer.Bytes(), 78);
    EXPECT_EQ(decoded.Result, 78);
    EXPECT_EQ(decoded.Output, std::string(74, 'A') + std::string(3, '\0') + "B");
    EXPECT_TRUE(decoded.GuardIntact);
}

TEST(Explode, CodesLongerThanTheLookupGoThroughTheSecondTable)
{
    // The skewed tree as the length tree: its 11- and 12-bit codes pass the 7-bit lookup.
    BitWriter writer;
    PutTree(writer, SKEWED_64);
    PutTree(writer, FLAT_64);
    PutLiteral(writer, 'A', false);
    int copied = 0;
    for (const int lengthCode : {63, 12, 6, 0, 5, 1}) {
        writer.Put(0, 1), writer.Put(0, 6), PutFlatCode(writer, 0, 6), writer.PutCode(SkewedCode(lengthCode));
        copied += lengthCode + 2;
        if (lengthCode == 63) writer.Put(0, 8);
    }
    PutLiteral(writer, 'B', false);
    const int32_t total = copied + 2;
    const DecodeResult decoded = DecodeStream(ZIP_METHOD_IMPLODED, 0, writer.Bytes(), total);
    EXPECT_EQ(decoded.Result, total);
    EXPECT_EQ(decoded.Output, std::string(copied + 1, 'A') + "B");
}

TEST(Explode, DistanceTreeDecodesAlikeWithSevenAndEightLookupBits)
{
    // 200 distinct bytes, then matches whose distance high bits use the skewed distance tree.
    BitWriter writer;
    PutTree(writer, FLAT_64);
    PutTree(writer, SKEWED_64);
    std::string expected;
    for (int i = 0; i < 200; i++) {
        PutLiteral(writer, static_cast<uint8_t>(i), false);
        expected += static_cast<char>(i);
    }
    const std::pair<int, int> matches[] = {{1, 5}, {2, 0}, {3, 0}, {63, 0}, {12, 9}, {6, 1}, {1, 5}};
    for (const auto& [high, low] : matches) {
        writer.Put(0, 1), writer.Put(static_cast<uint32_t>(low), 6), writer.PutCode(SkewedCode(high));
        PutFlatCode(writer, 0, 6); // length 2
        const int distance = (high << 6 | low) + 1;
        for (int i = 0; i < 2; i++) {
            const int from = static_cast<int>(expected.size()) - distance;
            expected += from >= 0 ? expected[from] : '\0';
        }
    }
    for (const uint64_t claimedBytes : {uint64_t{0}, uint64_t{300000}}) {
        SCOPED_TRACE(claimedBytes ? "8 lookup bits" : "7 lookup bits");
        const DecodeResult decoded = DecodeStream(ZIP_METHOD_IMPLODED, 0, writer.Bytes(),
                                                  static_cast<int32_t>(expected.size()), claimedBytes);
        EXPECT_EQ(decoded.Result, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(decoded.Output, expected);
    }
}

TEST(Explode, RejectsMalformedTreesAndShortData)
{
    struct Case {
        const char* What;
        std::vector<CodeRun> LengthTree;
        bool AddData;
        int32_t Error;
    };
    const Case cases[] = {
        {"more values than the tree has", {{6, 64}, {6, 16}}, true, OLD_METHOD_BAD_DATA},
        {"fewer values than the tree has", {{6, 48}}, true, OLD_METHOD_BAD_DATA},
        {"over-subscribed lengths", {{5, 64}}, true, OLD_METHOD_BAD_DATA},
        {"lengths that leave codes unused", {{7, 64}}, true, OLD_METHOD_BAD_DATA},
        {"no data after the trees", FLAT_64, false, OLD_METHOD_INPUT_ENDED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        BitWriter writer;
        PutTree(writer, c.LengthTree);
        PutTree(writer, FLAT_64);
        if (c.AddData) PutLiteral(writer, 'x', false);
        const DecodeResult decoded = DecodeStream(ZIP_METHOD_IMPLODED, 0, writer.Bytes(), 16);
        EXPECT_EQ(decoded.Result, c.Error);
    }
    BitWriter countOnly;
    countOnly.Put(3, 8);
    EXPECT_EQ(DecodeStream(ZIP_METHOD_IMPLODED, 0, countOnly.Bytes(), 16).Result, OLD_METHOD_INPUT_ENDED);
}
} // namespace
