/*
 * Decodes imploded members. ReadCodeLengths expands each run-length tree description into bit
 * lengths. ShannonFanoTable::Build turns those lengths into a two-level lookup table indexed by
 * bit-reversed codes. Explode reads the trees in stream order (literal, length, distance), then
 * alternates literals and matches until the output is full. Everything reads from one BitInput; a
 * tree that fails is reported as INPUT_ENDED if the input overran and as BAD_DATA otherwise.
 */
#include "archive/implode.h"

#include <vector>

namespace {
constexpr int MAX_CODE_BITS = 16;
constexpr int LITERAL_CODES = 256;
constexpr int LENGTH_CODES = 64;
constexpr int DISTANCE_CODES = 64;
constexpr int LITERAL_LOOKUP_BITS = 9;
constexpr int LENGTH_LOOKUP_BITS = 7;
constexpr int SMALL_DISTANCE_LOOKUP_BITS = 7;
constexpr int LARGE_DISTANCE_LOOKUP_BITS = 8;
constexpr uint64_t LARGE_MEMBER_BYTES = 200000;
// After this length code, one further 8-bit byte is added to the match length.
constexpr int LONG_LENGTH_CODE = 63;

enum class EntryKind : uint8_t { EMPTY, SYMBOL, SUBTABLE };

struct DecodeEntry {
    uint32_t Value; // the symbol, or the offset of the second-level table
    uint8_t Bits;   // the code's full length, or the second-level table's index bits
    EntryKind Kind;
};

// Bit i moves to bit bits-1-i, so value 0b011 with bits 3 gives 0b110. Codes are sent most
// significant bit first, but BitInput hands out the lowest bit first.
uint32_t ReverseBits(uint32_t value, int bits)
{
    uint32_t reversed = 0;
    for (int i = 0; i < bits; i++)
        reversed = (reversed << 1) | ((value >> i) & 1);
    return reversed;
}

// One Shannon-Fano tree as a two-level lookup table over the next bits of the stream.
class ShannonFanoTable {
  public:
    // False when the lengths do not form a complete prefix code (the encoder only makes complete
    // ones; anything else would give two symbols one code or leave codes without a meaning).
    bool Build(const uint8_t* lengths, int symbolCount, int lookupBits)
    {
        LookupBits = lookupBits;
        // A code of length L takes 2^(16-L) of the 2^16 code space, and a complete code fills it
        // exactly: lengths 1, 2, 2 give 32768 + 16384 + 16384 = 65536. ReadCodeLengths only yields
        // lengths 1 to 16, so the shift stays in range.
        uint32_t codeSpace = 0;
        int countOfLength[MAX_CODE_BITS + 1] = {};
        for (int symbol = 0; symbol < symbolCount; symbol++) {
            codeSpace += 1u << (MAX_CODE_BITS - lengths[symbol]);
            countOfLength[lengths[symbol]]++;
        }
        if (codeSpace != 1u << MAX_CODE_BITS) return false;

        // Symbols ordered by (length, value); codes are handed out from the end of that order.
        int firstOfLength[MAX_CODE_BITS + 2] = {};
        // firstOfLength[L] becomes the start of length L in sorted order. The placing loop below
        // advances it, which keeps symbols of equal length in value order.
        for (int length = 1; length <= MAX_CODE_BITS; length++)
            firstOfLength[length + 1] = firstOfLength[length] + countOfLength[length];
        std::vector<uint16_t> sorted(symbolCount);
        for (int symbol = 0; symbol < symbolCount; symbol++)
            sorted[firstOfLength[lengths[symbol]]++] = static_cast<uint16_t>(symbol);

        std::vector<uint16_t> streamPattern(symbolCount);
        uint32_t code = 0;
        uint32_t increment = 0;
        int lastLength = 0;
        // Each step adds the previous code's size before taking the new length's size. For lengths
        // {1, 2, 2}, symbol 2 gets 00, symbol 1 gets 01, and symbol 0 (code 32768) gets 1.
        for (int i = symbolCount - 1; i >= 0; i--) {
            const int symbol = sorted[i];
            code += increment;
            if (lengths[symbol] != lastLength) {
                lastLength = lengths[symbol];
                increment = 1u << (MAX_CODE_BITS - lastLength);
            }
            const uint32_t shortCode = code >> (MAX_CODE_BITS - lastLength);
            // The first code bit lands in bit 0 of the pattern, which matches the order in which
            // PeekBits returns stream bits.
            streamPattern[symbol] = static_cast<uint16_t>(ReverseBits(shortCode, lastLength));
        }

        const uint32_t lookupMask = (1u << lookupBits) - 1;
        // For each first-level index, this records the longest code whose low lookupBits bits
        // equal that index. That length sizes the index's subtable.
        std::vector<uint8_t> longestBehind(size_t{1} << lookupBits, 0);
        for (int symbol = 0; symbol < symbolCount; symbol++) {
            if (lengths[symbol] <= lookupBits) continue;
            uint8_t& longest = longestBehind[streamPattern[symbol] & lookupMask];
            if (lengths[symbol] > longest) longest = lengths[symbol];
        }
        Entries.assign(size_t{1} << lookupBits, DecodeEntry{0, 0, EntryKind::EMPTY});
        for (uint32_t prefix = 0; prefix <= lookupMask; prefix++) {
            if (longestBehind[prefix] == 0) continue;
            // With 7 lookup bits and a longest code of 10 bits, the subtable gets 8 slots, indexed
            // by the code's remaining 3 bits.
            const int subtableBits = longestBehind[prefix] - lookupBits;
            Entries[prefix] = DecodeEntry{static_cast<uint32_t>(Entries.size()),
                                          static_cast<uint8_t>(subtableBits), EntryKind::SUBTABLE};
            Entries.resize(Entries.size() + (size_t{1} << subtableBits), DecodeEntry{0, 0, EntryKind::EMPTY});
        }

        for (int symbol = 0; symbol < symbolCount; symbol++) {
            const int length = lengths[symbol];
            const uint32_t pattern = streamPattern[symbol];
            const DecodeEntry entry{static_cast<uint32_t>(symbol), static_cast<uint8_t>(length),
                                    EntryKind::SYMBOL};
            size_t first = 0, end = 0, step = 0;
            // A short code claims every slot whose low `length` bits equal its pattern, because
            // the higher bits belong to the codes that follow. Length 2 with pattern 2 fills slots
            // 2, 6, 10, and so on.
            if (length <= lookupBits) {
                first = pattern;
                end = size_t{1} << lookupBits;
                step = size_t{1} << length;
            } else {
                const DecodeEntry& subtable = Entries[pattern & lookupMask];
                first = subtable.Value + (pattern >> lookupBits);
                end = subtable.Value + (size_t{1} << subtable.Bits);
                step = size_t{1} << (length - lookupBits);
            }
            for (size_t slot = first; slot < end; slot += step) {
                // A second claim on a slot means two codes overlap, so the table is rejected.
                if (Entries[slot].Kind != EntryKind::EMPTY) return false;
                Entries[slot] = entry;
            }
        }
        return true;
    }

