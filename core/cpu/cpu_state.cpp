// The register file, the dispatch record, the status byte's packing and the table selection.
#include "core/cpu/cpu.h"

#include "core/memory/memory_map.h"

CpuRegsRecord CpuRegs;
CpuDispatchRecord CpuDispatch;

void KorPackStatus(CpuRegsRecord& regs, const CpuDispatchRecord& dispatch)
{
    // Bits 2-5 (I, D, X, M) live only in P, so they are kept as they are; the high byte with E is
    // restored from P below.
    uint16_t low = regs.P & 0x3C;
    low |= dispatch.CarryFlag & 1;
    // Only the low byte counts, so a ZeroResult of 0x100 still sets Z.
    if ((dispatch.ZeroResult & 0xFF) == 0) low |= STATUS_ZERO;
    low |= dispatch.NegativeResult & 0x80;
    low |= (dispatch.OverflowFlag & 1) << 6;
    regs.P = static_cast<uint16_t>((regs.P & 0xFF00) | low);
}

void KorUnpackStatus(const CpuRegsRecord& regs, CpuDispatchRecord& dispatch)
{
    // Z set gives a ZeroResult of 0 and Z clear gives 1, so a pack right after an unpack returns
    // the same byte.
    dispatch.ZeroResult = (regs.P & STATUS_ZERO) ? 0 : 1;
    dispatch.NegativeResult = regs.P & STATUS_NEGATIVE;
    dispatch.CarryFlag = regs.P & STATUS_CARRY;
    dispatch.OverflowFlag = (regs.P >> 6) & 1;
}

void KorSelectOpcodeTable(CpuRegsRecord& regs, CpuDispatchRecord& dispatch)
{
    if (regs.P & STATUS_EMULATION) regs.P |= STATUS_MEMORY8 | STATUS_INDEX8;
    const bool index8 = regs.P & STATUS_INDEX8;
    if (index8) {
        // With 8-bit index registers the high bytes must read as zero.
        regs.X &= 0xFF;
        regs.Y &= 0xFF;
    }
    int table;
    if (regs.P & STATUS_MEMORY8)
        table = index8 ? 0 : 1;
    else
        table = index8 ? 3 : 2;
    dispatch.OpcodeTable = OpcodeTables[table].data();
}

void KorRebuildCpuDispatch()
{
    // Masked first, so any stray high bits in a read position cannot reach BankPB, BankDB or the
    // fetch address.
    CpuRegs.PB &= 0xFF;
    CpuRegs.DB &= 0xFF;
    CpuRegs.PC &= 0xFFFF;
    CpuDispatch.BankPB = CpuRegs.PB << 16;
    CpuDispatch.BankDB = CpuRegs.DB << 16;
    KorSetFetchPointer(CpuDispatch.BankPB | CpuRegs.PC, CPU);
    KorUnpackStatus(CpuRegs, CpuDispatch);
    KorSelectOpcodeTable(CpuRegs, CpuDispatch);
}
