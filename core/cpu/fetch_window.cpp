// The fetch pointer's window. A block entry that is a host pointer covers its own block with host
// memory (the layouts guarantee it, and every buffer has a few spare bytes behind it for operand
// bytes read past a window's end), so the window is the run of blocks of the program bank sharing
// the pointer's entry and access cost. Map types use a bank base of their own whose host span is
// checked against the buffer it lies in.
#include "core/cpu/cpu.h"

#include "core/memory/memory_map.h"

FetchWindowRecord CpuFetchWindow;

namespace {

constexpr uint32_t BLOCK_BYTES = 0x1000;

// The host buffer a map type's bank base points into.
void BufferOfMapType(BlockEntry type, uintptr_t& low, uintptr_t& high)
{
    switch (type) {
    case MAP_PPU:
    case MAP_CPU:
    case MAP_DSP:
    case MAP_C4_REGS:
        // The register shadow and the ROM image are one allocation.
        low = reinterpret_cast<uintptr_t>(MemoryMap.RegisterShadow);
        high = reinterpret_cast<uintptr_t>(MemoryMap.RomImage) + ROM_IMAGE_BYTES;
        break;
    default:
        low = reinterpret_cast<uintptr_t>(MemoryMap.BatteryRam);
        high = low + BATTERY_RAM_BYTES;
        break;
    }
}

bool SameRun(int block, BlockEntry entry, uint8_t cost)
{
    return MemoryMap.ReadMap[block] == entry &&
           (entry < MAP_TYPE_COUNT || MemoryMap.AccessCost[block] == cost);
}

} // namespace

void KorSetFetchPointer(uint32_t address, CpuState& cpu)
{
    KorSetProgramCounter(address, cpu);
    const int block = BlockOf(address);
    const BlockEntry entry = MemoryMap.ReadMap[block];
    const uint8_t cost = MemoryMap.AccessCost[block];
    int first = block;
    int last = block;
    while ((first & 0xF) != 0 && SameRun(first - 1, entry, cost))
        first--;
    while ((last & 0xF) != 0xF && SameRun(last + 1, entry, cost))
        last++;

    const uintptr_t base = reinterpret_cast<uintptr_t>(cpu.PcBankBase);
    uintptr_t low = base + (first & 0xF) * BLOCK_BYTES;
    uintptr_t high = base + ((last & 0xF) + 1) * BLOCK_BYTES;
    if (entry < MAP_TYPE_COUNT) {
        uintptr_t bufferLow, bufferHigh;
        BufferOfMapType(entry, bufferLow, bufferHigh);
        if (low < bufferLow) low = bufferLow;
        if (high > bufferHigh) high = bufferHigh;
        const uintptr_t pc = reinterpret_cast<uintptr_t>(cpu.PC);
        if (bufferLow == 0 || pc < low || pc >= high) {
            // For example the DSP-1 banks $E0-$EF below $6000: the base would lie before the buffer.
            const uint32_t offset = address & 0xFFFF;
            cpu.PcBankBase = MemoryMap.BatteryRam;
            cpu.PC = MemoryMap.BatteryRam + offset;
            low = reinterpret_cast<uintptr_t>(MemoryMap.BatteryRam) + (offset & ~(BLOCK_BYTES - 1));
            high = low + BLOCK_BYTES;
        }
    }
    CpuFetchWindow.Low = low;
    CpuFetchWindow.Bytes = high - low;
}

void KorRepairFetchPointer(CpuState& cpu, const CpuDispatchRecord& dispatch)
{
    // The 16-bit offset wraps a run past $FFFF (or a branch below $0000) back into the bank.
    KorSetFetchPointer(dispatch.BankPB | KorPcOffset(cpu), cpu);
}
