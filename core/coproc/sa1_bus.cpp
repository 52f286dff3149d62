// The SA-1's bus: its own read and write maps, the BW-RAM window at $6000-$7FFF, the bitmap view of
// BW-RAM (banks $60-$6F, and the window when $2225 bit 7 is set) and the register block. Words are
// two byte accesses, low byte first, each charged by the kind of memory it reaches (sa1_timing.cpp).
//
// The bitmap view packs 4 (2 bpp) or 2 (4 bpp) pixels per BW-RAM byte, the lowest pixel in the
// lowest bits. Every BW-RAM index is masked to the 128 KB buffer. Writes to RAM that the write
// protection may refuse (MAP_SA1RAM blocks, the window, the bitmap view) are checked byte by byte.
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"

namespace {

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * KB;
constexpr uint32_t BLOCK_BYTES = 0x1000;

uint8_t* Biased(uint8_t* base, intptr_t bias)
{
    return reinterpret_cast<uint8_t*>(reinterpret_cast<intptr_t>(base) + bias);
}

// Offset of the SA-1's BW-RAM window in the battery RAM.
uint32_t WindowOffset() { return static_cast<uint32_t>(SA1.Sa1BwRamWindow - MemoryMap.BatteryRam); }

// The BW-RAM byte and bit position of a bitmap pixel index.
struct PixelPlace {
    uint8_t* Byte;
    uint32_t Shift;
    uint8_t Mask;
};

// Banks $60-$6F: pixel A of the first 64 KB; the window: pixels from the window's start.
PixelPlace BitmapPlace(BlockEntry type, uint32_t address)
{
    const bool twoBits = SA1.Sa1BitmapDepth == 2;
    const uint32_t pixel = type == MAP_BWRAM_BITMAP_BANKS ? address : ((address & 0xFFFF) - 0x6000) & 0x1FFF;
    uint32_t index = twoBits ? pixel >> 2 : pixel >> 1;
    if (type == MAP_BWRAM_BITMAP_BANKS)
        index &= 0xFFFF;
    else
        index = (WindowOffset() + index) & (BATTERY_RAM_BYTES - 1);
    const uint32_t shift = twoBits ? (pixel & 3) * 2 : (pixel & 1) * 4;
    return {MemoryMap.BatteryRam + index, shift, static_cast<uint8_t>(twoBits ? 3 : 0xF)};
}

uint8_t* BwRamWindowByte(uint32_t address)
{
    return MemoryMap.BatteryRam +
           ((WindowOffset() + (((address & 0x7FFF) - 0x6000) & 0x1FFF)) & (BATTERY_RAM_BYTES - 1));
}

// The BW-RAM space offset of a window address in the normal (not bitmap) view.
uint32_t WindowSpaceOffset(uint32_t address)
{
    return ((MemoryMap.RegisterShadow[0x2225] & 0x1F) * 0x2000 + (address & 0x1FFF)) &
           (BWRAM_SPACE_BYTES - 1);
}

} // namespace

uint8_t KorSA1ReadByte(uint32_t address)
{
    const int block = BlockOf(address);
    SA1.Cpu.CycleCount += SA1.KindTicks[SA1.BlockKind[block]];
    const BlockEntry entry = SA1.ReadMap[block];
    if (entry >= MAP_TYPE_COUNT) return *HostByte(entry, address);
    switch (entry) {
    case MAP_PPU: return KorSA1ReadRegister(address & 0xFFFF);
    case MAP_LOROM_SRAM:
    case MAP_SA1RAM: return MemoryMap.BatteryRam[address & 0xFFFF];
    case MAP_BWRAM: return *BwRamWindowByte(address);
    case MAP_BWRAM_BITMAP_BANKS:
    case MAP_BWRAM_BITMAP_WINDOW: {
        const PixelPlace place = BitmapPlace(entry, address);
        return (*place.Byte >> place.Shift) & place.Mask;
    }
    default: return 0;
    }
}

uint16_t KorSA1ReadWord(uint32_t address)
{
    const uint8_t low = KorSA1ReadByte(address);
    return static_cast<uint16_t>(low | (KorSA1ReadByte(address + 1) << 8));
}

void KorSA1WriteByte(uint8_t value, uint32_t address)
{
    const int block = BlockOf(address);
    SA1.Cpu.CycleCount += SA1.KindTicks[SA1.BlockKind[block]];
    const BlockEntry entry = SA1.WriteMap[block];
    if (entry >= MAP_TYPE_COUNT) {
        *HostByte(entry, address) = value;
        return;
    }
    switch (entry) {
    case MAP_PPU: KorSA1WriteRegisterFrom(false, value, address & 0xFFFF); return;
    case MAP_LOROM_SRAM: MemoryMap.BatteryRam[address & 0xFFFF] = value; return;
    case MAP_SA1RAM: {
        uint8_t* p = KorSA1GuardedByte(SA1.ReadMap, address);
        if (KorSA1MayWrite(false, p, address)) *p = value;
        return;
    }
    case MAP_BWRAM:
        if (KorSA1MayWriteBwRam(WindowSpaceOffset(address))) *BwRamWindowByte(address) = value;
        return;
    case MAP_BWRAM_BITMAP_BANKS:
    case MAP_BWRAM_BITMAP_WINDOW: {
        const PixelPlace place = BitmapPlace(entry, address);
        if (KorSA1MayWriteBwRam(static_cast<uint32_t>(place.Byte - MemoryMap.BatteryRam)))
            *place.Byte = static_cast<uint8_t>((*place.Byte & ~(place.Mask << place.Shift)) |
                                               ((value & place.Mask) << place.Shift));
        return;
    }
    default: return;
    }
}

