// The slow path of the bus: blocks that name a device instead of holding a host pointer. It reaches
// every device, so it sits above the subsystem folders; the fast pointer path is inline in
// core/memory/memory_map.h.
#include "core/coproc/c4.h"
#include "core/coproc/cart_chips.h"
#include "core/coproc/dsp1.h"
#include "core/coproc/sa1.h"
#include "core/io/cpu_registers.h"
#include "core/memory/bus_watch.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/picture/ppu.h"

BusWatchRecord BusWatch;

namespace {

// Master cycles per byte of each map type; MAP_PPU is free while DMA runs.
// MAP_WATCHED_RAM is charged as the block's RAM (AccessCost).
constexpr int MapTypeCost[MAP_TYPE_COUNT] = {6, 6, 8, 8, 8, 8, 8, 0, 8, 8, 8, 8, 8};

inline int CostOf(BlockEntry type, const CpuState& cpu)
{
    return (type == MAP_PPU && cpu.DmaActive) ? 0 : MapTypeCost[type];
}

// Each of the 16 banks of a group gets 8 KB: offset (A & $1FFF) + 8 KB x (bank & $F).
inline uint32_t HiRomSramOffset(uint32_t address)
{
    return ((address & 0x7FFF) - 0x6000 + ((address & 0xF0000) >> 3)) & MemoryMap.BatteryRamMask;
}

inline uint8_t* BwRamByte(uint32_t address)
{
    return MemoryMap.BwRamWindow + (((address & 0x7FFF) - 0x6000) & 0x1FFF);
}

// One byte of a map type, without charging.
uint8_t ReadDevice(BlockEntry type, uint32_t address)
{
    const uint16_t offset = address & 0xFFFF;
    switch (type) {
    case MAP_PPU: return KorReadPpu(offset);
    case MAP_CPU: return KorReadCpuReg(offset);
    case MAP_DSP: return KorCartChipRead(address);
    case MAP_LOROM_SRAM:
    case MAP_SA1RAM: return MemoryMap.BatteryRam[address & MemoryMap.BatteryRamMask];
    case MAP_HIROM_SRAM: return MemoryMap.BatteryRam[HiRomSramOffset(address)];
    case MAP_C4_REGS: return KorC4Read(offset);
    case MAP_BWRAM: return *BwRamByte(address);
    default: return static_cast<uint8_t>(address >> 8); // open bus: the middle byte of the address
    }
}

// One byte of a map type, without charging; returns whether battery RAM changed.
bool WriteDevice(BlockEntry type, uint8_t value, uint32_t address)
{
    const uint16_t offset = address & 0xFFFF;
    switch (type) {
    case MAP_PPU: KorWritePpu(value, offset); return false;
    case MAP_CPU: KorWriteCpuReg(value, offset); return false;
    case MAP_DSP: return KorCartChipWrite(value, address);
    case MAP_LOROM_SRAM:
        if (!MemoryMap.BatteryRamMask) return false;
        MemoryMap.BatteryRam[address & MemoryMap.BatteryRamMask] = value;
        return true;
    case MAP_HIROM_SRAM:
        if (!MemoryMap.BatteryRamMask) return false;
        MemoryMap.BatteryRam[HiRomSramOffset(address)] = value;
        return true;
    case MAP_C4_REGS: KorC4Write(value, offset); return false;
    case MAP_BWRAM:
    case MAP_SA1RAM: return KorSA1MainCpuWrite(type, value, address); // under the SA-1's write protection
    default: return false; // unmapped, and ROM seen through its write entry
    }
}

bool IsBatteryRamType(BlockEntry type)
{
    return type == MAP_LOROM_SRAM || type == MAP_HIROM_SRAM || type == MAP_BWRAM || type == MAP_SA1RAM;
}

// A MAP_WATCHED_RAM block writes through its read entry, charged as the host-pointer path would be.
void WriteWatched(uint8_t value, uint32_t address, CpuState& cpu)
{
    const int block = BlockOf(address);
    cpu.LastBusCycleStart = cpu.CycleCount;
    cpu.CycleCount += MemoryMap.AccessCost[block];
    uint8_t* p = HostByte(MemoryMap.ReadMap[block], address);
    if (KorIsWatchedByte(p)) KorSA1Wake();
    *p = value;
}

// A word takes its high byte through the same entry, as on the host-pointer path.
void WriteWatchedWord(uint16_t value, uint32_t address, CpuState& cpu)
{
    const int block = BlockOf(address);
    cpu.LastBusCycleStart = cpu.CycleCount + MemoryMap.AccessCost[block];
    cpu.CycleCount += 2 * MemoryMap.AccessCost[block];
    const BlockEntry entry = MemoryMap.ReadMap[block];
    uint8_t* low = HostByte(entry, address);
    uint8_t* high = HostByte(entry, address + 1);
    if (KorIsWatchedByte(low) || KorIsWatchedByte(high)) KorSA1Wake();
    *low = static_cast<uint8_t>(value);
    *high = static_cast<uint8_t>(value >> 8);
}

// Whether a write through this block's entry reaches a watched byte: its own 4 KB, the byte after
// it (a word's high byte) and, for the last block of a bank, offset 0 (where that byte wraps).
bool ReachesWatchedByte(BlockEntry entry, int block)
{
    const uintptr_t first = static_cast<uintptr_t>(block & 0xF) << 12;
    for (const uint8_t* watched : BusWatch.Bytes) {
        if (!watched) continue;
        const uintptr_t offset = reinterpret_cast<uintptr_t>(watched) - entry;
        if (offset - first <= 0x1000 || (first == 0xF000 && offset == 0)) return true;
    }
    return false;
}

bool IsOpenBusType(BlockEntry type)
{
    return type == MAP_UNMAPPED || type == MAP_DEBUG || type == MAP_BWRAM_BITMAP_BANKS ||
           type == MAP_BWRAM_BITMAP_WINDOW;
}

} // namespace

