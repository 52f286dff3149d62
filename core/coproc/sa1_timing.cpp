// The SA-1's clock: it runs at the master clock / 2 (10.74 MHz) and catches up with the main CPU's
// time after each main-CPU instruction and across each main-CPU DMA. Its cycle counter counts
// ticks of a third of a master cycle, so that one SA-1 clock is the shared handlers' internal
// cycle; it runs while the counter is below zero and carries any overshoot to the next turn.
//
// Hardware facts behind the costs (one clock = 2 master cycles):
//  - I-RAM and the register block take one clock, ROM (16 bits wide) one clock per byte, BW-RAM
//    (8 bits wide) two; internal cycles one. A taken branch or a jump costs one more clock.
//  - The ROM bus is shared: while the main CPU (or its DMA) reads ROM, the SA-1 gets the bus every
//    other clock, so its ROM accesses take two clocks.
//  - I-RAM and BW-RAM serve one CPU at a time: while the main CPU uses them the SA-1 gets one access
//    per main-CPU access cycle (6 master cycles for I-RAM, 8 for BW-RAM).
// Simplification: the main CPU's use of a memory is judged per instruction by where its program
// runs (ROM, I-RAM or BW-RAM), and per DMA by its A-bus address.
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_cpu.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/cpu/operands.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

namespace {

using cpu65816::INTERNAL_CYCLES;
constexpr int32_t CLOCK_TICKS = INTERNAL_CYCLES; // one SA-1 clock
static_assert(INTERNAL_CYCLES % 2 == 0, "an SA-1 clock is two master cycles");
constexpr int32_t TICKS_PER_MASTER_CYCLE = INTERNAL_CYCLES / 2;

// Master cycles of one main-CPU access to I-RAM and to BW-RAM: the SA-1 waits that long between
// two of its own accesses to a memory the main CPU holds.
constexpr int32_t MAIN_IRAM_ACCESS_MASTER_CYCLES = 6;
constexpr int32_t MAIN_BWRAM_ACCESS_MASTER_CYCLES = 8;

constexpr int32_t BaseTicks[SA1_BUS_KIND_COUNT] = {
    CLOCK_TICKS,     // other (unmapped)
    CLOCK_TICKS,     // I-RAM
    CLOCK_TICKS,     // ROM
    2 * CLOCK_TICKS, // BW-RAM
    CLOCK_TICKS,     // registers
};

bool Within(const uint8_t* p, const uint8_t* base, uint32_t bytes)
{
    return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(base) < bytes;
}

Sa1BusKind KindOfHostByte(const uint8_t* p)
{
    if (Within(p, MemoryMap.RomImage, ROM_IMAGE_BYTES)) return SA1_BUS_ROM;
    if (Within(p, MemoryMap.RegisterShadow + 0x3000, 0x800)) return SA1_BUS_IRAM;
    if (Within(p, MemoryMap.BatteryRam, BATTERY_RAM_BYTES)) return SA1_BUS_BWRAM;
    return SA1_BUS_OTHER;
}

Sa1BusKind KindOfEntry(BlockEntry entry, uint32_t address)
{
    if (entry >= MAP_TYPE_COUNT) return KindOfHostByte(HostByte(entry, address));
    switch (entry) {
    case MAP_PPU: return SA1_BUS_REGISTERS;
    case MAP_LOROM_SRAM:
    case MAP_BWRAM:
    case MAP_BWRAM_BITMAP_BANKS:
    case MAP_BWRAM_BITMAP_WINDOW:
    case MAP_SA1RAM: return SA1_BUS_BWRAM;
    default: return SA1_BUS_OTHER;
    }
}

// The main CPU's time in master cycles since power-on.
int64_t MainNow()
{
    return static_cast<int64_t>(CpuDispatch.LinesRun) * EmuSettings.CyclesPerLine + CPU.CycleCount;
}

// The memory the main CPU's program runs in (none while it waits for an interrupt).
Sa1BusKind MainProgramKind()
{
    if (CPU.WaiActive) return SA1_BUS_OTHER;
    const Sa1BusKind kind = KindOfHostByte(CPU.PC);
    return kind == SA1_BUS_OTHER || kind == SA1_BUS_REGISTERS ? SA1_BUS_OTHER : kind;
}

void SetContention(Sa1BusKind busy)
{
    if (busy == SA1.ContendedKind) return;
    for (int kind = 0; kind < SA1_BUS_KIND_COUNT; kind++)
        SA1.KindTicks[kind] = BaseTicks[kind];
    switch (busy) {
    case SA1_BUS_ROM: SA1.KindTicks[SA1_BUS_ROM] = 2 * CLOCK_TICKS; break;
    case SA1_BUS_IRAM:
        SA1.KindTicks[SA1_BUS_IRAM] = MAIN_IRAM_ACCESS_MASTER_CYCLES * TICKS_PER_MASTER_CYCLE;
        break;
    case SA1_BUS_BWRAM:
        SA1.KindTicks[SA1_BUS_BWRAM] = MAIN_BWRAM_ACCESS_MASTER_CYCLES * TICKS_PER_MASTER_CYCLE;
        break;
    default: break;
    }
    SA1.ContendedKind = busy;
    SA1.Cpu.FetchCost = SA1.KindTicks[SA1.FetchKind];
    SA1.Cpu.FetchCost2 = 2 * SA1.Cpu.FetchCost;
}

// Runs the SA-1 up to the main CPU's present time, at most `maxMasterCycles` of it, with the main
// CPU holding the memory `busy` meanwhile.
void CatchUp(Sa1BusKind busy, int64_t maxMasterCycles)
{
    const int64_t now = MainNow();
    int64_t elapsed = now - SA1.MainCycleMark;
    SA1.MainCycleMark = now;
    if (elapsed <= 0 || !SA1.Dispatch.OpcodeTable) return; // the latter: never released from reset
    if (elapsed > maxMasterCycles) elapsed = maxMasterCycles;
    SetContention(busy);
    Sa1CpuState& cpu = SA1.Cpu;
    cpu.CycleCount -= static_cast<int32_t>(elapsed * TICKS_PER_MASTER_CYCLE);
    while (cpu.CycleCount < 0 && SA1.Executing) {
        KorSA1TakeInterrupts();
        if (SA1.Sa1Waiting) break; // WAI would only repeat itself
        KorSA1RunInstruction();
    }
    // Time the SA-1 spent waiting or stopped is not owed to it.
    if (cpu.CycleCount < 0 && (SA1.Sa1Waiting || !SA1.Executing)) cpu.CycleCount = 0;
}

} // namespace

