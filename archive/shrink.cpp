#include "archive/shrink.h"

#include <memory>

namespace {
constexpr int FIRST_CODE_BITS = 9;
constexpr int MAX_CODE_BITS = 13;
constexpr int CODE_COUNT = 1 << MAX_CODE_BITS;
constexpr int LITERAL_COUNT = 256;
constexpr uint32_t CONTROL_CODE = 256;
constexpr int FIRST_FREE_CODE = 257;
constexpr uint32_t CONTROL_WIDEN = 1;
constexpr uint32_t CONTROL_PARTIAL_CLEAR = 2;

// The code table. A code's string is its prefix code's string followed by LastByte. A freed code
// keeps its entry: a code added right before a partial clear may still name it as its prefix, and
// the encoder, which works from the same table, gives such a code the meaning of the freed code's
// next owner.
struct ShrinkTable {
    uint16_t PrefixCode[CODE_COUNT];
    uint8_t LastByte[CODE_COUNT];
    bool InUse[CODE_COUNT];
    bool IsPrefix[CODE_COUNT];
    // One decoded string, last byte first. Longer chains than the table has codes are cycles that
    // only a damaged member can build.
    uint8_t StringBytes[CODE_COUNT + 1];
};

// Spells out `code` into StringBytes; returns its length, or -1 for a cycle. `passedCode` tells
// whether the chain went through `watchedCode`.
int SpellCode(ShrinkTable& table, uint32_t code, int watchedCode, bool& passedCode)
{
    int length = 0;
    passedCode = false;
    while (code >= LITERAL_COUNT) {
        if (length == CODE_COUNT) return -1;
        if (static_cast<int>(code) == watchedCode) passedCode = true;
        table.StringBytes[length++] = table.LastByte[code];
        code = table.PrefixCode[code];
    }
    table.StringBytes[length++] = static_cast<uint8_t>(code);
    return length;
}

int LowestFreeCode(const ShrinkTable& table, int from)
{
    int code = from;
    while (code < CODE_COUNT && table.InUse[code])
        code++;
    return code;
}

void PartialClear(ShrinkTable& table)
{
    for (int code = 0; code < CODE_COUNT; code++)
        table.IsPrefix[code] = false;
    for (int code = FIRST_FREE_CODE; code < CODE_COUNT; code++) {
        if (table.InUse[code]) table.IsPrefix[table.PrefixCode[code]] = true;
    }
    for (int code = FIRST_FREE_CODE; code < CODE_COUNT; code++) {
        if (table.InUse[code] && !table.IsPrefix[code]) table.InUse[code] = false;
    }
}
} // namespace

int32_t Unshrink(BitInput& input, uint8_t* output, int32_t outputBytes)
{
    if (outputBytes < 0) return OLD_METHOD_BAD_ARGUMENT;
    auto table = std::make_unique<ShrinkTable>();
    for (int code = 0; code < CODE_COUNT; code++) {
        table->PrefixCode[code] = 0;
        table->LastByte[code] = 0;
        table->InUse[code] = code < LITERAL_COUNT;
    }

    int codeBits = FIRST_CODE_BITS;
    int previousCode = -1;
    int nextFreeCode = FIRST_FREE_CODE;
    int32_t written = 0;
    while (written < outputBytes) {
        const uint32_t code = input.ReadBits(codeBits);
        if (input.Overrun()) return OLD_METHOD_INPUT_ENDED;
        if (code == CONTROL_CODE) {
            const uint32_t control = input.ReadBits(codeBits);
            if (input.Overrun()) return OLD_METHOD_INPUT_ENDED;
            if (control == CONTROL_WIDEN) {
                if (codeBits == MAX_CODE_BITS) return OLD_METHOD_BAD_DATA;
                codeBits++;
            } else if (control == CONTROL_PARTIAL_CLEAR) {
                PartialClear(*table);
                nextFreeCode = LowestFreeCode(*table, FIRST_FREE_CODE);
            } else {
                return OLD_METHOD_BAD_DATA;
            }
            continue;
        }

        // The encoder added (previous string + first byte of this one) before it sent this code,
        // so this code may already use the new entry (the classic "KwKwK" case, or a chain through
        // a code freed and reused at this step). Its last byte is known only after spelling.
        int newCode = -1;
        if (previousCode >= 0 && nextFreeCode < CODE_COUNT) {
            newCode = nextFreeCode;
            table->PrefixCode[newCode] = static_cast<uint16_t>(previousCode);
            table->LastByte[newCode] = 0;
            table->InUse[newCode] = true;
        }
        if (!table->InUse[code]) return OLD_METHOD_BAD_DATA;
        bool passedNewCode = false;
        int length = SpellCode(*table, code, newCode, passedNewCode);
        if (length < 0) return OLD_METHOD_BAD_DATA;
        if (newCode >= 0) {
            table->LastByte[newCode] = table->StringBytes[length - 1];
            if (passedNewCode) {
                length = SpellCode(*table, code, newCode, passedNewCode);
                if (length < 0) return OLD_METHOD_BAD_DATA;
            }
            nextFreeCode = LowestFreeCode(*table, newCode + 1);
        }

        const int32_t room = outputBytes - written;
        const int32_t copied = length < room ? length : room;
        for (int32_t i = 0; i < copied; i++)
            output[written + i] = table->StringBytes[length - 1 - i];
        written += copied;
        previousCode = static_cast<int>(code);
    }
    return written;
}
