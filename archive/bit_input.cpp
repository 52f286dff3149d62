/*
 * Feeds the least-significant-bit-first reader from its ByteSource. MemorySource serves bytes from
 * an in-memory span. BitInput::Refill pulls chunks of at most BUFFER_BYTES, never asking for more
 * than the member's remaining compressed bytes, and then moves them into the bit buffer one byte
 * at a time.
 */
#include "archive/bit_input.h"

#include <algorithm>
#include <cstring>

int32_t MemorySource::ReadAt(uint64_t offset, uint8_t* buffer, int32_t count)
{
    if (count <= 0 || offset >= ByteCount) return 0;
    const size_t copied = std::min<size_t>(static_cast<size_t>(count), ByteCount - offset);
    std::memcpy(buffer, Bytes + offset, copied);
    return static_cast<int32_t>(copied);
}

BitInput::BitInput(ByteSource& source, uint64_t compressedBytes)
    : Source(source), UnreadBytes(compressedBytes)
{
}

void BitInput::Refill()
{
    // The loop stops once 25 or more bits are held. It adds a byte only while at most 24 bits are
    // held, so the byte always fits in the 32-bit buffer (24 + 8 = 32).
    while (BitCount < MAX_BITS_PER_READ) {
        if (BufferPosition == BufferFill) {
            if (UnreadBytes == 0) return;
            const int32_t wanted = static_cast<int32_t>(std::min<uint64_t>(UnreadBytes, BUFFER_BYTES));
            const int32_t got = Source.ReadAt(NextReadOffset, Buffer, wanted);
            if (got <= 0) {
                // A short archive: what is missing reads as the end of the data.
                UnreadBytes = 0;
                return;
            }
            NextReadOffset += static_cast<uint64_t>(got);
            UnreadBytes -= static_cast<uint64_t>(got);
            BufferPosition = 0;
            BufferFill = got;
        }
        // Each new byte goes above the bits already held, so its lowest bit is the first one
        // handed out after them.
        BitBuffer |= static_cast<uint32_t>(Buffer[BufferPosition++]) << BitCount;
        BitCount += 8;
    }
}
