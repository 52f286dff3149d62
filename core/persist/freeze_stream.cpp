/*
 * Freeze-file blocks are moved through either a gzip file or a memory buffer. FreezeOutput adds
 * every byte to Written even when it has neither stream nor memory, which measures the size a file
 * needs. KorWriteBlock puts an 11-byte "TAG:NNNNNN:" header before each block. FreezeInput holds
 * at most one peeked header and hands those bytes out before the stream's or memory's, which lets
 * NextTagIs look ahead. KorUnpackGzip turns a stored gzip file into bytes that a memory
 * FreezeInput can read.
 */
#include "core/persist/freeze_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool FreezeOutput::Write(const void* bytes, uint32_t length)
{
    if (Stream) {
        if (length > 0 && gzwrite(Stream, bytes, length) != static_cast<int>(length)) return false;
    } else if (Memory) {
        // Written never exceeds Capacity here, so this subtraction cannot wrap, and a write that
        // would overflow fails without copying anything.
        if (length > Capacity - Written) return false;
        std::memcpy(Memory + Written, bytes, length);
    }
    Written += length;
    return true;
}

bool KorWriteBlock(FreezeOutput& out, const char* tag, const uint8_t* bytes, uint32_t length)
{
    char header[BLOCK_HEADER_BYTES + 1];
    // The length is taken modulo 1000000, so it always fits six digits and the header stays 11
    // bytes. For example, a 1000005-byte block would claim 5. The 12th buffer byte only holds
    // snprintf's terminator, which is not written.
    std::snprintf(header, sizeof header, "%.3s:%06u:", tag,
                  static_cast<unsigned>(length % (BLOCK_MAX_LENGTH + 1)));
    return out.Write(header, BLOCK_HEADER_BYTES) && out.Write(bytes, length);
}

bool KorWriteFields(FreezeOutput& out, const void* record, const FieldTable& table)
{
    // The buffer is the larger of the declared and packed lengths, so packing never overruns it.
    // Only DeclaredBytes are written, which zero-pads a short record and drops packed bytes beyond
    // the declared length.
    std::vector<uint8_t> buffer(std::max(table.DeclaredBytes, KorPackedBytes(table)), 0);
    KorPackFields(record, table, buffer.data());
    return KorWriteBlock(out, table.Tag, buffer.data(), table.DeclaredBytes);
}

uint32_t FreezeInput::Read(uint8_t* into, uint32_t bytes)
{
    uint32_t done = 0;
    // Peeked bytes are handed out first, so a header that NextTagIs looked at is read again in
    // full by KorReadBlock.
    while (done < bytes && PeekedTaken < PeekedBytes)
        into[done++] = Peeked[PeekedTaken++];
    if (!Stream) {
        const size_t taken = std::min<size_t>(bytes - done, MemoryBytes - MemoryTaken);
        if (taken) std::memcpy(into + done, Memory + MemoryTaken, taken);
        MemoryTaken += taken;
        return done + static_cast<uint32_t>(taken);
    }
    while (done < bytes) {
        const int got = gzread(Stream, into + done, bytes - done);
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

bool FreezeInput::NextTagIs(const char* tag)
{
    if (PeekedTaken == PeekedBytes) {
        PeekedBytes = Read(Peeked, BLOCK_HEADER_BYTES);
        PeekedTaken = 0;
    }
    const uint32_t left = PeekedBytes - PeekedTaken;
    return left >= 4 && std::memcmp(Peeked + PeekedTaken, tag, 3) == 0 && Peeked[PeekedTaken + 3] == ':';
}

int KorReadBlock(FreezeInput& input, const char* tag, uint32_t size, std::vector<uint8_t>& data)
{
    uint8_t header[BLOCK_HEADER_BYTES];
    if (input.Read(header, BLOCK_HEADER_BYTES) != BLOCK_HEADER_BYTES) return -1;
    if (std::memcmp(header, tag, 3) != 0 || header[3] != ':') return -1;
    // The decimal length, leading zeros allowed; it ends at the first byte that is not a digit.
    uint32_t length = 0;
    for (int i = 4; i < 10 && header[i] >= '0' && header[i] <= '9'; i++)
        length = length * 10 + (header[i] - '0');
    if (length == 0) return -1;

    // Example: a 40-byte block read with a size of 18 keeps 18 bytes, then reads and discards 22
    // so the next header lines up.
    const uint32_t kept = std::min(length, size);
    data.resize(kept);
    if (input.Read(data.data(), kept) != kept) return -1;
    uint8_t dropped[4096];
    for (uint32_t left = length - kept; left > 0;) {
        const uint32_t chunk = std::min<uint32_t>(left, sizeof dropped);
        if (input.Read(dropped, chunk) != chunk) return -1;
        left -= chunk;
    }
    return 1;
}

int KorReadFields(FreezeInput& input, const FieldTable& table, std::vector<uint8_t>& data)
{
    return KorReadBlock(input, table.Tag, table.DeclaredBytes, data);
}

bool KorUnpackGzip(const uint8_t* file, size_t bytes, size_t limitBytes, std::vector<uint8_t>& unpacked)
{
    if (!file || bytes < 2 || file[0] != 0x1F || file[1] != 0x8B) return false;
    unpacked.clear();
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return true;
    stream.next_in = const_cast<Bytef*>(file);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(bytes, UINT32_MAX));
    uint8_t chunk[65536];
    while (unpacked.size() < limitBytes) {
        stream.next_out = chunk;
        stream.avail_out = static_cast<uInt>(std::min(sizeof chunk, limitBytes - unpacked.size()));
        const int status = inflate(&stream, Z_NO_FLUSH);
        // What each call produced is appended even when inflate reports an error, so a damaged
        // stream still yields everything before the damage.
        unpacked.insert(unpacked.end(), chunk, stream.next_out);
        if (status == Z_STREAM_END) {
            // A further member continues the stream; other bytes after a member are ignored.
            if (stream.avail_in < 2 || stream.next_in[0] != 0x1F || stream.next_in[1] != 0x8B ||
                inflateReset(&stream) != Z_OK)
                break;
            continue;
        }
        if (status != Z_OK) break;
    }
    inflateEnd(&stream);
    return true;
}
