// The run-time record of the 65c816 that is not a programmer-visible register: pending work, the
// fetch pointer as a host pointer, the master-cycle clock within the scan line and the next event.
// The SA-1 runs the same machinery on a second instance.
#pragma once
#include <cstdint>

enum : uint32_t {
    PENDING_FRAME_ENDED = 0x10,
    PENDING_NMI = 0x80,
    PENDING_IRQ = 0x800,
};

enum : uint32_t {
    IRQ_SOURCE_HTIMER = 1,
    IRQ_SOURCE_VTIMER = 2,
    IRQ_SOURCE_SUPERFX = 4,
    IRQ_SOURCE_SA1_TIMER = 0x20,
    IRQ_SOURCE_SA1 = 0x80,
};

enum : int32_t {
    EVENT_HBLANK_START = 0,
    EVENT_LINE_END = 1,
    EVENT_HTIMER_BEFORE_HBLANK = 2,
    EVENT_HTIMER_AFTER_HBLANK = 3,
    EVENT_REFRESH = 4, // the DRAM refresh pause
};

struct CpuState {
    uint32_t PendingFlags;
    int32_t SkipNextBranch;
    int32_t NmiRaised;
    uint32_t IrqSources;
    int32_t WaiActive;
    int32_t DmaActive;
    int32_t NextEventKind;
    uint8_t* PC;
    uint8_t* PcBankBase;
    uint8_t* OpcodeStartPC;
    uint8_t* IdleLoopAddress;
    uint32_t IdleLoopCounter;
    int32_t CycleCount;
    int32_t NextEventCycle;
    uint32_t ScanLine;
    int32_t FetchCost, FetchCost2;
    int32_t FastRomCost;
    int32_t NmiDelay;
    int32_t NmiCountdown;
    int32_t IrqCountdown;
    uint32_t OddField;             // the field flag, toggled at each frame wrap
    uint32_t LineStartMasterCycle; // master cycles since power-on at the start of this line (wraps)
    // Interrupt timing, in cycles of the current line (moved back by each line end). The 65c816
    // samples its NMI and IRQ inputs at the start of an instruction's last bus cycle.
    int32_t LastBusCycleStart; // start of the last bus cycle of the instruction that ran last
    int32_t NmiSeenCycle;      // the pending NMI reaches the CPU's input
    int32_t IrqSeenCycle;      // the timer IRQ reaches the CPU's input
    int32_t IrqFlagCycle;      // the $4211 flag rose
    int32_t IdleLoopPassCycle; // the last taken branch onto IdleLoopAddress
    uint32_t IrqSourcesAcked;  // acknowledged after the CPU had sampled them: dropped after the check
    uint8_t*
        StatusPollAddress; // the last instruction to read $4212 (its H-blank flag changes between events)
};

extern CpuState CPU;

// A frame has 262 lines (NTSC) or 312 (PAL), counted from 0: the last line is 261 or 311.
uint32_t KorLastScanLine();