    // The next symbol, or -1 for a bit pattern without a code.
    int Decode(BitInput& input) const
    {
        const DecodeEntry& entry = Entries[input.PeekBits(LookupBits)];
        if (entry.Kind == EntryKind::SYMBOL) {
            input.SkipBits(entry.Bits);
            return entry.Value;
        }
        if (entry.Kind != EntryKind::SUBTABLE) return -1;
        // This peeks as many bits as the longest code behind this prefix. Past the end of the
        // data, zeros fill in.
        const uint32_t high = input.PeekBits(LookupBits + entry.Bits) >> LookupBits;
        const DecodeEntry& leaf = Entries[entry.Value + high];
        if (leaf.Kind != EntryKind::SYMBOL) return -1;
        input.SkipBits(leaf.Bits);
        return leaf.Value;
    }

  private:
    int LookupBits = 0;
    std::vector<DecodeEntry> Entries;
};

// Reads one run-length coded tree description; false when it does not describe exactly
// `symbolCount` lengths.
bool ReadCodeLengths(BitInput& input, int symbolCount, uint8_t* lengths)
{
    // The first byte is the number of run bytes minus one. In each run byte, 0x23 means three
    // symbols of length 4.
    const int byteCount = static_cast<int>(input.ReadBits(8)) + 1;
    int filled = 0;
    for (int i = 0; i < byteCount; i++) {
        const uint32_t run = input.ReadBits(8);
        const int length = static_cast<int>(run & 0x0F) + 1;
        const int repeat = static_cast<int>(run >> 4) + 1;
        // Checking before writing keeps every write inside `lengths`.
        if (filled + repeat > symbolCount) return false;
        for (int j = 0; j < repeat; j++)
            lengths[filled++] = static_cast<uint8_t>(length);
    }
    // Missing input reads as zero bytes, which still decode as valid runs, so the overrun must be
    // checked separately.
    return filled == symbolCount && !input.Overrun();
}

bool ReadTree(BitInput& input, int symbolCount, int lookupBits, ShannonFanoTable& table)
{
    // The array is sized for the 256-code literal tree; the length and distance trees use only the
    // first 64 entries.
    uint8_t lengths[LITERAL_CODES];
    return ReadCodeLengths(input, symbolCount, lengths) && table.Build(lengths, symbolCount, lookupBits);
}
} // namespace