void KorSA1BuildBusKinds()
{
    for (int block = 0; block < BLOCK_COUNT; block++)
        SA1.BlockKind[block] =
            static_cast<uint8_t>(KindOfEntry(SA1.ReadMap[block], static_cast<uint32_t>(block) << 12));
    SA1.ContendedKind = SA1_BUS_KIND_COUNT; // none applied yet
    SetContention(SA1_BUS_OTHER);
}

void KorSA1SetRunning(bool running)
{
    if (running && !SA1.Executing) {
        SA1.MainCycleMark = MainNow();
        SA1.Cpu.CycleCount = 0;
    }
    SA1.Executing = running;
}

void KorSA1NoteFetchBlock(uint32_t address)
{
    SA1.FetchKind = SA1.BlockKind[BlockOf(address)];
    SA1.Cpu.FetchCost = SA1.KindTicks[SA1.FetchKind];
    SA1.Cpu.FetchCost2 = 2 * SA1.Cpu.FetchCost;
}

void KorSA1MainLoop()
{
    // A few lines at most: longer gaps come from a stopped SA-1 or a damaged saved position.
    CatchUp(MainProgramKind(), 4 * static_cast<int64_t>(EmuSettings.CyclesPerLine));
}

void KorSA1BeforeMainDma()
{
    if (SA1.Executing) KorSA1MainLoop();
}

void KorSA1AfterMainDma(uint32_t aBusAddress)
{
    if (!SA1.Executing) return;
    const Sa1BusKind kind = KindOfEntry(MemoryMap.ReadMap[BlockOf(aBusAddress)], aBusAddress);
    // A whole 64 KB transfer takes about two frames.
    CatchUp(kind == SA1_BUS_REGISTERS ? SA1_BUS_OTHER : kind,
            4 * 263 * static_cast<int64_t>(EmuSettings.CyclesPerLine));
}
