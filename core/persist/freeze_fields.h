// Field tables of the freeze file's record blocks. A table lists a record's fields in file order;
// packing writes each value big-endian at its file size, whatever the host's byte order and however
// wide the field is in the record, so the file does not depend on how the records are laid out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cpu/cpu.h"

enum FieldKind : uint8_t {
    FIELD_SCALAR, // one value; Count is its file size (1, 2, 4 or 8 bytes)
    FIELD_BYTES,  // Count elements of 1 byte
    FIELD_WORDS,  // Count elements of 16 bits
    FIELD_LONGS,  // Count elements of 32 bits
};

struct FieldDesc {
    uint32_t Offset; // of the field in the record
    uint32_t Count;
    FieldKind Kind;
    uint8_t HostBytes; // size of one element in the record: 1, 2, 4 or 8
};

// One record block: its tag, the fields and the declared length (the extent of the record the
// table covers in the layout the format was made for; the packed fields come first, filler after).
struct FieldTable {
    const char* Tag;
    std::vector<FieldDesc> Fields;
    uint32_t DeclaredBytes;
};

// What the SA-1 carries in a saved position besides its registers: taken from the running SA-1 before
// the SA1 and SAR blocks are written, given back to it after they are read. The fields after
// MathOverflow sit in what older files leave as zero filler: Revision 0 marks such a file, whose
// write-protection registers were never in force.
struct Sa1FreezeRecord {
    uint32_t Flags;
    uint8_t NmiPending;
    uint8_t IrqSources;
    uint8_t Waiting;
    uint16_t MathOperandA; // $2251/$2252
    uint16_t MathOperandB; // $2253/$2254
    uint32_t MathMode;
    uint64_t MathResult;
    uint8_t MathOverflow;
    uint8_t Revision;
    uint64_t TimerElapsedDots;
    uint8_t ConvertState;
    uint8_t BitPosition;
    uint8_t ConvertRows[128]; // the type-2 conversion's rows written so far
};
extern Sa1FreezeRecord Sa1Freeze;
extern CpuRegsRecord Sa1FreezeRegs;
// The running SA-1's state into the two records above before they are written, and back into the
// SA-1 (which then restores its pointers and paging) after they were read.
void KorCaptureSa1ForFreeze();
void KorRestoreSa1FromFreeze();

const FieldTable& CpuFieldTable();
const FieldTable& RegFieldTable();
const FieldTable& PpuFieldTable();
const FieldTable& DmaFieldTable();
const FieldTable& ApuFieldTable();
const FieldTable& SpcRegFieldTable();
const FieldTable& DspFieldTable();
const FieldTable& Sa1FieldTable();
const FieldTable& Sa1RegFieldTable();

// A field's value in the record, `hostBytes` (1, 2, 4 or 8) wide; storing keeps the value's low bytes.
uint64_t KorLoadHostValue(const uint8_t* at, uint8_t hostBytes);
void KorStoreHostValue(uint8_t* at, uint8_t hostBytes, uint64_t value);

// Bytes the fields take in the file.
uint32_t KorPackedBytes(const FieldTable& table);
// Packs the record's fields in table order from the start of `buffer` (at least PackedBytes long).
void KorPackFields(const void* record, const FieldTable& table, uint8_t* buffer);
// The reverse: unpacks the fields from the start of `buffer` into the record. A file value wider
// than its field keeps its low bytes; a narrower one is zero-extended.
void KorUnpackFields(void* record, const FieldTable& table, const uint8_t* buffer);
