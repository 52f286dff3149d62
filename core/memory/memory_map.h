// The 24-bit address space as 4096 blocks of 4 KB. Each block has a read and a write entry: either a
// host pointer biased so that the byte for address A is at entry + (A & $FFFF), or a small number
// naming a device (the map types below). Every CPU access, opcode fetch, DMA transfer and stack
// access goes through these tables and charges its master cycles to the CPU record.
#pragma once
#include <cstdint>
#include <string>

#include "core/machine.h"

enum MapType : uintptr_t {
    MAP_PPU = 0,
    MAP_CPU = 1,
    MAP_DSP = 2,
    MAP_LOROM_SRAM = 3,
    MAP_HIROM_SRAM = 4,
    MAP_UNMAPPED = 5,
    MAP_DEBUG = 6,
    MAP_C4_REGS = 7,
    MAP_BWRAM = 8,
    MAP_BWRAM_BITMAP_BANKS = 9,
    MAP_BWRAM_BITMAP_WINDOW = 10,
    MAP_SA1RAM = 11,
    MAP_WATCHED_RAM = 12, // write map only: RAM holding a watched byte (bus_watch.h), via the read entry
    MAP_TYPE_COUNT = 13,
};

// A block entry: a map type number, or (any value of MAP_TYPE_COUNT or more) a biased host pointer.
// Kept as an integer so that biasing a pointer below its buffer is plain arithmetic.
using BlockEntry = uintptr_t;

constexpr int BLOCK_COUNT = 4096;
constexpr uint32_t WORK_RAM_BYTES = 0x20000;
constexpr uint32_t ROM_IMAGE_BYTES = 0x600200;
constexpr uint32_t VIDEO_RAM_BYTES = 0x10000;
constexpr uint32_t BATTERY_RAM_BYTES = 0x20000;
constexpr uint32_t REGISTER_SHADOW_BYTES = 0x8000;
constexpr uint32_t SPARE_AREA_BYTES = 0x2000;

inline int BlockOf(uint32_t address) { return (address >> 12) & 0xFFF; }
inline BlockEntry EntryFor(const uint8_t* biasedBase) { return reinterpret_cast<BlockEntry>(biasedBase); }
inline uint8_t* HostByte(BlockEntry entry, uint32_t address)
{
    return reinterpret_cast<uint8_t*>(entry + (address & 0xFFFF));
}

struct MemoryMapRecord {
    uint8_t* WorkRam;
    uint8_t* RomImage;
    uint8_t* VideoRam;
    uint8_t* BatteryRam;
    uint8_t* BwRamWindow;
    uint8_t* RegisterShadow;
    uint8_t* C4Window;
    int32_t IsHiRom;
    int32_t IsLoRom;
    uint16_t BatteryRamMask;
    uint8_t BatteryRamSizeCode;
    BlockEntry ReadMap[BLOCK_COUNT];
    BlockEntry WriteMap[BLOCK_COUNT];
    uint8_t AccessCost[BLOCK_COUNT];
    uint8_t BlockHoldsRam[BLOCK_COUNT];
    uint8_t BlockHoldsRom[BLOCK_COUNT];
    char RomName[23];
    char RomId[5];
    char MakerCode[3];
    uint8_t MapModeByte, ChipTypeByte, RomSizeByte;
    int32_t FramesPerSecond;
    int32_t CopierHeaderCount;
    int32_t RomSize;
    int32_t HeaderChecksum, HeaderComplement;
    // S-DD1 decompressed-graphics index and data (owned by the S-DD1).
    uint8_t* Sdd1Index;
    uint8_t* Sdd1Data;
    std::string RomFileName;
    // The 8 KB area behind $6000-$7FFF of the plain LoROM layout; reads back what was written.
    uint8_t* SpareArea;
};

extern MemoryMapRecord MemoryMap;

int KorAllocMemory();
void KorFreeMemory();

// Map-type accesses (the slow path of the bus operations).
uint8_t KorReadMapped(BlockEntry type, uint32_t address, CpuState& cpu);
uint16_t KorReadMappedWord(BlockEntry type, uint32_t address, CpuState& cpu);
void KorWriteMapped(BlockEntry type, uint8_t value, uint32_t address, CpuState& cpu);
void KorWriteMappedWord(BlockEntry type, uint16_t value, uint32_t address, CpuState& cpu);

inline uint8_t KorReadByte(uint32_t address, CpuState& cpu)
{
    const int block = BlockOf(address);
    const BlockEntry entry = MemoryMap.ReadMap[block];
    if (entry >= MAP_TYPE_COUNT) {
        cpu.LastBusCycleStart = cpu.CycleCount;
        cpu.CycleCount += MemoryMap.AccessCost[block];
        // The last instruction to read RAM: a taken branch back onto it may be an idle loop.
        if (MemoryMap.BlockHoldsRam[block]) cpu.IdleLoopAddress = cpu.OpcodeStartPC;
        return *HostByte(entry, address);
    }
    return KorReadMapped(entry, address, cpu);
}

inline uint16_t KorReadWord(uint32_t address, CpuState& cpu)
{
    const int block = BlockOf(address);
    const BlockEntry entry = MemoryMap.ReadMap[block];
    if (entry >= MAP_TYPE_COUNT && (address & 0xFFFFFF) != 0x001FFF) {
        cpu.LastBusCycleStart = cpu.CycleCount + MemoryMap.AccessCost[block];
        cpu.CycleCount += 2 * MemoryMap.AccessCost[block];
        if (MemoryMap.BlockHoldsRam[block]) cpu.IdleLoopAddress = cpu.OpcodeStartPC;
        // The second byte comes through the same entry, even past the end of the block; its offset
        // wraps within the bank so that $xxFFFF never reads past a buffer.
        return static_cast<uint16_t>(*HostByte(entry, address) | (*HostByte(entry, address + 1) << 8));
    }
    return KorReadMappedWord(entry, address, cpu);
}

inline void KorWriteByte(uint8_t value, uint32_t address, CpuState& cpu)
{
    cpu.IdleLoopAddress = nullptr;
    const int block = BlockOf(address);
    const BlockEntry entry = MemoryMap.WriteMap[block];
    if (entry >= MAP_TYPE_COUNT) {
        cpu.LastBusCycleStart = cpu.CycleCount;
        cpu.CycleCount += MemoryMap.AccessCost[block];
        *HostByte(entry, address) = value;
        return;
    }
    KorWriteMapped(entry, value, address, cpu);
}

inline void KorWriteWord(uint16_t value, uint32_t address, CpuState& cpu)
{
    cpu.IdleLoopAddress = nullptr;
    const int block = BlockOf(address);
    const BlockEntry entry = MemoryMap.WriteMap[block];
    if (entry >= MAP_TYPE_COUNT) {
        cpu.LastBusCycleStart = cpu.CycleCount + MemoryMap.AccessCost[block];
        cpu.CycleCount += 2 * MemoryMap.AccessCost[block];
        *HostByte(entry, address) = static_cast<uint8_t>(value);
        *HostByte(entry, address + 1) = static_cast<uint8_t>(value >> 8);
        return;
    }
    KorWriteMappedWord(entry, value, address, cpu);
}

// Points the fetch pointer at a 24-bit address.
void KorSetProgramCounter(uint32_t address, CpuState& cpu);

// Banks $80-$FF holding ROM cost the CPU's FastRomCost per byte.
void KorApplyFastRomCost();
