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

// Builds a table's field list: Base is added to the offsets (the position of the sub-record being
// listed, for records repeated within a block).
struct FieldList {
    std::vector<FieldDesc> Fields;
    size_t Base = 0;

    FieldList& At(size_t base)
    {
        Base = base;
        return *this;
    }
    FieldList& Add(size_t offset, uint32_t count, FieldKind kind, size_t hostBytes)
    {
        Fields.push_back(
            {static_cast<uint32_t>(Base + offset), count, kind, static_cast<uint8_t>(hostBytes)});
        return *this;
    }
};

const FieldTable& CpuFieldTable();
const FieldTable& RegFieldTable();
const FieldTable& PpuFieldTable();
const FieldTable& DmaFieldTable();
const FieldTable& ApuFieldTable();
const FieldTable& SpcRegFieldTable();
const FieldTable& DspFieldTable();
// The 65c816 registers: REG for the main CPU (CpuRegs), SAR for the SA-1 (Sa1FreezeRegs, taken from
// and given back to the running SA-1 with its other block, freeze_sa1.h).
const FieldTable& Sa1RegFieldTable();
extern CpuRegsRecord Sa1FreezeRegs;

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
