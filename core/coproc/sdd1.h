// The S-DD1's bank windows and decompression request log.
#pragma once
#include <cstdint>

#include "core/coproc/sdd1_decoder.h"

constexpr uint32_t SDD1_LOG_CAPACITY = 8192;
constexpr uint32_t SDD1_LOG_ENTRY_BYTES = 8;
constexpr uint32_t SDD1_WINDOW_BYTES = 0x100000;

// Bytes of one request-log entry (also the ".dat" file's layout).
enum Sdd1LogByte : int {
    SDD1_LOG_BANK = 0,
    SDD1_LOG_ADDRESS_HIGH = 1,
    SDD1_LOG_ADDRESS_LOW = 2,
    SDD1_LOG_SIZE_HIGH = 3, // the size is 0 for 65536 bytes
    SDD1_LOG_SIZE_LOW = 4,
    SDD1_LOG_WINDOW = 7, // the source bank's window register with bits 4-7 set
};

// One request: the bytes as listed above.
struct Sdd1LogEntry {
    uint8_t Bytes[SDD1_LOG_ENTRY_BYTES];
};
static_assert(sizeof(Sdd1LogEntry) == SDD1_LOG_ENTRY_BYTES, "the .dat file is an array of entries");

// One entry of the table of already-decompressed blocks.
struct Sdd1IndexEntry {
    uint32_t Key;        // ((24-bit source address & $FFFFF) << 4) | window register
    uint32_t DataOffset; // where the block's bytes start in the data block
};

// The registers $4800-$4807 live in the register shadow; this is everything else.
struct Sdd1StateRecord {
    Sdd1LogEntry LogEntries[SDD1_LOG_CAPACITY];
    uint32_t LogEntryCount;
    uint32_t LogSavedEntryCount; // LogEntryCount at the last load or successful save of the file
    // Sizes of what MemoryMap.Sdd1Index (Sdd1IndexEntry records sorted by key) and
    // MemoryMap.Sdd1Data point at.
    uint32_t IndexEntryCount;
    uint32_t DataBytes;
};

extern Sdd1StateRecord Sdd1State;
// The decompressor of the transfer in progress (Active = 0 between transfers).
extern Sdd1DecoderState Sdd1Decoder;
// A debugging aid, off by default: armed fixed-source transfers move the ROM bytes (or a block of
// the installed table) and are logged in the ".dat" file instead of being decompressed.
extern bool Sdd1RequestLogMode;

// $4800-$4803 cleared, $4804-$4807 = 0, 1, 2, 3 and each quarter mapped.
void KorSdd1Reset();
// After a freeze file was loaded: maps each quarter from the restored $4804-$4807.
void KorSdd1Restore();
// Releases the cartridge's S-DD1 data: frees the decompression buffers, nulls their pointers and
// empties the request log (it belongs to the cartridge being let go).
void KorSdd1ClearPointers();
// The decompression request log in the cartridge's ".dat" side file.
void KorSdd1SaveLog();
void KorSdd1LoadLog();
// Maps the 1 MB ROM window `value` (0-7) into banks $C0 + 16 x quarter .. $CF + 16 x quarter
// (the $4804-$4807 writes).
void KorSdd1MapWindow(int quarter, uint8_t value);
// The DMA hook: a general DMA on `channel` while $4801 is non-zero. Returns the transfer's bytes in
// order when the chip supplies them (nullptr: the A bus is read as usual), clears the channel's
// $4801 bit, and may change `step` (how the A-bus address moves).
const uint8_t* KorSdd1DmaHook(int channel, uint8_t bank, uint16_t address, uint32_t byteCount,
                              bool fixedSource, bool decrement, int32_t& step);
// The request-log path of the hook: a general DMA from a fixed source while $4801 asks for decompression:
// records the request and returns the decompressed bytes in transfer order, or nullptr when the ROM bytes are
// moved as they are.
const uint8_t* KorSdd1DmaSource(uint8_t bank, uint16_t address, uint32_t byteCount, uint32_t decrement);
// Takes copies of a table of decompressed blocks and its data (replacing any held before). Entries
// whose offset lies outside the data are dropped. Returns 0 when memory runs out (nothing held).
int KorSdd1InstallDecompressedData(const Sdd1IndexEntry* entries, uint32_t entryCount, const uint8_t* data,
                                   uint32_t dataBytes);
