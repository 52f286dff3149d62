#include "shell/cheat_codes.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The Game Genie writes the 16 hex digits as these letters, in this order.
constexpr char GENIE_LETTERS[] = "DF4709156BC8A23E";

int GenieDigit(char c)
{
    const char* found = std::strchr(GENIE_LETTERS, std::toupper(static_cast<unsigned char>(c)));
    return c && found ? static_cast<int>(found - GENIE_LETTERS) : -1;
}

// The Game Genie scrambles the 24 address bits: code bit 23 - k holds address bit GENIE_BIT[k].
// The code's bits read ijklqrst opabcduv wxefghmn for the address abcdefgh ijklmnop qrstuvwx.
constexpr int GENIE_BIT[24] = {15, 14, 13, 12, 7, 6, 5,  4,  9,  8,  23, 22,
                               21, 20, 3,  2,  1, 0, 19, 18, 17, 16, 11, 10};

bool DecodeDigits(const std::string& text, int (*digit)(char), uint32_t& number)
{
    number = 0;
    for (char c : text) {
        const int d = digit(c);
        if (d < 0) return false;
        number = number << 4 | static_cast<uint32_t>(d);
    }
    return !text.empty();
}

} // namespace

bool DecodeCheatCode(const char* code, uint32_t& address, uint8_t& value)
{
    std::string text;
    for (const char* c = code; *c; c++)
        if (!std::isspace(static_cast<unsigned char>(*c))) text += *c;
    uint32_t number = 0;
    if (text.size() == 9 && text[4] == '-') {
        if (!DecodeDigits(text.substr(0, 4) + text.substr(5), GenieDigit, number)) return false;
        value = static_cast<uint8_t>(number >> 24);
        address = 0;
        for (int k = 0; k < 24; k++)
            if ((number >> (23 - k)) & 1) address |= 1u << GENIE_BIT[k];
        return true;
    }
    if (text.size() == 9 && text[6] == ':') text.erase(6, 1);
    if (text.size() != 8 || !DecodeDigits(text, HexDigit, number)) return false;
    address = number >> 8;
    value = static_cast<uint8_t>(number);
    return true;
}
