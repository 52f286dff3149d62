/*
 * Builds, once, the field table the freeze code uses to pack the C4State record into the "CX4"
 * block and back: each entry gives the field's offset, its width in the file, its kind and its
 * width in memory.
 */
#include "core/persist/freeze_c4.h"

#include <cstddef>

#include "core/coproc/c4_state.h"

namespace {

#define C4_SCALAR(field, fileBytes)                                                                          \
    FieldDesc                                                                                                \
    {                                                                                                        \
        static_cast<uint32_t>(offsetof(C4State, field)), fileBytes, FIELD_SCALAR,                            \
            static_cast<uint8_t>(sizeof(C4State::field))                                                     \
    }

FieldTable MakeC4Table()
{
    // The stack goes as C4_STACK_LEVELS four-byte longs; the final 114 is the declared block size,
    // which freeze.cpp's ApplyFields uses as a minimum buffer size.
    return {"CX4",
            {C4_SCALAR(A, 4), C4_SCALAR(MultHigh, 4), C4_SCALAR(MultLow, 4), C4_SCALAR(ExtData, 4),
             C4_SCALAR(RomData, 4), C4_SCALAR(RamData, 4), C4_SCALAR(ExtPtr, 4), C4_SCALAR(RamPtr, 4),
             C4_SCALAR(ProgramPage, 2), C4_SCALAR(Page, 2), C4_SCALAR(Pc, 1),
             FieldDesc{static_cast<uint32_t>(offsetof(C4State, Stack)), C4_STACK_LEVELS, FIELD_LONGS, 4},
             C4_SCALAR(StackDepth, 1), C4_SCALAR(Negative, 1), C4_SCALAR(Zero, 1), C4_SCALAR(Carry, 1),
             C4_SCALAR(Running, 1), C4_SCALAR(SyncedCycle, 4), C4_SCALAR(HighLevelCyclesLeft, 4)},
            114};
}

#undef C4_SCALAR

} // namespace

const FieldTable& C4FieldTable()
{
    static const FieldTable table = MakeC4Table();
    return table;
}
