// Reading the verdicts of self-checking test cartridges: text in the BG tile map (tile number =
// ASCII code) and the self-loop a finished test ends in.
#pragma once
#include <cstdint>
#include <string>

#include "core/cpu/cpu.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"

// Tile numbers of `count` map words from VRAM word `word`, as text.
inline std::string MapText(uint32_t word, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t tile = MemoryMap.VideoRam[((word + i) * 2) & 0xFFFF];
        text += (tile >= 0x20 && tile < 0x7F) ? static_cast<char>(tile) : ' ';
    }
    return text;
}

// The program jumps to itself: JMP abs, BRA -2 or BRL -3 at the program counter.
inline bool InSelfLoop()
{
    const uint8_t* op = CPU.PC;
    const uint16_t pc = CpuRegs.PC & 0xFFFF;
    return (op[0] == 0x4C && (op[1] | op[2] << 8) == pc) || (op[0] == 0x80 && op[1] == 0xFE) ||
           (op[0] == 0x82 && op[1] == 0xFD && op[2] == 0xFF);
}

inline int CountOf(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        count++;
    return count;
}
