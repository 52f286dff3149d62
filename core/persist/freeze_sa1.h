// The SA-1's block of a saved position ("SA1"): its run flags, arithmetic unit, timer, bit reader and
// character conversion. Its registers travel in the SAR block (freeze_fields.h). Written only for
// SA-1 cartridges.
#pragma once
#include <cstdint>

#include "core/persist/freeze_fields.h"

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
// The running SA-1's state into this record and Sa1FreezeRegs (the SAR block) before they are written, and
// back into the SA-1 (which then restores its pointers and paging) after they were read.
void KorCaptureSa1ForFreeze();
void KorRestoreSa1FromFreeze();

const FieldTable& Sa1FieldTable();
