/*
 * This file describes the SPC700 bus state's SMP block as four scalars of SmpBusState: Cycle and
 * TimerCycle take 8 file bytes each, and Test and Halted take 1 each. The declared length, 18, is
 * exactly their sum. The table is built on first use and shared after that.
 */
#include "core/persist/freeze_smp.h"

#include <cstddef>

#include "core/sound/smp_bus.h"

namespace {

FieldDesc Scalar(size_t offset, uint32_t fileBytes, size_t hostBytes)
{
    return {static_cast<uint32_t>(offset), fileBytes, FIELD_SCALAR, static_cast<uint8_t>(hostBytes)};
}

#define SMP_FIELD(field, fileBytes)                                                                          \
    Scalar(offsetof(SmpBusState, field), fileBytes, sizeof(SmpBusState::field))

FieldTable MakeSmpTable()
{
    return {
        "SMP", {SMP_FIELD(Cycle, 8), SMP_FIELD(TimerCycle, 8), SMP_FIELD(Test, 1), SMP_FIELD(Halted, 1)}, 18};
}

#undef SMP_FIELD

} // namespace

const FieldTable& SmpFieldTable()
{
    static const FieldTable table = MakeSmpTable();
    return table;
}
