/*
 * Builds the field tables for the S-DD1 and SPC7110 decompressor blocks. The macros turn each
 * member of Sdd1DecoderState, or of the Decoder inside Spc7110StateRecord, into a FieldDesc
 * holding its offset in the record, its size in the file and its width in the host. Each table's
 * declared length is then set to the packed size of its fields, so these blocks carry no filler
 * after the fields. Each table is built on the first call to its accessor and kept in a
 * function-local static.
 */
#include "core/persist/freeze_decompressors.h"

#include <cstddef>

#include "core/coproc/sdd1.h"
#include "core/coproc/spc7110.h"

namespace {

// The file size is given by hand, while the host width comes from sizeof the member. For example,
// SourceAddress always takes 4 file bytes, however wide it is in the record.
#define SDD1_SCALAR(field, fileBytes)                                                                        \
    FieldDesc                                                                                                \
    {                                                                                                        \
        static_cast<uint32_t>(offsetof(Sdd1DecoderState, field)), fileBytes, FIELD_SCALAR,                   \
            static_cast<uint8_t>(sizeof(Sdd1DecoderState::field))                                            \
    }
// The element count is taken from the array's own size (sizeof the array divided by sizeof one
// element), so every element is packed. The kind sets each element's file width; for example,
// FIELD_WORDS writes 2 bytes per element.
#define SDD1_ARRAY(field, kind)                                                                              \
    FieldDesc                                                                                                \
    {                                                                                                        \
        static_cast<uint32_t>(offsetof(Sdd1DecoderState, field)),                                            \
            static_cast<uint32_t>(sizeof(Sdd1DecoderState::field) / sizeof(Sdd1DecoderState::field[0])),     \
            kind, static_cast<uint8_t>(sizeof(Sdd1DecoderState::field[0]))                                   \
    }

FieldTable MakeSdd1Table()
{
    // The declared length starts at 0 and is filled in once the field list exists.
    FieldTable table{"SDD",
                     {SDD1_SCALAR(SourceAddress, 4), SDD1_SCALAR(InputBits, 2), SDD1_SCALAR(ValidBits, 4),
                      SDD1_SCALAR(HighContextBits, 2), SDD1_SCALAR(LowContextBits, 2),
                      SDD1_SCALAR(PlaneCount, 1), SDD1_SCALAR(Plane, 1), SDD1_SCALAR(Row, 1),
                      SDD1_SCALAR(PackedByte, 1), SDD1_ARRAY(RunCounters, FIELD_WORDS),
                      SDD1_ARRAY(PreviousBits, FIELD_WORDS), SDD1_ARRAY(ContextStates, FIELD_BYTES),
                      SDD1_ARRAY(ContextMps, FIELD_BYTES), SDD1_SCALAR(Active, 1)},
                     0};
    // The declared length equals the sum of the packed field sizes, so a reader expects exactly
    // the fields and nothing after them.
    table.DeclaredBytes = KorPackedBytes(table);
    return table;
}

// The offset adds the Decoder member's position in Spc7110StateRecord to the field's position in
// Spc7110DecoderState, so the table addresses the whole record rather than only the decoder.
#define S71_SCALAR(field, fileBytes)                                                                         \
    FieldDesc                                                                                                \
    {                                                                                                        \
        static_cast<uint32_t>(offsetof(Spc7110StateRecord, Decoder) + offsetof(Spc7110DecoderState, field)), \
            fileBytes, FIELD_SCALAR, static_cast<uint8_t>(sizeof(Spc7110DecoderState::field))                \
    }
// The member is packed as a byte buffer: its count is its full sizeof, and each element is 1 byte
// in both the file and the host.
#define S71_BYTES(field)                                                                                     \
    FieldDesc                                                                                                \
    {                                                                                                        \
        static_cast<uint32_t>(offsetof(Spc7110StateRecord, Decoder) + offsetof(Spc7110DecoderState, field)), \
            static_cast<uint32_t>(sizeof(Spc7110DecoderState::field)), FIELD_BYTES, 1                        \
    }

FieldTable MakeSpc7110Table()
{
    // OffsetWrittenMask lies outside Decoder, so its offset is taken straight from
    // Spc7110StateRecord; it is one byte in both the file and the host.
    FieldTable table{"S71",
                     {S71_SCALAR(SourceOffset, 4), S71_SCALAR(OutputHistory, 4), S71_SCALAR(ByteIndex, 4),
                      S71_SCALAR(CodeValue, 2), S71_SCALAR(Range, 1), S71_SCALAR(InputBitsLeft, 1),
                      S71_SCALAR(Mode, 1), S71_SCALAR(UpperLeftPixel, 1), S71_SCALAR(PendingPlane1, 1),
                      S71_SCALAR(Active, 1), S71_BYTES(PixelOrder), S71_BYTES(ContextIndex),
                      S71_BYTES(ContextInvert), S71_BYTES(PlaneBuffer),
                      FieldDesc{static_cast<uint32_t>(offsetof(Spc7110StateRecord, OffsetWrittenMask)), 1,
                                FIELD_SCALAR, 1}},
                     0};
    table.DeclaredBytes = KorPackedBytes(table);
    return table;
}

#undef SDD1_SCALAR
#undef SDD1_ARRAY
#undef S71_SCALAR
#undef S71_BYTES

} // namespace

// The local static is initialised once, on the first call (thread-safe since C++11), and every
// caller gets the same table.
const FieldTable& Sdd1FieldTable()
{
    static const FieldTable table = MakeSdd1Table();
    return table;
}

const FieldTable& Spc7110FieldTable()
{
    static const FieldTable table = MakeSpc7110Table();
    return table;
}