void KorSA1WriteWord(uint16_t value, uint32_t address)
{
    KorSA1WriteByte(static_cast<uint8_t>(value), address);
    KorSA1WriteByte(static_cast<uint8_t>(value >> 8), address + 1);
}

void KorSA1SetPCBase(uint32_t address)
{
    Sa1CpuState& cpu = SA1.Cpu;
    const BlockEntry entry = SA1.ReadMap[BlockOf(address)];
    uint8_t* base;
    uintptr_t bufferLow = 0, bufferHigh = ~uintptr_t{0};
    const uintptr_t shadowLow = reinterpret_cast<uintptr_t>(MemoryMap.RegisterShadow);
    const uintptr_t batteryLow = reinterpret_cast<uintptr_t>(MemoryMap.BatteryRam);
    if (entry >= MAP_TYPE_COUNT) {
        base = reinterpret_cast<uint8_t*>(entry);
    } else {
        switch (entry) {
        case MAP_PPU: base = Biased(MemoryMap.RegisterShadow, -0x2000); break;
        case MAP_CPU: base = Biased(MemoryMap.RegisterShadow, -0x4000); break;
        case MAP_DSP: base = Biased(MemoryMap.RegisterShadow, -0x6000); break;
        case MAP_LOROM_SRAM:
        case MAP_SA1RAM: base = MemoryMap.BatteryRam; break;
        case MAP_HIROM_SRAM: base = Biased(MemoryMap.BatteryRam, -0x6000); break;
        case MAP_BWRAM: base = Biased(SA1.Sa1BwRamWindow, -0x6000); break;
        default: base = MemoryMap.BatteryRam; break; // execution there reads meaningless bytes
        }
        if (entry <= MAP_DSP) {
            bufferLow = shadowLow;
            bufferHigh = shadowLow + REGISTER_SHADOW_BYTES;
        } else {
            bufferLow = batteryLow;
            bufferHigh = batteryLow + BATTERY_RAM_BYTES;
        }
    }
    const uint32_t offset = address & 0xFFFF;
    cpu.PcBankBase = base;
    cpu.PC = base + offset;
    uintptr_t low = reinterpret_cast<uintptr_t>(base) + (offset & ~(BLOCK_BYTES - 1));
    uintptr_t high = low + BLOCK_BYTES;
    if (low < bufferLow) low = bufferLow;
    if (high > bufferHigh) high = bufferHigh;
    const uintptr_t pc = reinterpret_cast<uintptr_t>(cpu.PC);
    if (pc < low || pc >= high) {
        // A base that does not cover the address with host memory: run in battery RAM instead.
        cpu.PcBankBase = MemoryMap.BatteryRam;
        cpu.PC = MemoryMap.BatteryRam + offset;
        low = batteryLow + (offset & ~(BLOCK_BYTES - 1));
        high = low + BLOCK_BYTES;
    }
    SA1.FetchLow = low;
    SA1.FetchBytes = high - low;
    KorSA1NoteFetchBlock(address);
}

void KorSA1MapRom(int unit, uint8_t megabyte)
{
    // The image buffer holds 6 MB: units past it wrap instead of reaching beyond the buffer.
    const uint32_t unitOffset = ((megabyte & 7) * MB) % (6 * MB);
    uint8_t* const unitBase = MemoryMap.RomImage + unitOffset;
    for (int i = 0; i < 16; i++) {
        const int bank = 0xC0 + 16 * unit + i;
        const BlockEntry entry = EntryFor(unitBase + i * 64 * KB);
        for (int b = 0; b < 16; b++)
            SA1.ReadMap[bank * 16 + b] = MemoryMap.ReadMap[bank * 16 + b] = entry;
    }
    static constexpr int LoRomFirstBank[4] = {0x00, 0x20, 0x80, 0xA0};
    for (int i = 0; i < 32; i++) {
        const int bank = LoRomFirstBank[unit & 3] + i;
        const BlockEntry entry = EntryFor(unitBase + i * 32 * KB) - 0x8000;
        for (int b = 8; b < 16; b++)
            SA1.ReadMap[bank * 16 + b] = MemoryMap.ReadMap[bank * 16 + b] = entry;
    }
    if (unit == 0) KorSA1ApplyVectorSwitches(); // bank $00 changed
    KorForgetFetchWindow();
    SA1.FetchBytes = 0;
}

void KorSA1MapBwRam(uint8_t value)
{
    const bool bitmap = value & 0x80;
    const BlockEntry type = bitmap ? MAP_BWRAM_BITMAP_WINDOW : MAP_BWRAM;
    // 127 steps of 2 KB reach past the 128 KB of BW-RAM: the window wraps.
    SA1.Sa1BwRamWindow =
        MemoryMap.BatteryRam +
        ((bitmap ? (value & 0x7F) * 2 * KB : (value & 0x1F) * 8 * KB) & (BATTERY_RAM_BYTES - 1));
    for (int bank = 0; bank < 0x100; bank++) {
        if ((bank & 0x40) != 0) continue; // banks $00-$3F and $80-$BF
        for (int b = 6; b < 8; b++)
            SA1.ReadMap[bank * 16 + b] = SA1.WriteMap[bank * 16 + b] = type;
    }
    SA1.FetchBytes = 0;
}
