// Cheat codes decoded against the documented formats (the Game Genie's letters and bit order, the
// Pro Action Replay's address and value, the raw form), and the cheat text file: one cheat a line,
// a line that is not a cheat skipped with a message naming it, the rest kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/cheat_book.h"
#include "shell/cheat_codes.h"

namespace {
TEST(CheatCodes, DecodeTheDocumentedForms)
{
    // Game Genie, worked by hand. Address 00:8123, value A9: the SNES address bits
    // abcdefgh ijklmnop qrstuvwx are 00000000 10000001 00100011; the code's address bits
    // ijklqrst opabcduv wxefghmn are then 10000010 01000000 11000000 = 82 40 C0. The code in normal
    // hex is A9 8240C0, and in the Genie's letters (0-F as DF4709156BC8A23E) "CB64-0DAD".
    // Address C0:FFEE, value 5A: 11000000 11111111 11101110 gives 11111110 11110011 10000011 =
    // FE F3 83, so 5AFEF383, "9CE3-E767".
    const struct {
        const char* Code;
        uint32_t Address;
        uint8_t Value;
    } good[] = {
        {"CB64-0DAD", 0x008123, 0xA9}, {"cb64-0dad", 0x008123, 0xA9},     {"9CE3-E767", 0xC0FFEE, 0x5A},
        {"7E0010FF", 0x7E0010, 0xFF}, // Pro Action Replay: AAAAAADD
        {"7E0010:FF", 0x7E0010, 0xFF}, {" 7e0dbe : 09 ", 0x7E0DBE, 0x09}, {"00FFD5:31", 0x00FFD5, 0x31},
    };
    for (const auto& c : good) {
        uint32_t address = 0;
        uint8_t value = 0;
        ASSERT_TRUE(DecodeCheatCode(c.Code, address, value)) << c.Code;
        EXPECT_EQ(address, c.Address) << c.Code;
        EXPECT_EQ(value, c.Value) << c.Code;
    }
    for (const char* bad : {"", "7E0010", "7E0010:F", "7E0010:FFF", "7E001G:FF", "CB64-0DA", "CB64-0DAX",
                            "CB640DAD9", "XYZ", "7E0010::FF"}) {
        uint32_t address;
        uint8_t value;
        EXPECT_FALSE(DecodeCheatCode(bad, address, value)) << '"' << bad << '"';
    }
}

TEST(CheatFile, ReadsEachLineAndSkipsTheBadOnesWithAMessage)
{
    const CheatFileContents read = ParseCheatText("# comment\n"
                                                  "on 7E0010:FF Infinite lives\n"
                                                  "\n"
                                                  "off CB64-0DAD   Jump higher  \r\n"
                                                  "maybe 7E0011:01 Not a state\n"
                                                  "on 7E00:1 Not a code\n"
                                                  "on\n"
                                                  "on 7E0012FF\n");
    ASSERT_EQ(read.Entries.size(), 3u);
    EXPECT_EQ(read.Entries[0].Code, "7E0010:FF");
    EXPECT_EQ(read.Entries[0].Name, "Infinite lives");
    EXPECT_TRUE(read.Entries[0].Enabled);
    EXPECT_EQ(read.Entries[1].Code, "CB64-0DAD");
    EXPECT_EQ(read.Entries[1].Name, "Jump higher");
    EXPECT_FALSE(read.Entries[1].Enabled);
    EXPECT_EQ(read.Entries[2].Name, "");
    ASSERT_EQ(read.Problems.size(), 3u);
    EXPECT_EQ(read.Problems[0].rfind("line 5:", 0), 0u) << read.Problems[0];
    EXPECT_EQ(read.Problems[1].rfind("line 6:", 0), 0u) << read.Problems[1];
    EXPECT_EQ(read.Problems[2].rfind("line 7:", 0), 0u) << read.Problems[2];
}

TEST(CheatFile, WrittenTextReadsBackTheSameCheats)
{
    const std::vector<CheatBookEntry> cheats = {
        {"7E0010:FF", "Infinite lives", true},
        {"CB64-0DAD", "", false},
        {"7E0011FF", "Two\nlines", true}, // one cheat a line: the break becomes a space
    };
    const CheatFileContents read = ParseCheatText(FormatCheatText(cheats));
    EXPECT_TRUE(read.Problems.empty());
    ASSERT_EQ(read.Entries.size(), cheats.size());
    for (size_t i = 0; i < cheats.size(); ++i) {
        EXPECT_EQ(read.Entries[i].Code, cheats[i].Code);
        EXPECT_EQ(read.Entries[i].Enabled, cheats[i].Enabled);
    }
    EXPECT_EQ(read.Entries[0].Name, "Infinite lives");
    EXPECT_EQ(read.Entries[2].Name, "Two lines");
}

TEST(CheatFile, AnyBytesParseWithoutHarm)
{
    std::string text;
    uint32_t x = 7;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        const char pick = static_cast<char>(x >> 24);
        text += (x >> 20 & 7) == 0 ? '\n' : pick;
    }
    const CheatFileContents read = ParseCheatText(text);
    for (const CheatBookEntry& entry : read.Entries) {
        uint32_t address;
        uint8_t value;
        EXPECT_TRUE(DecodeCheatCode(entry.Code.c_str(), address, value));
    }
}
} // namespace
