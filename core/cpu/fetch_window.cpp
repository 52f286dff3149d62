// The fetch pointer's window. A block entry that is a host pointer covers its own block with host
// memory (the layouts guarantee it, and every buffer has a few spare bytes behind it for operand
// bytes read past a window's end), so the window is the run of blocks of the program bank sharing
// the pointer's entry and access cost. Map types use a bank base of their own whose host span is
// checked against the buffer it lies in. A window that reaches the end of the bank stops 3 bytes
// short of it: an instruction starting there has operand bytes that wrap to $0000, which the
// instruction is given from a small copy of the bytes it reads.
#include "core/cpu/cpu.h"

#include "core/memory/memory_map.h"

FetchWindowRecord CpuFetchWindow;

namespace {

constexpr uint32_t BLOCK_BYTES = 0x1000;
// The longest operand: three bytes.
constexpr uint32_t OPERAND_BYTES_MAX = 3;

// The bytes of an instruction that starts in the last three bytes of a bank, as the chip fetches
// them (wrapping to $0000 of the same bank).
uint8_t BankEndBytes[1 + OPERAND_BYTES_MAX];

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
    if ((last & 0xF) == 0xF && high == base + 0x10000) high -= OPERAND_BYTES_MAX;
    CpuFetchWindow.Low = low;
    CpuFetchWindow.Bytes = high - low;
}

namespace {

// The byte at a 24-bit address as an opcode fetch sees it, without charging for it.
uint8_t PeekCodeByte(uint32_t address, const CpuState& cpu)
{
    const BlockEntry entry = MemoryMap.ReadMap[BlockOf(address)];
    if (entry >= MAP_TYPE_COUNT) return *HostByte(entry, address);
    return cpu.PcBankBase[address & 0xFFFF];
}

// Runs the next instruction from a copy of its bytes; the bank base is moved along so that the
// 16-bit PC, jumps and branches keep their meaning, and the empty window sends the instruction
// after it back through the memory map.
void FetchFromBankEndCopy(CpuState& cpu, uint32_t bank, uint32_t offset)
{
    for (uint32_t i = 0; i < sizeof BankEndBytes; i++)
        BankEndBytes[i] = PeekCodeByte(bank | ((offset + i) & 0xFFFF), cpu);
    cpu.PC = BankEndBytes;
    cpu.PcBankBase = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(BankEndBytes) - offset);
    CpuFetchWindow.Bytes = 0;
}

} // namespace

bool KorInBankEndCopy(const uint8_t* p)
{
    return p >= BankEndBytes && p < BankEndBytes + sizeof BankEndBytes;
}

void KorRepairFetchPointer(CpuState& cpu, const CpuDispatchRecord& dispatch)
{
    // The 16-bit offset wraps a run past $FFFF (or a branch below $0000) back into the bank.
    const uint32_t offset = KorPcOffset(cpu);
    KorSetFetchPointer(dispatch.BankPB | offset, cpu);
    if (offset > 0xFFFF - OPERAND_BYTES_MAX && !KorPcInFetchWindow(cpu))
        FetchFromBankEndCopy(cpu, dispatch.BankPB, offset);
}
