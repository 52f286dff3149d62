/*
 * Saves and restores the NEC DSP's registers and the MSU-1's state as the "NEC" and "MSU" blocks
 * of a saved position. The writer emits each block only while its chip is active; the reader only
 * stages the bytes in a CartChipStaged, and KorApplyCartChipBlocks later overlays them on the live
 * records, brings loaded values into range and resynchronises the chips. Each table's declared
 * size is its packed size.
 */
#include "core/persist/freeze_cart_chips.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/coproc/cart_chips.h"
#include "core/coproc/msu1.h"
#include "core/coproc/nec_dsp.h"
#include "core/coproc/obc1.h"

namespace {

#define NEC_FIELD(name, count, kind, host) Add(offsetof(NecRegisters, name), count, kind, host)
#define MSU_FIELD(name, count, kind, host) Add(offsetof(Msu1Registers, name), count, kind, host)

FieldTable MakeNecTable()
{
    FieldList list;
    list.NEC_FIELD(Pc, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(Rp, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(Dp, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(Stack, NEC_STACK_LEVELS_MAX, FIELD_WORDS, 2)
        .NEC_FIELD(StackDepth, 1, FIELD_SCALAR, 1)
        .NEC_FIELD(K, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(L, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(A, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(B, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(Tr, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(Trb, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(Sr, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(Dr, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(So, 2, FIELD_SCALAR, 2)
        .NEC_FIELD(FlagA, sizeof(NecFlags), FIELD_BYTES, 1)
        .NEC_FIELD(FlagB, sizeof(NecFlags), FIELD_BYTES, 1)
        .NEC_FIELD(Ram, NEC_RAM_WORDS_MAX, FIELD_WORDS, 2);
    FieldTable table{"NEC", list.Fields, 0};
    table.DeclaredBytes = KorPackedBytes(table);
    return table;
}

FieldTable MakeMsuTable()
{
    FieldList list;
    list.MSU_FIELD(DataOffset, 4, FIELD_SCALAR, 4)
        .MSU_FIELD(SeekLatch, 4, FIELD_SCALAR, 4)
        .MSU_FIELD(Track, 2, FIELD_SCALAR, 2)
        .MSU_FIELD(Volume, 1, FIELD_SCALAR, 1)
        .MSU_FIELD(Playing, 1, FIELD_SCALAR, 1)
        .MSU_FIELD(Repeat, 1, FIELD_SCALAR, 1)
        .MSU_FIELD(TrackMissing, 1, FIELD_SCALAR, 1)
        .MSU_FIELD(PositionFrames, 4, FIELD_SCALAR, 4)
        .MSU_FIELD(PositionFraction, 4, FIELD_SCALAR, 4);
    FieldTable table{"MSU", list.Fields, 0};
    table.DeclaredBytes = KorPackedBytes(table);
    return table;
}

#undef NEC_FIELD
#undef MSU_FIELD

// The record's current values are packed first and the block copied over the start of them, so
// with a 10-byte block and a 22-byte packed size, bytes 10 to 21 keep the current values; bytes
// beyond the packed size are dropped.
void ApplyBlock(void* record, const FieldTable& table, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> buffer(KorPackedBytes(table), 0);
    KorPackFields(record, table, buffer.data());
    std::memcpy(buffer.data(), data.data(), std::min(data.size(), buffer.size()));
    KorUnpackFields(record, table, buffer.data());
}

// File values are cut to the chip's masks and stack depth (a depth of 9 with StackLevels 4 becomes
// 4), and each flag byte to 0 or 1.
void CheckLoadedNec()
{
    NecChipRecord& chip = NecChip;
    NecRegisters& r = chip.Regs;
    r.Pc &= chip.PcMask;
    r.Rp &= chip.RpMask;
    r.Dp &= chip.DpMask;
    r.StackDepth = static_cast<uint8_t>(std::min<uint32_t>(r.StackDepth, chip.StackLevels));
    for (NecFlags* f : {&r.FlagA, &r.FlagB})
        for (uint8_t* bit : {&f->S0, &f->S1, &f->C, &f->Z, &f->Ov0, &f->Ov1})
            *bit &= 1;
}

} // namespace

const FieldTable& NecFieldTable()
{
    static const FieldTable table = MakeNecTable();
    return table;
}

const FieldTable& Msu1FieldTable()
{
    static const FieldTable table = MakeMsuTable();
    return table;
}

bool KorWriteCartChipBlocks(FreezeOutput& out)
{
    bool ok = true;
    if (CartChips.NecFromFirmware) ok = ok && KorWriteFields(out, &NecChip.Regs, NecFieldTable());
    if (KorMsu1Present()) ok = ok && KorWriteFields(out, &Msu1, Msu1FieldTable());
    return ok;
}

bool KorReadCartChipBlocks(FreezeInput& in, CartChipStaged& staged)
{
    // Each tag is looked for once, NEC before MSU; an absent block is not an error, a malformed
    // one is. freeze.cpp calls this repeatedly and sees progress in HasNec and HasMsu.
    if (in.NextTagIs("NEC")) {
        staged.HasNec = true;
        if (KorReadFields(in, NecFieldTable(), staged.Nec) != 1) return false;
    }
    if (in.NextTagIs("MSU")) {
        staged.HasMsu = true;
        if (KorReadFields(in, Msu1FieldTable(), staged.Msu) != 1) return false;
    }
    return true;
}

void KorApplyCartChipBlocks(const CartChipStaged& staged)
{
    // With a firmware NEC the checks and the clock sync run even without a block, so a file
    // lacking it still leaves the registers in range.
    if (CartChips.NecFromFirmware) {
        if (staged.HasNec) ApplyBlock(&NecChip.Regs, NecFieldTable(), staged.Nec);
        CheckLoadedNec();
        KorSyncNecClock();
    }
    if (KorMsu1Present() && staged.HasMsu) {
        ApplyBlock(&Msu1, Msu1FieldTable(), staged.Msu);
        // Loaded booleans reduced to 0 or 1 before KorMsu1Restore works from them.
        Msu1.Playing &= 1;
        Msu1.Repeat &= 1;
        Msu1.TrackMissing &= 1;
        KorMsu1Restore();
    }
    if (CartChips.Obc1) KorObc1RefreshPorts();
}