int32_t Explode(BitInput& input, uint16_t generalPurposeFlags, uint64_t compressedBytes, uint8_t* output,
                int32_t outputBytes)
{
    if (outputBytes < 0) return OLD_METHOD_BAD_ARGUMENT;
    const bool hasLiteralTree = (generalPurposeFlags & IMPLODE_FLAG_LITERAL_TREE) != 0;
    const int lowDistanceBits = (generalPurposeFlags & IMPLODE_FLAG_8K_WINDOW) != 0 ? 7 : 6;
    const int32_t minMatchBytes = hasLiteralTree ? 3 : 2;
    const int distanceLookupBits =
        compressedBytes > LARGE_MEMBER_BYTES ? LARGE_DISTANCE_LOOKUP_BITS : SMALL_DISTANCE_LOOKUP_BITS;

    ShannonFanoTable literals, lengths, distances;
    if (hasLiteralTree && !ReadTree(input, LITERAL_CODES, LITERAL_LOOKUP_BITS, literals))
        return input.Overrun() ? OLD_METHOD_INPUT_ENDED : OLD_METHOD_BAD_DATA;
    if (!ReadTree(input, LENGTH_CODES, LENGTH_LOOKUP_BITS, lengths) ||
        !ReadTree(input, DISTANCE_CODES, distanceLookupBits, distances))
        return input.Overrun() ? OLD_METHOD_INPUT_ENDED : OLD_METHOD_BAD_DATA;

    int32_t written = 0;
    while (written < outputBytes) {
        if (input.ReadBits(1) != 0) {
            const int literal = hasLiteralTree ? literals.Decode(input) : static_cast<int>(input.ReadBits(8));
            if (literal < 0) return OLD_METHOD_BAD_DATA;
            // Zero bits past the end can still decode as a literal, so the overrun is checked
            // before the byte is stored.
            if (input.Overrun()) return OLD_METHOD_INPUT_ENDED;
            output[written++] = static_cast<uint8_t>(literal);
            continue;
        }
        // Stream order is the low distance bits, then the distance-tree code, then the length
        // code.
        const uint32_t lowDistance = input.ReadBits(lowDistanceBits);
        const int highDistance = distances.Decode(input);
        if (highDistance < 0) return OLD_METHOD_BAD_DATA;
        const int lengthCode = lengths.Decode(input);
        if (lengthCode < 0) return OLD_METHOD_BAD_DATA;
        // With a literal tree, code 63 gives 66 plus the extra byte, so at most 321.
        int32_t length = lengthCode + minMatchBytes;
        if (lengthCode == LONG_LENGTH_CODE) length += static_cast<int32_t>(input.ReadBits(8));
        if (input.Overrun()) return OLD_METHOD_INPUT_ENDED;

        // With the 8 KB window, high 5 and low 18 give (5 << 7) | 18 = 658, so a distance of 659.
        const int32_t distance =
            static_cast<int32_t>((static_cast<uint32_t>(highDistance) << lowDistanceBits) | lowDistance) + 1;
        // A match that runs past the declared size is cut off at the output's end.
        if (length > outputBytes - written) length = outputBytes - written;
        for (; length > 0; length--, written++) {
            const int32_t from = written - distance;
            // Copying byte by byte lets a match overlap its own output: with distance 1, one byte
            // repeats.
            output[written] = from >= 0 ? output[from] : 0;
        }
    }
    return written;
}
