// Method 1 (shrink): hand-made code sequences for the cases a real member rarely shows plainly.
#include <gtest/gtest.h>

#include "tests/archive/decode_helper.h"
#include "tests/archive/zip_builder.h"

namespace {
struct Code {
    uint32_t Value;
    int Bits;
};

std::vector<uint8_t> PackCodes(const std::vector<Code>& codes)
{
    BitWriter writer;
    for (const Code& code : codes)
        writer.Put(code.Value, code.Bits);
    return writer.Bytes();
}

struct ShrinkCase {
    const char* What;
    std::vector<Code> Codes;
    std::string Expected; // empty: an error is expected
    int32_t Error;
};

TEST(Unshrink, DecodesHandMadeCodeSequences)
{
    const ShrinkCase cases[] = {
        {"literals", {{'h', 9}, {'i', 9}}, "hi", 0},
        // 257 is read before it exists: it is "a" plus its own first byte; so is 258 after it.
        {"code sent before it is defined", {{'a', 9}, {257, 9}, {258, 9}}, "aaaaaa", 0},
        {"256 then 1 widens the codes",
         {{'x', 9}, {256, 9}, {1, 9}, {'y', 10}, {256, 10}, {1, 10}, {'z', 11}},
         "xyz",
         0},
        // 257 "ab" is the prefix of 259 "abc" and survives; 258 "ba" and 259 are freed, and the
        // next new codes take 258 ("cd") and 259 ("da") again.
        {"partial clear frees leaves only",
         {{'a', 9}, {'b', 9}, {257, 9}, {'c', 9}, {256, 9}, {2, 9}, {'d', 9}, {257, 9}, {258, 9}},
         "ababcdabcd",
         0},
        // The clear frees 258 while it is the previous code; the next code 257 is 258's string plus
        // "x", and when 257 is read, 258 is being reused as "x" + "x" at that very step.
        {"code whose prefix is reused at the same step",
         {{'a', 9}, {'b', 9}, {'c', 9}, {258, 9}, {256, 9}, {2, 9}, {'x', 9}, {257, 9}},
         "abcbcxxxx",
         0},
        {"unused code", {{'a', 9}, {300, 9}}, "", OLD_METHOD_BAD_DATA},
        {"first code not a byte", {{257, 9}}, "", OLD_METHOD_BAD_DATA},
        {"unknown control code", {{'a', 9}, {256, 9}, {3, 9}, {'b', 9}}, "", OLD_METHOD_BAD_DATA},
        {"widening past 13 bits",
         {{256, 9}, {1, 9}, {256, 10}, {1, 10}, {256, 11}, {1, 11}, {256, 12}, {1, 12}, {256, 13}, {1, 13}},
         "",
         OLD_METHOD_BAD_DATA},
        // A freed previous code that is also the lowest free one becomes its own prefix: reading
        // it must end with an error, not loop.
        {"code that is its own prefix",
         {{'a', 9}, {'b', 9}, {257, 9}, {256, 9}, {2, 9}, {'c', 9}, {257, 9}},
         "",
         OLD_METHOD_BAD_DATA},
        {"data ends early", {{'a', 9}}, "", OLD_METHOD_INPUT_ENDED},
    };
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(c.What);
        const int32_t outputBytes = c.Expected.empty() ? 16 : static_cast<int32_t>(c.Expected.size());
        const DecodeResult decoded = DecodeStream(ZIP_METHOD_SHRUNK, 0, PackCodes(c.Codes), outputBytes);
        EXPECT_TRUE(decoded.GuardIntact);
        if (c.Expected.empty()) {
            EXPECT_EQ(decoded.Result, c.Error);
        } else {
            EXPECT_EQ(decoded.Result, outputBytes);
            EXPECT_EQ(decoded.Output, c.Expected);
        }
    }
}

TEST(Unshrink, StopsExactlyAtTheOutputSize)
{
    // 258 spells "aaa" but only one byte of room is left: nothing is written past the end.
    const DecodeResult decoded =
        DecodeStream(ZIP_METHOD_SHRUNK, 0, PackCodes({{'a', 9}, {257, 9}, {258, 9}}), 4);
    EXPECT_EQ(decoded.Result, 4);
    EXPECT_EQ(decoded.Output, "aaaa");
    EXPECT_TRUE(decoded.GuardIntact);
}
} // namespace
