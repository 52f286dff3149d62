// The SA-1's working state: a second 65c816 (its registers and dispatch record in the main CPU's
// layouts, its fetch pointer in a CpuState of its own type), interrupt and run flags, and the
// state of its arithmetic unit, bit reader and character conversion.
#pragma once
#include <cstdint>

#include "core/cpu/cpu.h"
#include "core/machine.h"

// A distinct type, so that the shared instruction handlers reach the SA-1's bus, vectors and table
// selection instead of the main CPU's. Its cycle counter is never read: the SA-1 is not timed.
struct Sa1CpuState : CpuState {};

enum : uint32_t {
    SA1_IRQ_PENDING = 0x800, // bit of Sa1State::Flags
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
};

extern Sa1State SA1;

// Write protection: whether that CPU may write the host byte p (a BW-RAM or I-RAM byte, or any
// other), and the host byte a MAP_SA1RAM write-map block stands for (from the read map's pointer).
bool KorSA1MayWrite(bool mainCpu, const uint8_t* p);
uint8_t* KorSA1GuardedByte(const uintptr_t* readMap, uint32_t address);

// Offset of the conversion scratch area in RomImage (the top 64 KB of the image buffer).
constexpr uint32_t SA1_SCRATCH_OFFSET = 0x5F0000;
