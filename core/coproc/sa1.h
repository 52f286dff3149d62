// The SA-1's entry points as the main CPU's side of the machine sees them.
#pragma once
#include <cstdint>

namespace cpu65816 {
enum InterruptKind : int;
}

// A main-CPU write to a watched byte (core/memory/bus_watch.h) wakes the idling SA-1.
void KorSA1Wake();
void KorSA1Init();
// Runs while SA1.Executing is set: the main loop calls it once per main-CPU instruction, and the
// SA-1 runs up to the main CPU's time.
void KorSA1MainLoop();
// Around a main-CPU DMA: the SA-1 catches up to its start, then runs through it sharing the memory
// at the transfer's A-bus address.
void KorSA1BeforeMainDma();
void KorSA1AfterMainDma(uint32_t aBusAddress);
// A main-CPU write to SA-1 RAM lets a stopped SA-1 resume unless it waits for something.
void KorSA1ResumeUnlessWaiting();
// The SA-1 registers as the main CPU's bus reaches them ($2200-$23FF).
void KorSA1WriteRegister(uint8_t value, uint16_t address);
// A write by one CPU: each register belongs to the main CPU's side, the SA-1's or both, and the
// other CPU's writes to it are dropped.
void KorSA1WriteRegisterFrom(bool mainCpu, uint8_t value, uint16_t address);
uint8_t KorSA1ReadRegister(uint16_t address);
// The vector the SA-1 gives the main CPU for an interrupt of this kind ($2209 bit 4: NMI from
// $220C, bit 6: IRQ from $220E), or -1 when the ROM's own vector applies.
int32_t KorSA1MainCpuVector(cpu65816::InterruptKind kind);
// Those vectors as every main-CPU read of $00:FFEA/$00:FFEE sees them (after $2209, $220C-$220F or
// the ROM paging of bank $00 changed).
void KorSA1ApplyVectorSwitches();
// A main-CPU write through a BW-RAM or SA-1 memory block entry (MAP_BWRAM, MAP_SA1RAM), subject to
// the SA-1's write protection; true when battery RAM changed.
bool KorSA1MainCpuWrite(uintptr_t type, uint8_t value, uint32_t address);
// While a type-1 character conversion is active: the converted tiles a DMA to VRAM from banks
// $40-$4F moves instead of its source, in transfer order; otherwise nullptr.
const uint8_t* KorSA1ConvertedTiles(uint8_t bank, uint16_t address, uint32_t byteCount);

// The SA-1 CPU: reset (on $2200 bit 5 falling), one step of up to three instructions whatever
// their time (the main loop runs it by its clock instead), interrupt entry, and rebuilding the
// derived state after a saved position was read.
void KorSA1Reset();
void KorSA1Step();
void KorSA1EnterIrq();
void KorSA1EnterNmi();
// An SA-1 interrupt source ($80 main CPU, $40 timer, $20 DMA) became active.
void KorSA1RaiseSource(uint8_t source);
void KorSA1Restore();
// Brings the SA-1's PC and P registers up to date from its running state (before saving).
void KorSA1SyncRegisters();

// The SA-1's bus.
uint8_t KorSA1ReadByte(uint32_t address);
uint16_t KorSA1ReadWord(uint32_t address);
void KorSA1WriteByte(uint8_t value, uint32_t address);
void KorSA1WriteWord(uint16_t value, uint32_t address);
// Points the SA-1's fetch pointer at a 24-bit address.
void KorSA1SetPCBase(uint32_t address);
// Re-selects the SA-1's opcode table after a change of M, X or E.
void KorSA1SelectOpcodeTable();

// The H/V timer ($2210-$2215): brought up to date with the main CPU's position (setting its flag
// and raising its interrupt for a match passed), restarted, latched into $2302-$2305, and its count
// of dots since the restart taken for a saved position and given back after a load.
void KorSA1TimerPowerOn();
void KorSA1TimerCatchUp();
void KorSA1TimerRestart();
void KorSA1TimerLatch();
uint64_t KorSA1TimerElapsed();
void KorSA1TimerResume(uint64_t elapsedDots);

// Write protection ($2226-$222A): the block entries of both CPUs' write maps that cover protected
// I-RAM pages or the protected start of BW-RAM become MAP_SA1RAM, the others their host pointers.
void KorSA1ApplyWriteProtection();

// Map changes made by the SA-1's registers.
void KorSA1MapRom(int unit, uint8_t megabyte);
void KorSA1MapBwRam(uint8_t value);

// The arithmetic unit, the bit reader, DMA and type-2 character conversion.
void KorSA1Compute();
void KorSA1FetchBits(bool advance);
void KorSA1RunDma();
void KorSA1ConvertBrf();
