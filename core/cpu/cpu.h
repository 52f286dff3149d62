// The 65c816 as the rest of the core sees it: the programmer-visible registers, the dispatch record
// with the arithmetic flags kept unpacked, the four opcode tables and the interrupt entry points.
//
// Hardware facts: 8/16-bit accumulator (M) and index registers (X), emulation mode E (a 6502 with
// M = X = 1 and the stack in page 1), 24-bit addresses as bank:offset.
// Emulation mode runs on the M = X = 1 table, whose handlers alone test E where it matters (the
// stack kept in page 1, the direct page wrapping within its page).
#pragma once
#include <array>
#include <cstdint>

#include "core/machine.h"

// Bits of CpuRegsRecord::P. Bits 0-7 are the chip's status byte, bit 8 is E.
enum : uint16_t {
    STATUS_CARRY = 0x01,
    STATUS_ZERO = 0x02,
    STATUS_IRQ_DISABLE = 0x04,
    STATUS_DECIMAL = 0x08,
    STATUS_INDEX8 = 0x10,
    STATUS_MEMORY8 = 0x20,
    STATUS_OVERFLOW = 0x40,
    STATUS_NEGATIVE = 0x80,
    STATUS_EMULATION = 0x100,
};

struct CpuRegsRecord {
    uint32_t PC; // low 16 bits; kept current only at interrupts, frame end and saved positions
    uint32_t PB; // low 8 bits
    uint32_t DB; // low 8 bits
    uint16_t P;
    uint16_t A;
    uint16_t D;
    uint16_t S;
    uint16_t X, Y;
};

struct CpuDispatchRecord;
using OpcodeHandler = void (*)(CpuRegsRecord&, CpuDispatchRecord&, CpuState&);
using OpcodeTableArray = std::array<OpcodeHandler, 256>;

struct CpuDispatchRecord {
    const OpcodeHandler* OpcodeTable;
    uint32_t CarryFlag;      // 0 or 1
    uint32_t ZeroResult;     // Z is set exactly when the low byte is 0
    uint32_t NegativeResult; // N is bit 7
    uint32_t OverflowFlag;   // 0 or 1
    int32_t CpuRunning;      // 0 while the sound CPU is run ahead during an idle skip
    uint32_t BankPB;         // PB << 16
    uint32_t BankDB;         // DB << 16
    uint32_t FramesRun;
    uint32_t LinesRun;
};

extern CpuRegsRecord CpuRegs;
extern CpuDispatchRecord CpuDispatch;

// Table 0: M=1 X=1 (and emulation mode), 1: M=1 X=0, 2: M=0 X=0, 3: M=0 X=1.
extern const OpcodeTableArray OpcodeTables[4];

// P's low byte from the unpacked flags (bits 2-5 and E are kept in P itself).
void KorPackStatus(CpuRegsRecord& regs, const CpuDispatchRecord& dispatch);
// The unpacked flags from P's low byte.
void KorUnpackStatus(const CpuRegsRecord& regs, CpuDispatchRecord& dispatch);
// After any change of M, X or E: E forces M = X = 1, X = 1 clears the index high bytes, then the
// table for E, M and X becomes active.
void KorSelectOpcodeTable(CpuRegsRecord& regs, CpuDispatchRecord& dispatch);
// Rebuilds the dispatch record and the fetch pointer from CpuRegs (after a saved position is read).
void KorRebuildCpuDispatch();

// Interrupt entry on the global records.
void KorNmi();
void KorIrq();

// The fetch pointer PC is a host pointer that instructions advance without looking at the memory
// map. It is only trusted inside a window: the run of 4 KB blocks of the program bank that share
// the block entry (and access cost) the pointer was derived from. Every instruction starts with one
// range check against the window; outside it the pointer is re-derived through the memory map at
// the 16-bit offset it reached, which wraps a run past $FFFF back into the same bank as the chip
// does and never lets garbage code fetch outside a host buffer.
struct FetchWindowRecord {
    uintptr_t Low;   // host address of the window's first byte
    uintptr_t Bytes; // 0 = no window; the next instruction derives one
};
extern FetchWindowRecord CpuFetchWindow;

// KorSetProgramCounter followed by the window of the new pointer. Where a map type's bank base
// does not cover the address with host memory, execution falls back to battery RAM, as it does
// for map types without a base of their own.
void KorSetFetchPointer(uint32_t address, CpuState& cpu);
// PC left its window: re-derive it at the 16-bit offset it reached in the program bank.
void KorRepairFetchPointer(CpuState& cpu, const CpuDispatchRecord& dispatch);
// An instruction starting in the last three bytes of a bank runs from a copy of its bytes (its
// operands wrap to $0000); true for a pointer into that copy.
bool KorInBankEndCopy(const uint8_t* p);
// The block maps or the fetch pointer were changed from outside the CPU.
inline void KorForgetFetchWindow() { CpuFetchWindow.Bytes = 0; }

inline bool KorPcInFetchWindow(const CpuState& cpu)
{
    return reinterpret_cast<uintptr_t>(cpu.PC) - CpuFetchWindow.Low < CpuFetchWindow.Bytes;
}

// One instruction: the opcode fetch and its handler.
inline void KorCpuStep(CpuRegsRecord& regs, CpuDispatchRecord& dispatch, CpuState& cpu)
{
    if (!KorPcInFetchWindow(cpu)) KorRepairFetchPointer(cpu, dispatch);
    cpu.OpcodeStartPC = cpu.PC;
    cpu.CycleCount += cpu.FetchCost;
    const uint8_t opcode = *cpu.PC++;
    dispatch.OpcodeTable[opcode](regs, dispatch, cpu);
}

// The 16-bit program counter the host pointer stands for.
inline uint16_t KorPcOffset(const CpuState& cpu)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cpu.PC) -
                                 reinterpret_cast<uintptr_t>(cpu.PcBankBase));
}
