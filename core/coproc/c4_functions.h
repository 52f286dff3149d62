// The functions the Cx4 games carry in their ROM at $02:8000 (page:word entry points) and the ones
// this program runs high-level instead of through the processor.
#pragma once
#include <cstdint>

// The program base both games set ($7F49-$7F4B).
constexpr uint32_t C4_FUNCTIONS_BASE = 0x028000;

// Above every function's busy time; a loaded position's count is clamped to it.
constexpr int32_t C4_HIGH_LEVEL_CYCLES_MAX = 0x10000;

struct C4Function {
    const char* Name;
    uint16_t Page;
    uint8_t Word;
    // Works on the data RAM and R0-R15 in the window; `word` is the start word written to $7F4F.
    // nullptr: the function's inputs and outputs are not documented, so the processor runs the
    // cartridge's own program.
    void (*Run)(uint8_t word);
    // Master cycles the busy bit stays set after a high-level run.
    int32_t BusyCycles;
};

// The function started by base/page/word when it has a high-level routine, else nullptr.
const C4Function* KorC4HighLevelFunction(uint32_t base, uint32_t page, uint32_t word);

// The page $0E self tests (c4_functions_selftest.cpp).
void KorC4SetR0ToWordNumber(uint8_t word);
void KorC4RamChecksum2K(uint8_t word);
void KorC4Square(uint8_t word);
void KorC4ImmediateRegisters(uint8_t word);
void KorC4DataRomChecksum(uint8_t word);
// Byte sum of the 3 KB data ROM (1024 entries of three bytes), 24 bits.
uint32_t KorC4DataRomByteSum();
