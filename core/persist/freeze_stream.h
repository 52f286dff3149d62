// Blocks of a freeze file on a gzip stream: an 11-byte header "TAG:000123:" and the data. The
// reader also takes plain (uncompressed) files, as zlib's stream reader passes them through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include <zlib.h>

#include "core/persist/freeze_fields.h"

constexpr int BLOCK_HEADER_BYTES = 11;
constexpr uint32_t BLOCK_MAX_LENGTH = 999999; // six decimal digits

// Where a freeze file goes: a gzip stream, or plain bytes in memory for front ends that keep
// positions themselves. Memory of null only counts the bytes a complete file needs.
class FreezeOutput {
  public:
    explicit FreezeOutput(gzFile stream) : Stream(stream) {}
    FreezeOutput(uint8_t* memory, size_t capacity) : Memory(memory), Capacity(capacity) {}
    // False when the stream refused the bytes or the memory is full.
    bool Write(const void* bytes, uint32_t length);
    size_t BytesWritten() const { return Written; }

  private:
    gzFile Stream = nullptr;
    uint8_t* Memory = nullptr;
    size_t Capacity = 0;
    size_t Written = 0;
};

// Writes the header made with "%s:%06d:" and the bytes; false when the stream refused them.
bool KorWriteBlock(FreezeOutput& out, const char* tag, const uint8_t* bytes, uint32_t length);
// Packs the record into a buffer of the table's declared length (filler zeros) and writes it.
bool KorWriteFields(FreezeOutput& out, const void* record, const FieldTable& table);

// The most a stored freeze file unpacks to: every block at its longest.
constexpr size_t FREEZE_UNPACKED_LIMIT_BYTES = 32u << 20;
// When `file` is a gzip stream: unpacks it into `unpacked` as far as it goes (a damaged or cut
// stream gives what came before the damage, as zlib's file reader does), at most `limitBytes`, and
// returns true. False, with `unpacked` untouched, for bytes that are not a gzip stream.
bool KorUnpackGzip(const uint8_t* file, size_t bytes, size_t limitBytes, std::vector<uint8_t>& unpacked);

// A read stream (gzip stream or memory) that can look at the next block header without taking it.
class FreezeInput {
  public:
    explicit FreezeInput(gzFile stream) : Stream(stream) {}
    FreezeInput(const uint8_t* memory, size_t bytes) : Memory(memory), MemoryBytes(bytes) {}
    // Reads up to `bytes` bytes; returns how many arrived.
    uint32_t Read(uint8_t* into, uint32_t bytes);
    // True when the next block header carries `tag`; the header stays unread either way.
    bool NextTagIs(const char* tag);

  private:
    gzFile Stream = nullptr;
    const uint8_t* Memory = nullptr;
    size_t MemoryBytes = 0;
    size_t MemoryTaken = 0;
    uint8_t Peeked[BLOCK_HEADER_BYTES] = {};
    uint32_t PeekedBytes = 0;
    uint32_t PeekedTaken = 0;
};

// One block read: the first min(length, size) data bytes of a block with the expected tag. The
// excess of a longer block is read and dropped. 1 on success; -1 when the tag or the colon after it
// is wrong, the length is 0 or the data is cut short.
int KorReadBlock(FreezeInput& input, const char* tag, uint32_t size, std::vector<uint8_t>& data);
// A record block: KorReadBlock with the table's tag and declared length.
int KorReadFields(FreezeInput& input, const FieldTable& table, std::vector<uint8_t>& data);
