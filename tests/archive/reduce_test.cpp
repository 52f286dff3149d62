// Methods 2 to 5 (reduce): follower sets and the DLE expansion, for every compression factor.
#include <gtest/gtest.h>

#include <map>

#include "tests/archive/decode_helper.h"
#include "tests/archive/zip_builder.h"

namespace {
constexpr uint8_t DLE = 144;

// The follower sets, sent from byte value 255 down to 0; values not listed have none.
void PutFollowerSets(BitWriter& writer, const std::map<int, std::string>& sets = {})
{
    for (int byte = 255; byte >= 0; byte--) {
        const auto set = sets.find(byte);
        const std::string followers = set == sets.end() ? "" : set->second;
        writer.Put(static_cast<uint32_t>(followers.size()), 6);
        for (const char follower : followers)
            writer.Put(static_cast<uint8_t>(follower), 8);
    }
}

// Plain bytes, for a stream whose follower sets are all empty.
void PutBytes(BitWriter& writer, const std::vector<int>& bytes)
{
    for (const int byte : bytes)
        writer.Put(static_cast<uint32_t>(byte), 8);
}

int MethodOfFactor(int factor) { return ZIP_METHOD_REDUCED_1 + factor - 1; }

TEST(Unreduce, ExpandsCopiesForEveryFactor)
{
    struct Case {
        int Factor;
        std::vector<int> Bytes; // after the empty follower sets
        std::string Expected;
    };
    const std::string pattern300 = [] {
        std::string text;
        for (int i = 0; i < 300; i++)
            text += static_cast<char>('A' + i % 23);
        return text;
    }();
    std::vector<int> pattern300Bytes(pattern300.begin(), pattern300.end());
    auto withTail = [&](std::vector<int> tail) {
        std::vector<int> bytes = pattern300Bytes;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };

    const Case cases[] = {
        // DLE 0 is a plain 144.
        {1, {'A', 'B', DLE, 0, 'C'}, std::string("AB\x90") + "C"},
        // V = 1: length 1 + 3, distance 3 + 1.
        {1, {'A', 'B', 'C', 'D', DLE, 1, 3}, "ABCDABCD"},
        {2, {'A', 'B', 'C', 'D', DLE, 1, 3}, "ABCDABCD"},
        {3, {'A', 'B', 'C', 'D', DLE, 1, 3}, "ABCDABCD"},
        {4, {'A', 'B', 'C', 'D', DLE, 1, 3}, "ABCDABCD"},
        // All length bits set: one more byte adds to the length (63 + 10 + 3 with factor 2).
        {2, {'A', DLE, 0x3F, 10, 0}, std::string(1 + 76, 'A')},
        {4, {'A', DLE, 0x0F, 0, 0}, std::string(1 + 18, 'A')},
        // The high factor bits of V are the distance's high byte: 256 + 43 + 1 = 300 back.
        {4, withTail({DLE, 0x12, 43}), pattern300 + pattern300.substr(0, 5)},
        {1, withTail({DLE, 0x81, 43}), pattern300 + pattern300.substr(0, 4)},
        // Before the start of the output there are zeros.
        {1, {DLE, 1, 9, 'Z'}, std::string(4, '\0') + "Z"},
        // A copy longer than the room left stops at the output size.
        {3, {'Q', DLE, 0x1F, 200, 0}, std::string(12, 'Q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("factor " + std::to_string(c.Factor) + ", expecting " +
                     std::to_string(c.Expected.size()) + " bytes");
        BitWriter writer;
        PutFollowerSets(writer);
        PutBytes(writer, c.Bytes);
        const DecodeResult decoded = DecodeStream(MethodOfFactor(c.Factor), 0, writer.Bytes(),
                                                  static_cast<int32_t>(c.Expected.size()));
        EXPECT_EQ(decoded.Result, static_cast<int32_t>(c.Expected.size()));
        EXPECT_EQ(decoded.Output, c.Expected);
        EXPECT_TRUE(decoded.GuardIntact);
    }
}

TEST(Unreduce, FollowerSetsFollowTheLastByteOfTheFirstStage)
{
    BitWriter writer;
    // Byte 0 (the context at the start) has two followers: one index bit; 'y' has one: one bit too.
    PutFollowerSets(writer, {{0, "xy"}, {'y', "z"}, {DLE, "\x05"}});
    writer.Put(0, 1), writer.Put(1, 1);   // index 1 of byte 0's set: 'y'
    writer.Put(1, 1), writer.Put('Q', 8); // a 1 bit: a plain byte although 'y' has followers
    writer.Put('y', 8);                   // 'Q' has no set: plain 8 bits
    writer.Put(0, 1), writer.Put(0, 1);   // index 0 of 'y's set: 'z'
    // DLE from plain bits, then its follower 5 (V = 5: copy 8 bytes), then the distance byte 3
    // in the context of 5, which has no set: the DLE stage sees the first-stage bytes.
    writer.Put(DLE, 8);
    writer.Put(0, 1), writer.Put(0, 1);
    writer.Put(3, 8);
    const DecodeResult decoded = DecodeStream(MethodOfFactor(1), 0, writer.Bytes(), 12);
    EXPECT_EQ(decoded.Result, 12);
    EXPECT_EQ(decoded.Output, "yQyzyQyzyQyz");
}

TEST(Unreduce, RejectsDamagedStreams)
{
    struct Case {
        const char* What;
        std::vector<uint8_t> Stream;
        int32_t Error;
    };
    BitWriter badIndex;
    PutFollowerSets(badIndex, {{0, "abcde"}}); // five followers: three index bits
    badIndex.Put(0, 1), badIndex.Put(6, 3);
    BitWriter setsOnly;
    PutFollowerSets(setsOnly);
    BitWriter cutInSets;
    cutInSets.Put(0, 6 * 100);
    const Case cases[] = {
        {"follower index beyond the set", badIndex.Bytes(), OLD_METHOD_BAD_DATA},
        {"no data after the follower sets", setsOnly.Bytes(), OLD_METHOD_INPUT_ENDED},
        {"cut inside the follower sets", cutInSets.Bytes(), OLD_METHOD_INPUT_ENDED},
        {"empty member", {}, OLD_METHOD_INPUT_ENDED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const DecodeResult decoded = DecodeStream(MethodOfFactor(2), 0, c.Stream, 8);
        EXPECT_EQ(decoded.Result, c.Error);
        EXPECT_TRUE(decoded.GuardIntact);
    }
}
} // namespace
