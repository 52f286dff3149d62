/*
 * Decodes reduced members, passing each byte through two stages in turn. First the byte is read
 * from the follower-set stage, either plain or as an index into the previous byte's set. Then it
 * drives the ExpandState machine, which turns DLE sequences into copies. previousByte follows
 * first-stage bytes, including DLE and copy-code bytes, not output bytes.
 */
#include "archive/reduce.h"

namespace {
constexpr uint8_t DLE_BYTE = 144;
constexpr int MAX_FOLLOWERS = 63; // the count has 6 bits
constexpr int MIN_COPY_BYTES = 3;

struct FollowerSets {
    uint8_t Count[256];
    uint8_t Followers[256][MAX_FOLLOWERS];
};

// Bits of a follower index: enough for count - 1, and at least one.
int FollowerIndexBits(int count)
{
    // A count of 1 gives 1 bit, 5 gives 3 bits, and 63 gives 6 bits.
    int bits = 1;
    while ((1 << bits) < count)
        bits++;
    return bits;
}

enum class ExpandState { PLAIN, AFTER_DLE, LENGTH_EXTENSION, DISTANCE };
} // namespace

int32_t Unreduce(BitInput& input, int compressionFactor, uint8_t* output, int32_t outputBytes)
{
    if (outputBytes < 0 || compressionFactor < 1 || compressionFactor > 4) return OLD_METHOD_BAD_ARGUMENT;
    FollowerSets sets;
    for (int byte = 255; byte >= 0; byte--) {
        const int count = static_cast<int>(input.ReadBits(6));
        sets.Count[byte] = static_cast<uint8_t>(count);
        for (int i = 0; i < count; i++)
            sets.Followers[byte][i] = static_cast<uint8_t>(input.ReadBits(8));
    }
    // Zero bits past the end would read as empty sets, so the overrun must be checked here.
    if (input.Overrun()) return OLD_METHOD_INPUT_ENDED;

    const uint32_t lengthMask = 0xFFu >> compressionFactor;
    ExpandState state = ExpandState::PLAIN;
    uint32_t copyCode = 0; // the byte after DLE
    uint32_t copyLength = 0;
    uint8_t previousByte = 0; // the follower-set context: the last byte of the first stage
    int32_t written = 0;
    while (written < outputBytes) {
        uint8_t byte;
        const int count = sets.Count[previousByte];
        // When the set is empty, no flag bit is read.
        if (count == 0 || input.ReadBits(1) != 0) {
            byte = static_cast<uint8_t>(input.ReadBits(8));
        } else {
            const uint32_t index = input.ReadBits(FollowerIndexBits(count));
            // The index bits can name more entries than the set holds: a count of 5 reads 3 bits,
            // allowing values up to 7.
            if (index >= static_cast<uint32_t>(count)) return OLD_METHOD_BAD_DATA;
            byte = sets.Followers[previousByte][index];
        }
        if (input.Overrun()) return OLD_METHOD_INPUT_ENDED;
        previousByte = byte;

        switch (state) {
        case ExpandState::PLAIN:
            if (byte == DLE_BYTE) {
                state = ExpandState::AFTER_DLE;
            } else {
                output[written++] = byte;
            }
            break;
        case ExpandState::AFTER_DLE:
            if (byte == 0) {
                output[written++] = DLE_BYTE;
                state = ExpandState::PLAIN;
                break;
            }
            copyCode = byte;
            // With factor 2 the mask is 0x3F, so V = 0xC5 gives a length field of 5, which is not
            // all ones, so the next byte goes to DISTANCE.
            copyLength = byte & lengthMask;
            state = copyLength == lengthMask ? ExpandState::LENGTH_EXTENSION : ExpandState::DISTANCE;
            break;
        case ExpandState::LENGTH_EXTENSION:
            copyLength += byte;
            state = ExpandState::DISTANCE;
            break;
        case ExpandState::DISTANCE: {
            // Continuing that example, 0xC5 >> 6 = 3, so next byte 0x10 gives 3 * 256 + 16 + 1 =
            // 785, and the copy is 5 + 3 = 8 bytes.
            const int32_t distance =
                static_cast<int32_t>(((copyCode >> (8 - compressionFactor)) << 8) + byte + 1);
            int32_t remaining = static_cast<int32_t>(copyLength) + MIN_COPY_BYTES;
            // A copy that runs past the declared size stops at the output's end.
            if (remaining > outputBytes - written) remaining = outputBytes - written;
            for (; remaining > 0; remaining--, written++) {
                const int32_t from = written - distance;
                // Copying byte by byte allows overlapping copies; positions before the output
                // start give zeros.
                output[written] = from >= 0 ? output[from] : 0;
            }
            state = ExpandState::PLAIN;
            break;
        }
        }
    }
    return written;
}
