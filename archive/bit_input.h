// The input path shared by the old ZIP decoders (shrink, reduce, implode): a member's compressed
// bytes come through a 16 KB buffer from a ByteSource, and are handed out least significant bit
// first from a 32-bit bit buffer that is refilled byte by byte to at least 25 bits.
//
// Reading past the end of the compressed data yields zero bits and is remembered: the decoders
// check Overrun() and give up, so a truncated or garbage member ends quickly with an error instead
// of decoding zeros up to its claimed size.
#pragma once
#include <cstddef>
#include <cstdint>

// Where a member's compressed bytes live.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Copies up to `count` bytes starting `offset` bytes into the compressed data; returns the
    // number copied (0 at the end, negative on a read error).
    virtual int32_t ReadAt(uint64_t offset, uint8_t* buffer, int32_t count) = 0;
};

// Compressed bytes already in memory.
class MemorySource final : public ByteSource {
  public:
    MemorySource(const uint8_t* bytes, size_t byteCount) : Bytes(bytes), ByteCount(byteCount) {}
    int32_t ReadAt(uint64_t offset, uint8_t* buffer, int32_t count) override;

  private:
    const uint8_t* Bytes;
    size_t ByteCount;
};

// Results of the old-method decoders other than the decoded size; the values are internal.
enum OldMethodError : int32_t {
    OLD_METHOD_BAD_DATA = -1,     // a code, tree or control sequence the format does not allow
    OLD_METHOD_INPUT_ENDED = -2,  // the compressed data ran out before the output was complete
    OLD_METHOD_BAD_ARGUMENT = -3, // negative sizes, unknown method
};

class BitInput {
  public:
    static constexpr int32_t BUFFER_BYTES = 16 * 1024;
    // Peeks and reads of up to this many bits are served from one refill.
    static constexpr int MAX_BITS_PER_READ = 25;

    BitInput(ByteSource& source, uint64_t compressedBytes);
    BitInput(const BitInput&) = delete;
    BitInput& operator=(const BitInput&) = delete;

    // The next `count` bits (count <= 25) without consuming them; zeros past the end of the data.
    uint32_t PeekBits(int count)
    {
        if (BitCount < count) Refill();
        return BitBuffer & ((1u << count) - 1);
    }
    void SkipBits(int count)
    {
        if (count > BitCount) Refill();
        if (count > BitCount) {
            MissingBits += static_cast<uint64_t>(count - BitCount);
            BitBuffer = 0;
            BitCount = 0;
            return;
        }
        BitBuffer >>= count;
        BitCount -= count;
    }
    uint32_t ReadBits(int count)
    {
        const uint32_t value = PeekBits(count);
        SkipBits(count);
        return value;
    }
    // True once more bits were consumed than the compressed data holds.
    bool Overrun() const { return MissingBits != 0; }

  private:
    void Refill();

    ByteSource& Source;
    uint64_t NextReadOffset = 0; // offset of the next 16 KB chunk within the compressed data
    uint64_t UnreadBytes;        // compressed bytes not yet fetched into Buffer
    int32_t BufferPosition = 0;
    int32_t BufferFill = 0;
    uint32_t BitBuffer = 0;
    int BitCount = 0;
    uint64_t MissingBits = 0;
    uint8_t Buffer[BUFFER_BYTES];
};
