// The bus-cycle SPC700's cycles: reads, writes and internal cycles, one SPC700 clock each plus the
// TEST register's wait states, and the fetches, direct page and stack built on them. Shared by the
// instruction groups (smp_modes.h, smp_ops_alu.h, smp_ops_flow.h), the opcode table and the
// polling-loop parking.
//
// Hardware facts: see smp_bus.h. Internal cycles take the I/O wait states for the first n internal
// cycles of an opcode (its table entry) and the RAM wait states for the rest.
// Cost: without wait states or a trace, a RAM access only counts its clock; the clocks are added to
// SmpBus.Cycle and the catch-up clock in one go (CommitClocks) before each I/O access and at the end
// of each instruction, so an I/O register always sees the exact cycle of its access.
#pragma once
#include <cstdint>

#include "core/sound/smp_bus.h"
#include "core/sound/smp_internal.h"
#include "core/sound/spc700.h"

inline void KorSmpCheckSlowCycles()
{
    SmpSlowCycles = (SmpBus.RamWaits | SmpBus.IoWaits) != 0 || SmpTrace != nullptr;
}

namespace smp {

extern uint32_t Pc;            // address of the next byte to fetch
extern int32_t IoInternalLeft; // internal cycles of this instruction still on I/O timing
extern bool BranchedBack;      // the instruction took a branch to an earlier address
extern uint32_t PendingClocks; // clocks run and not yet added to SmpBus.Cycle

// The one place where the SPC700's time moves on.
inline void CommitClocks()
{
    SmpBus.Cycle += PendingClocks;
    APU.ApuClock += int32_t(PendingClocks) * SpcCore.CycleUnit;
    PendingClocks = 0;
}

// Every cycle with wait states or a trace: clocks committed at once.
uint8_t SlowRead(uint32_t address);
void SlowWrite(uint32_t address, uint8_t value);
void SlowIdle();
// $F0-$FF without wait states or a trace.
uint8_t ReadIo(uint32_t address);
void WriteIo(uint32_t address, uint8_t value);

inline uint8_t Read(uint32_t address)
{
    if (SmpSlowCycles) return SlowRead(address);
    PendingClocks++;
    if (address - SPC_IO_FIRST < 0x10) return ReadIo(address);
    return SpcRam[address];
}

// Where a written byte goes: the I/O page, RAM through its write rules, or plain RAM.
inline void StoreByte(uint32_t address, uint8_t value)
{
    if (address - SPC_IO_FIRST < 0x10)
        WriteIo(address, value);
    else if (address >= SPC_BOOT_ROM_FIRST || SmpBus.RamWritesOff)
        KorSmpWriteRam(address, value);
    else
        SpcRam[address] = value;
}

inline void Write(uint32_t address, uint8_t value)
{
    if (SmpSlowCycles) return SlowWrite(address, value);
    PendingClocks++;
    SmpSideEffects++;
    StoreByte(address, value);
}

inline void Idle()
{
    if (SmpSlowCycles) return SlowIdle();
    PendingClocks++;
}

inline uint8_t Fetch()
{
    const uint8_t value = Read(Pc);
    Pc = (Pc + 1) & 0xFFFF;
    return value;
}
inline uint32_t FetchWord()
{
    const uint32_t low = Fetch();
    return low | (uint32_t(Fetch()) << 8);
}
// The byte after a one-byte opcode, read and discarded.
inline void DummyFetch() { Read(Pc); }

inline uint32_t Page(uint32_t offset) { return ((SpcRegisters.RegPsw & PSW_P) << 3) | (offset & 0xFF); }

inline int32_t& RegA() { return SpcRegisters.RegA; }
inline int32_t& RegX() { return SpcRegisters.RegX; }
inline int32_t& RegY() { return SpcRegisters.RegY; }
inline int32_t& RegSp() { return SpcRegisters.RegSp; }

inline void Push(uint8_t value)
{
    Write(0x100 | uint32_t(RegSp()), value);
    RegSp() = (RegSp() - 1) & 0xFF;
}
inline uint8_t Pop()
{
    RegSp() = (RegSp() + 1) & 0xFF;
    return Read(0x100 | uint32_t(RegSp()));
}
inline void PushPc()
{
    Push(uint8_t(Pc >> 8));
    Push(uint8_t(Pc));
}

// The word at `address` and the next byte (no internal cycle between).
inline uint32_t ReadWord(uint32_t address)
{
    const uint32_t low = Read(address);
    return low | (uint32_t(Read((address + 1) & 0xFFFF)) << 8);
}

} // namespace smp
