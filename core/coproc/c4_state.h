// The Cx4's processor state: what the chip keeps outside its window. The window itself (the 3 KB
// data RAM at $6000-$6BFF, the I/O registers at $7F40-$7F6F and R0-R15 at $7F80-$7FAF) lives in the
// register shadow at the CPU addresses, so it travels with it in saved positions.
#pragma once
#include <cstdint>

constexpr int C4_STACK_LEVELS = 16;

struct C4State {
    uint32_t A;                      // accumulator, 24 bits
    uint32_t MultHigh;               // MH: product bits 47-24
    uint32_t MultLow;                // ML: product bits 23-0
    uint32_t ExtData;                // ext_dta: byte read from cartridge ROM
    uint32_t RomData;                // rom_dta: entry of the internal data ROM
    uint32_t RamData;                // ram_dta: bytes moved to or from the data RAM
    uint32_t ExtPtr;                 // ext_ptr: 24-bit LoROM address
    uint32_t RamPtr;                 // ram_ptr: data RAM index
    uint32_t ProgramPage;            // prg_page: target page of far jumps and calls
    uint32_t Page;                   // page of the running instruction (256 words each)
    uint32_t Pc;                     // word within the page, 0-255
    uint32_t Stack[C4_STACK_LEVELS]; // return addresses, page << 8 | pc
    uint32_t StackDepth;             // entries in use; a deeper call drops the oldest
    uint8_t Negative, Zero, Carry;
    uint8_t Running;     // started by $7F4F, ended by the stop opcode
    int32_t SyncedCycle; // master cycle of the current line the chip has run up to
    // Busy time left of a function run high-level (its results are already in place); 0 while the
    // processor runs a program or the chip is idle.
    int32_t HighLevelCyclesLeft;
};
extern C4State C4;
