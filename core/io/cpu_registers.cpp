// Placeholder registers: reads give the register shadow, writes store it, as at power-on.
#include "core/io/cpu_registers.h"

#include "core/memory/memory_map.h"

uint8_t KorReadCpuReg(uint16_t address) { return MemoryMap.RegisterShadow[address & 0x7FFF]; }
void KorWriteCpuReg(uint8_t value, uint16_t address) { MemoryMap.RegisterShadow[address & 0x7FFF] = value; }
void KorLatchPads() {}
