// The C4 window stores into the register shadow; commands come later.
#include "core/coproc/c4.h"

#include "core/memory/memory_map.h"

uint8_t KorC4Read(uint16_t address) { return MemoryMap.RegisterShadow[address & 0x7FFF]; }
void KorC4Write(uint8_t value, uint16_t address) { MemoryMap.RegisterShadow[address & 0x7FFF] = value; }
