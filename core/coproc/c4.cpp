// The Cx4's window and its run control.
//
// Hardware (I/O map): $6000-$6BFF 3 KB data RAM; $7F40-$7F47 DMA from cartridge ROM into that RAM;
// $7F48 program cache load; $7F49-$7F4B program base, $7F4D-$7F4E page, $7F4F start word (a write
// starts the program at base + (page x 256 + word) x 2); $7F50-$7F52 configuration; $7F5E status
// (bit 6 busy while a program, DMA or cache load runs); $7F6A/$7F6E the NMI and IRQ vectors;
// $7F80-$7FAF the processor's registers R0-R15, three bytes each, little-endian.
//
// Left open by the documentation, and chosen here:
// - The unused ranges ($6C00-$7F3F, $7F53-$7F5D, $7F5F-$7F69, $7F6C-$7F6D, $7F70-$7F7F,
//   $7FB0-$7FFF) read $00 and ignore writes; the status byte reads only its busy bit and ignores
//   writes. The other registers read back what was written.
// - Timing is unknown: a program runs one instruction per master cycle, caught up whenever the CPU
//   touches the window and at each line end. DMA and the cache load finish at once (the busy bit they
//   set is never seen), so the cache itself is not modelled: the processor fetches from ROM.
// - A start at a documented function's entry point with a high-level routine (c4_functions.cpp)
//   runs that routine instead of the processor; its busy time is then waited out.
// - The cartridge ROM at $8000-$FFFF is said to be disabled while the chip is busy, with the vectors
//   taken from $7F6A/$7F6E; the CPU keeps seeing the ROM here (the vectors must match it anyway).
#include "core/coproc/c4.h"

#include <cstring>

#include "core/coproc/c4_functions.h"
#include "core/coproc/c4_state.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"

C4State C4;

namespace {

bool HighLevelOn = true;

uint8_t* Window() { return MemoryMap.RegisterShadow; }

uint32_t WindowLong(uint16_t address)
{
    const uint8_t* w = Window();
    return w[address] | w[address + 1] << 8 | w[address + 2] << 16;
}

uint32_t WindowWord(uint16_t address) { return Window()[address] | Window()[address + 1] << 8; }

enum class Region { Memory, Status, Unused };

Region RegionOf(uint16_t address)
{
    if (address < C4_RAM_START + C4_RAM_BYTES) return Region::Memory;
    if (address >= 0x7F40 && address <= 0x7F52) return Region::Memory;
    if (address == C4_STATUS) return Region::Status;
    if (address >= 0x7F6A && address <= 0x7F6B) return Region::Memory; // NMI vector
    if (address >= 0x7F6E && address <= 0x7F6F) return Region::Memory; // IRQ vector
    if (address >= C4_REGISTERS && address < C4_REGISTERS + 48) return Region::Memory;
    return Region::Unused;
}

void SetBusy(bool busy) { Window()[C4_STATUS] = busy ? C4_STATUS_BUSY : 0; }

// Copies the given number of bytes from cartridge ROM into the data RAM; bytes aimed past the RAM's
// end are dropped and a length of 0 moves nothing (the documentation says neither whether the
// destination wraps nor what 0 means).
void RunDma()
{
    const uint32_t source = KorC4RomOffset(WindowLong(C4_DMA_SOURCE));
    const uint32_t length = WindowWord(C4_DMA_LENGTH);
    const uint32_t destination = (WindowWord(C4_DMA_DEST) - C4_RAM_START) & 0xFFFF;
    const int32_t romSize = MemoryMap.RomSize;
    if (!MemoryMap.RomImage || romSize <= 0) return;
    for (uint32_t i = 0; i < length; i++) {
        const uint32_t to = destination + i;
        if (to >= C4_RAM_BYTES) break;
        Window()[C4_RAM_START + to] = MemoryMap.RomImage[(source + i) % static_cast<uint32_t>(romSize)];
    }
}

void StartProgram(uint8_t word)
{
    C4.Page = WindowWord(C4_PAGE);
    C4.Pc = word;
    C4.Running = 1;
    C4.SyncedCycle = CPU.CycleCount;
    C4.HighLevelCyclesLeft = 0;
    SetBusy(true);
    const C4Function* function =
        HighLevelOn ? KorC4HighLevelFunction(WindowLong(C4_PROGRAM_BASE), C4.Page, word) : nullptr;
    if (function) {
        function->Run(word);
        C4.HighLevelCyclesLeft = function->BusyCycles > 0 ? function->BusyCycles : 1;
    }
}

} // namespace

void KorC4CatchUp(int32_t cycle)
{
    if (C4.Running && cycle > C4.SyncedCycle) KorC4Execute(cycle - C4.SyncedCycle);
    C4.SyncedCycle = cycle;
    if (!C4.Running) SetBusy(false);
}

void KorC4LineEnd(int32_t lineCycles)
{
    KorC4CatchUp(CPU.CycleCount);
    C4.SyncedCycle -= lineCycles;
}

uint8_t KorC4Read(uint16_t address)
{
    address = 0x6000 | (address & 0x1FFF);
    if (C4.Running) KorC4CatchUp(CPU.CycleCount);
    switch (RegionOf(address)) {
    case Region::Memory: return Window()[address];
    case Region::Status: return Window()[address] & C4_STATUS_BUSY;
    case Region::Unused: break;
    }
    return 0;
}

void KorC4Write(uint8_t value, uint16_t address)
{
    address = 0x6000 | (address & 0x1FFF);
    if (C4.Running) KorC4CatchUp(CPU.CycleCount);
    if (RegionOf(address) != Region::Memory) return;
    Window()[address] = value;
    switch (address) {
    case C4_DMA_START: RunDma(); break;
    case C4_COMMAND: StartProgram(value); break;
    default: break;
    }
}

void KorC4SetHighLevel(bool on) { HighLevelOn = on; }

void KorC4Reset()
{
    std::memset(&C4, 0, sizeof C4);
    SetBusy(false);
}

void KorC4AfterLoad()
{
    C4.A &= 0xFFFFFF;
    C4.MultHigh &= 0xFFFFFF;
    C4.MultLow &= 0xFFFFFF;
    C4.ExtData &= 0xFFFFFF;
    C4.RomData &= 0xFFFFFF;
    C4.RamData &= 0xFFFFFF;
    C4.ExtPtr &= 0xFFFFFF;
    C4.RamPtr &= 0xFFFFFF;
    C4.ProgramPage &= 0xFFFF;
    C4.Page &= 0xFFFF;
    C4.Pc &= 0xFF;
    if (C4.StackDepth > C4_STACK_LEVELS) C4.StackDepth = C4_STACK_LEVELS;
    C4.Negative = C4.Negative != 0;
    C4.Zero = C4.Zero != 0;
    C4.Carry = C4.Carry != 0;
    C4.Running = C4.Running != 0;
    if (!C4.Running || C4.HighLevelCyclesLeft < 0) C4.HighLevelCyclesLeft = 0;
    if (C4.HighLevelCyclesLeft > C4_HIGH_LEVEL_CYCLES_MAX) C4.HighLevelCyclesLeft = C4_HIGH_LEVEL_CYCLES_MAX;
    // Cycle counts stay within a few lines of the CPU's.
    const int32_t lag = CPU.CycleCount - C4.SyncedCycle;
    if (lag < 0 || lag > 0x100000) C4.SyncedCycle = CPU.CycleCount;
    SetBusy(C4.Running);
}
