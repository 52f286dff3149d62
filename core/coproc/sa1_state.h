// The SA-1's working state: a second 65c816 (its registers and dispatch record in the main CPU's
// layouts, its fetch pointer in a CpuState of its own type), interrupt and run flags, and the
// state of its arithmetic unit, bit reader and character conversion.
#pragma once
#include <cstdint>

#include "core/cpu/cpu.h"
#include "core/machine.h"

// A distinct type, so that the shared instruction handlers reach the SA-1's bus, vectors and table
// selection instead of the main CPU's. Its cycle counter counts the SA-1's own time
// (sa1_timing.cpp).
struct Sa1CpuState : CpuState {};

enum : uint32_t {
    SA1_IRQ_PENDING = 0x800, // bit of Sa1State::Flags
};

// What an SA-1 access reaches, for its cost (sa1_timing.cpp).
enum Sa1BusKind : int32_t {
    SA1_BUS_OTHER,
    SA1_BUS_IRAM,
    SA1_BUS_ROM,
    SA1_BUS_BWRAM,
    SA1_BUS_REGISTERS,
    SA1_BUS_KIND_COUNT,
};

enum : uint8_t {
    SA1_SOURCE_MAIN_CPU = 0x80, // $2200 bit 7
    SA1_SOURCE_TIMER = 0x40,
    SA1_SOURCE_DMA = 0x20, // DMA or character conversion ended
};

struct Sa1State {
    // True while the SA-1 executes; the main loop then runs its step once per instruction.
    int32_t Executing;
    // Host byte of the per-game wait loop (none when the game has no hint).
    const uint8_t* WaitLoopPC;
    // The SA-1's own block maps (same encoding as the main maps), built by the SA-1 layout.
    uintptr_t ReadMap[4096];
    uintptr_t WriteMap[4096];
    CpuRegsRecord Registers;
    CpuDispatchRecord Dispatch;
    Sa1CpuState Cpu; // PC pointer, PC base and opcode start of the SA-1
    // The fetch pointer is trusted inside [FetchLow, FetchLow + FetchBytes): one block of the
    // program bank; outside it the pointer is derived again from the SA-1's read map.
    uintptr_t FetchLow;
    uintptr_t FetchBytes;
    uint8_t* Sa1BwRamWindow;
    uint32_t Flags;
    uint8_t NmiPending; // $2200 bit 4 reached the SA-1 ($220A bit 4): taken before the next instruction
    uint8_t Sa1IrqSources;
    uint8_t Sa1Waiting;
    int32_t Sa1Stopped;
    int32_t Sa1WaitLoopSeen;
    // Auxiliary units.
    uint32_t Sa1BitmapDepth; // 2 or 4 bits per pixel ($223F)
    uint8_t Sa1ConvertState; // type 1: non-zero while active; type 2: row index 0-7
    uint32_t Sa1MathMode;
    uint16_t MathOperandA; // $2251/$2252
    uint16_t MathOperandB; // $2253/$2254
    uint64_t Sa1MathResult;
    uint8_t MathOverflow;    // $230B bit 7: the 40-bit sum overflowed since it was last cleared
    uint32_t Sa1BitPosition; // 0-15
    // The H/V timer: dots counted since its restart, as of the main CPU's position TimerRefLine
    // (a LinesRun value) and TimerRefDot (the dot within that line). While its interrupt can
    // arrive (TimerArmed), the SA-1's step looks for the next match at TimerDueLine/TimerDueCycle.
    uint64_t TimerElapsedDots;
    uint32_t TimerRefLine;
    int32_t TimerRefDot;
    int32_t TimerArmed;
    uint32_t TimerDueLine;
    int32_t TimerDueCycle;
    // The clock: the kind of each block of the SA-1's read map, the ticks an access of each kind
    // costs now (raised for the memory the main CPU holds, ContendedKind), the kind of the program
    // block, and the main CPU's time (master cycles) the SA-1 has caught up with.
    uint8_t BlockKind[4096];
    int32_t KindTicks[SA1_BUS_KIND_COUNT];
    int32_t ContendedKind;
    int32_t FetchKind;
    int64_t MainCycleMark;
};

extern Sa1State SA1;

// BW-RAM's address space: 256 KB from $40:0000 (a smaller chip repeats in it); the 8 KB windows at
// $6000-$7FFF select one of its 32 blocks.
constexpr uint32_t BWRAM_SPACE_BYTES = 0x40000;
// The offset in that space of a bank $40-$5F address, and of a main-CPU window address ($2224).
uint32_t KorSA1BwRamAddressOffset(uint32_t address);
uint32_t KorSA1MainWindowOffset(uint32_t address);

// Write protection: whether a CPU may write the BW-RAM space offset, or the host byte p reached at
// `address` (a BW-RAM or I-RAM byte, or any other), and the host byte a MAP_SA1RAM write-map block
// stands for (from the read map's pointer).
bool KorSA1MayWriteBwRam(uint32_t spaceOffset);
bool KorSA1MayWrite(bool mainCpu, const uint8_t* p, uint32_t address);
uint8_t* KorSA1GuardedByte(const uintptr_t* readMap, uint32_t address);

// The SA-1's clock: block kinds after its maps were built, the running flag (a start restarts its
// time at the main CPU's), the program block's fetch cost, and one instruction with the interrupt
// checks before it.
void KorSA1BuildBusKinds();
void KorSA1SetRunning(bool running);
void KorSA1NoteFetchBlock(uint32_t address);
void KorSA1TakeInterrupts();
void KorSA1RunInstruction();

// Offset of the conversion scratch area in RomImage (the top 64 KB of the image buffer).
constexpr uint32_t SA1_SCRATCH_OFFSET = 0x5F0000;
