// The SA-1 CPU's side of the shared 65c816 handlers: overloads, for the SA-1's state type, of the
// bus operations, the fetch pointer, table selection, the branch and jump hooks and the interrupt
// vectors. Include this before the handler headers so that the SA-1 tables see them.
#pragma once
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"

namespace cpu65816 {
enum InterruptKind : int;
}

inline uint8_t KorReadByte(uint32_t address, Sa1CpuState&) { return KorSA1ReadByte(address); }
inline uint16_t KorReadWord(uint32_t address, Sa1CpuState&) { return KorSA1ReadWord(address); }
inline void KorWriteByte(uint8_t value, uint32_t address, Sa1CpuState&) { KorSA1WriteByte(value, address); }
inline void KorWriteWord(uint16_t value, uint32_t address, Sa1CpuState&) { KorSA1WriteWord(value, address); }
inline void KorSetFetchPointer(uint32_t address, Sa1CpuState&) { KorSA1SetPCBase(address); }

inline void SelectTable(CpuRegsRecord&, CpuDispatchRecord&, Sa1CpuState&) { KorSA1SelectOpcodeTable(); }

// Taken branches, BRA and JMP abs: the per-game wait loop. The first arrival is remembered, the
// second stops the SA-1 until the main CPU writes one of the watched bytes.
void KorSA1JumpTaken(Sa1CpuState& cpu);
inline void AfterBranchTaken(CpuDispatchRecord&, Sa1CpuState& cpu) { KorSA1JumpTaken(cpu); }
inline void AfterAbsoluteJump(CpuDispatchRecord&, Sa1CpuState& cpu) { KorSA1JumpTaken(cpu); }

// BRK and COP vectors come from bank 0 through the SA-1's bus.
uint16_t InterruptVector(cpu65816::InterruptKind kind, bool emulation, Sa1CpuState& cpu);

// The SA-1's four opcode tables, in the main CPU's order.
extern const OpcodeTableArray Sa1OpcodeTables[4];
