// Capturing the running SA-1 for its freeze block and giving the block back to it, and the block's
// field table.
#include "core/persist/freeze_sa1.h"

#include <cstddef>
#include <cstring>

#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/memory/memory_map.h"

// Both directions share this record: the capture fills it before the SA1 block is packed from it
// through the field table below, and the restore reads it after the block was read back into it.
Sa1FreezeRecord Sa1Freeze;

namespace {
constexpr uint8_t SA1_FREEZE_REVISION = 1;
// The 128 conversion rows live inside the ROM image buffer at SA1_SCRATCH_OFFSET, and both capture
// and restore copy exactly sizeof ConvertRows bytes there.
uint8_t* Sa1ConvertRows() { return MemoryMap.RomImage + SA1_SCRATCH_OFFSET; }
} // namespace

void KorCaptureSa1ForFreeze()
{
    KorSA1SyncRegisters();
    // The braces follow Sa1FreezeRecord's member order. Revision is set to 1, so a file written
    // here never takes the revision-0 path on load, and ConvertRows starts zeroed before the copy
    // below.
    Sa1Freeze = {SA1.Flags,
                 SA1.NmiPending,
                 SA1.Sa1IrqSources,
                 SA1.Sa1Waiting,
                 SA1.MathOperandA,
                 SA1.MathOperandB,
                 SA1.Sa1MathMode,
                 SA1.Sa1MathResult,
                 SA1.MathOverflow,
                 SA1_FREEZE_REVISION,
                 KorSA1TimerElapsed(),
                 SA1.Sa1ConvertState,
                 static_cast<uint8_t>(SA1.Sa1BitPosition),
                 {}};
    std::memcpy(Sa1Freeze.ConvertRows, Sa1ConvertRows(), sizeof Sa1Freeze.ConvertRows);
    Sa1FreezeRegs = SA1.Registers;
}

void KorRestoreSa1FromFreeze()
{
    SA1.Flags = Sa1Freeze.Flags;
    SA1.NmiPending = Sa1Freeze.NmiPending ? 1 : 0;
    // Here and below, loaded values are masked into range: IrqSources keeps bits 7-5, MathMode
    // 0-3, ConvertState 0-7 and BitPosition 0-15, and any nonzero flag becomes 1.
    SA1.Sa1IrqSources = Sa1Freeze.IrqSources & 0xE0;
    SA1.Sa1Waiting = Sa1Freeze.Waiting ? 1 : 0;
    SA1.MathOperandA = Sa1Freeze.MathOperandA;
    SA1.MathOperandB = Sa1Freeze.MathOperandB;
    SA1.Sa1MathMode = Sa1Freeze.MathMode & 3;
    SA1.Sa1MathResult = Sa1Freeze.MathResult;
    SA1.MathOverflow = Sa1Freeze.MathOverflow ? 1 : 0;
    SA1.Sa1ConvertState = Sa1Freeze.ConvertState & 7;
    SA1.Sa1BitPosition = Sa1Freeze.BitPosition & 0x0F;
    std::memcpy(Sa1ConvertRows(), Sa1Freeze.ConvertRows, sizeof Sa1Freeze.ConvertRows);
    if (Sa1Freeze.Revision == 0) {
        // Saved before the write enables were in force: leave both CPUs free to write, as at power-on.
        uint8_t* reg = MemoryMap.RegisterShadow;
        reg[0x2226] = reg[0x2227] = 0x80;
        reg[0x2229] = reg[0x222A] = 0xFF;
    }
    // The registers go back before KorSA1Restore rebuilds from them, and the timer resumes last
    // with the captured dot count.
    SA1.Registers = Sa1FreezeRegs;
    KorSA1Restore();
    KorSA1TimerResume(Sa1Freeze.TimerElapsedDots);
}

namespace {

#define SA1_FIELD(field, fileBytes)                                                                          \
    Add(offsetof(Sa1FreezeRecord, field), fileBytes, FIELD_SCALAR, sizeof(Sa1FreezeRecord::field))

FieldTable MakeSa1Table()
{
    FieldList f;
    f.SA1_FIELD(Flags, 4)
        .SA1_FIELD(NmiPending, 1)
        .SA1_FIELD(IrqSources, 1)
        .SA1_FIELD(Waiting, 1)
        .SA1_FIELD(MathOperandA, 2)
        .SA1_FIELD(MathOperandB, 2)
        .SA1_FIELD(MathMode, 4)
        .SA1_FIELD(MathResult, 8)
        .SA1_FIELD(MathOverflow, 1)
        .SA1_FIELD(Revision, 1)
        .SA1_FIELD(TimerElapsedDots, 8)
        .SA1_FIELD(ConvertState, 1)
        .SA1_FIELD(BitPosition, 1)
        .Add(offsetof(Sa1FreezeRecord, ConvertRows), 128, FIELD_BYTES, 1);
    // 32905 is the declared length: writing pads the packed fields with zeros up to it, and
    // reading keeps at most that many bytes.
    return {"SA1", f.Fields, 32905};
}

#undef SA1_FIELD

} // namespace

const FieldTable& Sa1FieldTable()
{
    static const FieldTable table = MakeSa1Table();
    return table;
}