uint8_t KorReadMapped(BlockEntry type, uint32_t address, CpuState& cpu)
{
    cpu.LastBusCycleStart = cpu.CycleCount;
    cpu.CycleCount += CostOf(type, cpu);
    return ReadDevice(type, address);
}

uint16_t KorReadMappedWord(BlockEntry type, uint32_t address, CpuState& cpu)
{
    address &= 0xFFFFFF;
    // The only word that straddles two kinds of block: work RAM and the PPU registers.
    if (address == 0x001FFF) return KorReadByte(0x001FFF, cpu) | (KorReadByte(0x002000, cpu) << 8);
    const int32_t cost = CostOf(type, cpu);
    if (IsOpenBusType(type)) {
        cpu.LastBusCycleStart = cpu.CycleCount + cost;
        cpu.CycleCount += 2 * cost;
        return static_cast<uint16_t>((address >> 8) | (address & 0xFF00));
    }
    const uint32_t next =
        IsBatteryRamType(type) ? address + 1 : ((address & 0xFF0000) | ((address + 1) & 0xFFFF));
    // Each byte is read at its own bus cycle: the registers that change with the clock see two times.
    cpu.CycleCount += cost;
    const uint8_t low = ReadDevice(type, address);
    cpu.LastBusCycleStart = cpu.CycleCount;
    cpu.CycleCount += cost;
    return static_cast<uint16_t>(low | (ReadDevice(type, next) << 8));
}

void KorWriteMapped(BlockEntry type, uint8_t value, uint32_t address, CpuState& cpu)
{
    if (type == MAP_WATCHED_RAM) return WriteWatched(value, address, cpu);
    cpu.LastBusCycleStart = cpu.CycleCount;
    cpu.CycleCount += CostOf(type, cpu);
    if (WriteDevice(type, value, address)) BatteryRamTimer.Changed = 1;
}

void KorWriteMappedWord(BlockEntry type, uint16_t value, uint32_t address, CpuState& cpu)
{
    if (type == MAP_WATCHED_RAM) return WriteWatchedWord(value, address, cpu);
    const int32_t cost = CostOf(type, cpu);
    const uint32_t next =
        IsBatteryRamType(type) ? address + 1 : ((address & 0xFF0000) | ((address + 1) & 0xFFFF));
    // Each byte is written at the end of its own bus cycle.
    cpu.CycleCount += cost;
    bool changed = WriteDevice(type, static_cast<uint8_t>(value), address);
    cpu.LastBusCycleStart = cpu.CycleCount;
    cpu.CycleCount += cost;
    changed |= WriteDevice(type, static_cast<uint8_t>(value >> 8), next);
    if (changed) BatteryRamTimer.Changed = 1;
}

namespace {
uint8_t* Biased(const uint8_t* base, intptr_t bias)
{
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(base) + bias);
}
} // namespace

void KorSetProgramCounter(uint32_t address, CpuState& cpu)
{
    const int block = BlockOf(address);
    const BlockEntry entry = MemoryMap.ReadMap[block];
    if (entry >= MAP_TYPE_COUNT) {
        cpu.PcBankBase = reinterpret_cast<uint8_t*>(entry);
        cpu.FetchCost = MemoryMap.AccessCost[block];
    } else {
        cpu.FetchCost = 8;
        switch (entry) {
        case MAP_PPU:
            cpu.PcBankBase = Biased(MemoryMap.RegisterShadow, -0x2000);
            cpu.FetchCost = 6;
            break;
        case MAP_CPU:
            cpu.PcBankBase = Biased(MemoryMap.RegisterShadow, -0x4000);
            cpu.FetchCost = 6;
            break;
        case MAP_DSP: cpu.PcBankBase = Biased(MemoryMap.RegisterShadow, -0x6000); break;
        case MAP_HIROM_SRAM: cpu.PcBankBase = Biased(MemoryMap.BatteryRam, -0x6000); break;
        case MAP_C4_REGS: cpu.PcBankBase = Biased(MemoryMap.C4Window, -0x6000); break;
        case MAP_BWRAM: cpu.PcBankBase = Biased(MemoryMap.BwRamWindow, -0x6000); break;
        default: cpu.PcBankBase = MemoryMap.BatteryRam; break;
        }
    }
    cpu.FetchCost2 = 2 * cpu.FetchCost;
    cpu.PC = Biased(cpu.PcBankBase, address & 0xFFFF);
}

void KorApplyBusWatch()
{
    MemoryMapRecord& memory = MemoryMap;
    for (int block = 0; block < BLOCK_COUNT; block++) {
        const BlockEntry read = memory.ReadMap[block];
        BlockEntry& write = memory.WriteMap[block];
        if (read < MAP_TYPE_COUNT || (write != read && write != MAP_WATCHED_RAM)) continue;
        write = ReachesWatchedByte(read, block) ? MAP_WATCHED_RAM : read;
    }
}

void KorApplyFastRomCost()
{
    for (int block = 0x800; block < BLOCK_COUNT; block++)
        if (MemoryMap.BlockHoldsRom[block])
            MemoryMap.AccessCost[block] = static_cast<uint8_t>(CPU.FastRomCost);
}
