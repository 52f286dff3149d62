// The Capcom Cx4 (Hitachi HG51B169): its window at $6000-$7FFF of banks $00-$3F and $80-$BF, its DMA
// and the processor that runs the chip's programs from cartridge ROM.
#pragma once
#include <cstdint>

// Window addresses.
constexpr uint16_t C4_RAM_START = 0x6000; // 3 KB data RAM, $6000-$6BFF
constexpr uint32_t C4_RAM_BYTES = 0xC00;
constexpr uint16_t C4_DMA_SOURCE = 0x7F40;   // 24-bit LoROM address
constexpr uint16_t C4_DMA_LENGTH = 0x7F43;   // 16-bit byte count
constexpr uint16_t C4_DMA_DEST = 0x7F45;     // 16-bit, $6000 = first RAM byte
constexpr uint16_t C4_DMA_START = 0x7F47;    // a write runs the transfer
constexpr uint16_t C4_CACHE_LOAD = 0x7F48;   // a write sets busy (program cache load)
constexpr uint16_t C4_PROGRAM_BASE = 0x7F49; // 24-bit LoROM address of program word 0
constexpr uint16_t C4_PAGE = 0x7F4D;         // 16-bit program page (256 words each)
constexpr uint16_t C4_COMMAND = 0x7F4F;      // a write starts the program at this word of the page
constexpr uint16_t C4_STATUS = 0x7F5E;       // bit 6: busy
constexpr uint16_t C4_REGISTERS = 0x7F80;    // R0-R15, three bytes each
constexpr uint8_t C4_STATUS_BUSY = 0x40;

// Byte of the window for CPU address `address` (bank dropped). Costs no master cycles. A running
// program is first brought up to the CPU's cycle count.
uint8_t KorC4Read(uint16_t address);
// Stores the byte where the chip has one; writes to $7F47, $7F48 and $7F4F start their operations.
void KorC4Write(uint8_t value, uint16_t address);

// Power-on state of a Cx4 cartridge: processor stopped, stack empty, busy bit clear.
void KorC4Reset();
// The chip runs up to the CPU's master cycle `cycle` of the current line.
void KorC4CatchUp(int32_t cycle);
// Line end: the chip runs to the end of the line, and its clock follows the CPU's into the next one.
// `lineCycles` is the length of the line just ended, as the CPU's clock takes it off.
void KorC4LineEnd(int32_t lineCycles);
// After a saved position was loaded: values brought into range, busy bit matching the processor.
void KorC4AfterLoad();

// The processor (c4_cpu.cpp). Runs at most `maxInstructions`; returns how many ran (fewer when the
// program stopped).
int32_t KorC4Execute(int32_t maxInstructions);
// Entry `index` (0-1023) of the chip's internal 3 KB data ROM, 24 bits.
uint32_t KorC4DataRom(uint32_t index);
// Constant operand $50 + `index` (0-15) of the processor.
uint32_t KorC4Constant(uint32_t index);
// Whether a start at a documented function's entry point runs its high-level routine when one is
// built (c4_functions.cpp); on by default, not saved. Off, the processor runs every program.
void KorC4SetHighLevel(bool on);
// Linear cartridge-ROM offset of a 24-bit LoROM address, as the chip reaches the ROM.
uint32_t KorC4RomOffset(uint32_t address);
// The byte of cartridge ROM at a LoROM address (0 without ROM).
uint8_t KorC4RomByte(uint32_t address);
