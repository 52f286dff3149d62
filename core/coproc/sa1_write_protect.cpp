// The SA-1's write protection. $2229 (main CPU) and $222A (SA-1) bit n let that CPU write I-RAM page
// n ($3000 + n x $100). BW-RAM has one protected area, from the start of its address space
// ($40:0000), 256 << ($2228 bits 0-3) bytes long; values above $0A protect the whole 256 KB space
// ($40:0000-$43:FFFF) and bits 4-7 are ignored. The area refuses writes of both CPUs only while
// neither $2226 (main CPU) nor $2227 (SA-1) bit 7 enables writing: one enable opens it for both. The
// area is decided by the address within that 256 KB space, so an address mirror of a protected byte
// beyond the area (a smaller chip repeats in it) is writable. A refused write is dropped; reads are
// never affected.
//
// The check costs nothing where nothing is protected: only the write-map blocks that hold a
// protected byte leave the host-pointer path (they become MAP_SA1RAM, the read map keeping the
// pointer); BW-RAM window and bitmap writes are typed anyway and check each byte.
// Simplifications: DMA of either CPU and the SA-1's character conversion write unchecked.
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/memory/bus_watch.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

namespace {

constexpr uint32_t IRAM_OFFSET = 0x3000; // in the register shadow
constexpr uint32_t IRAM_BYTES = 0x800;
constexpr uint32_t IRAM_PAGE_BYTES = 0x100;
constexpr uint32_t BLOCK_BYTES = 0x1000;
constexpr uint32_t LARGEST_AREA_CODE = 0x0A; // 256 KB

uint8_t Reg(uint16_t address) { return MemoryMap.RegisterShadow[address]; }

uint32_t ProtectedBwRamBytes()
{
    const uint32_t code = Reg(0x2228) & 0x0F;
    return 256u << (code < LARGEST_AREA_CODE ? code : LARGEST_AREA_CODE);
}
bool BwRamAreaOpen() { return (Reg(0x2226) | Reg(0x2227)) & 0x80; }
uint8_t IRamPagesEnabled(bool mainCpu) { return Reg(mainCpu ? 0x2229 : 0x222A); }

// Offset of p in a buffer of `bytes` bytes at `base`, or -1 when p lies outside it.
int64_t OffsetIn(const uint8_t* base, uint32_t bytes, const uint8_t* p)
{
    const uintptr_t low = reinterpret_cast<uintptr_t>(base);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return at >= low && at - low < bytes ? static_cast<int64_t>(at - low) : -1;
}

bool IRamWritable(bool mainCpu, const uint8_t* p)
{
    const int64_t iram = OffsetIn(MemoryMap.RegisterShadow + IRAM_OFFSET, IRAM_BYTES, p);
    return iram < 0 || (IRamPagesEnabled(mainCpu) & (1 << (iram / IRAM_PAGE_BYTES)));
}

// Whether any byte of the block at `address`, whose host memory starts at `first`, is protected
// from this CPU.
bool BlockGuarded(bool mainCpu, const uint8_t* first, uint32_t address)
{
    if (OffsetIn(MemoryMap.BatteryRam, BATTERY_RAM_BYTES, first) >= 0)
        return !BwRamAreaOpen() && KorSA1BwRamAddressOffset(address) < ProtectedBwRamBytes();
    const uintptr_t low = reinterpret_cast<uintptr_t>(first);
    const uintptr_t iramLow = reinterpret_cast<uintptr_t>(MemoryMap.RegisterShadow) + IRAM_OFFSET;
    for (uint32_t page = 0; page < IRAM_BYTES / IRAM_PAGE_BYTES; page++) {
        const uintptr_t pageLow = iramLow + page * IRAM_PAGE_BYTES;
        const bool overlaps = low < pageLow + IRAM_PAGE_BYTES && low + BLOCK_BYTES > pageLow;
        if (overlaps && !(IRamPagesEnabled(mainCpu) & (1 << page))) return true;
    }
    return false;
}

void ApplyTo(bool mainCpu, const BlockEntry* readMap, BlockEntry* writeMap)
{
    for (int block = 0; block < BLOCK_COUNT; block++) {
        const BlockEntry read = readMap[block];
        const BlockEntry write = writeMap[block];
        // Only RAM blocks the write map reaches through the read map's pointer (not ROM, not devices).
        if (read < MAP_TYPE_COUNT || (write != MAP_SA1RAM && write != MAP_WATCHED_RAM && write != read))
            continue;
        const uint32_t address = static_cast<uint32_t>(block) << 12;
        writeMap[block] = BlockGuarded(mainCpu, HostByte(read, address), address) ? MAP_SA1RAM : read;
    }
}

uint8_t* BatteryRamByte(uint32_t address) { return MemoryMap.BatteryRam + (address & 0xFFFF); }

} // namespace

uint32_t KorSA1BwRamAddressOffset(uint32_t address) { return address & (BWRAM_SPACE_BYTES - 1); }

uint32_t KorSA1MainWindowOffset(uint32_t address)
{
    return ((Reg(0x2224) & 0x1F) * 0x2000 + (address & 0x1FFF)) & (BWRAM_SPACE_BYTES - 1);
}

bool KorSA1MayWriteBwRam(uint32_t spaceOffset)
{
    return BwRamAreaOpen() || spaceOffset >= ProtectedBwRamBytes();
}

bool KorSA1MayWrite(bool mainCpu, const uint8_t* p, uint32_t address)
{
    if (OffsetIn(MemoryMap.BatteryRam, BATTERY_RAM_BYTES, p) >= 0)
        return KorSA1MayWriteBwRam(KorSA1BwRamAddressOffset(address));
    return IRamWritable(mainCpu, p);
}

uint8_t* KorSA1GuardedByte(const BlockEntry* readMap, uint32_t address)
{
    const BlockEntry read = readMap[BlockOf(address)];
    return read >= MAP_TYPE_COUNT ? HostByte(read, address) : BatteryRamByte(address);
}

void KorSA1ApplyWriteProtection()
{
    if (!EmuSettings.Sa1) return;
    ApplyTo(true, MemoryMap.ReadMap, MemoryMap.WriteMap);
    ApplyTo(false, SA1.ReadMap, SA1.WriteMap);
    KorApplyBusWatch(); // unguarded blocks holding a watched byte
}

bool KorSA1MainCpuWrite(uintptr_t type, uint8_t value, uint32_t address)
{
    uint8_t* p;
    if (type == MAP_BWRAM) {
        const uint32_t spaceOffset = KorSA1MainWindowOffset(address);
        if (!KorSA1MayWriteBwRam(spaceOffset)) return false;
        p = MemoryMap.BatteryRam + (spaceOffset & (BATTERY_RAM_BYTES - 1));
    } else {
        p = KorSA1GuardedByte(MemoryMap.ReadMap, address);
        KorSA1ResumeUnlessWaiting(); // a main-CPU write to SA-1 memory
        if (!KorSA1MayWrite(true, p, address)) return false;
    }
    if (KorIsWatchedByte(p)) KorSA1Wake();
    *p = value;
    return OffsetIn(MemoryMap.BatteryRam, BATTERY_RAM_BYTES, p) >= 0;
}
