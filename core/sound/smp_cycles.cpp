// The bus-cycle SPC700's slow cycles (wait states, trace) and its I/O page accesses; see smp_cycles.h.
#include "core/sound/smp_cycles.h"

// Set while RAM or I/O wait states are non-zero or a cycle trace is installed. While it is set,
// every access goes through the noinline Slow* functions below.
bool SmpSlowCycles;

namespace smp {

uint32_t Pc;
int32_t IoInternalLeft;
bool BranchedBack;
uint32_t PendingClocks;

namespace {

bool IsIoOrRom(uint32_t address)
{
    return address - SPC_IO_FIRST < 0x10 || (address >= SPC_BOOT_ROM_FIRST && APU.BootRomMapped);
}

// A slow cycle adds its clocks and commits them at once. SmpBus.Cycle and APU.ApuClock already
// include this cycle when its access runs.
void SlowClock(int32_t clocks)
{
    PendingClocks += uint32_t(clocks);
    CommitClocks();
}

} // namespace

uint8_t ReadIo(uint32_t address)
{
    // Commits the fast path's pending clocks, this access's own clock included, before the
    // register is touched, so a timer sync sees the exact cycle.
    CommitClocks();
    return SpcFlatRam ? SpcRam[address] : KorSmpReadIo(address);
}

void WriteIo(uint32_t address, uint8_t value)
{
    CommitClocks();
    if (SpcFlatRam)
        SpcRam[address] = value;
    else
        KorSmpWriteIo(address, value);
}

[[gnu::noinline]] uint8_t SlowRead(uint32_t address)
{
    SlowClock(1 + (IsIoOrRom(address) ? SmpBus.IoWaits : SmpBus.RamWaits));
    // Only $F0-$FF go to ReadIo. A boot-ROM address takes the I/O wait states above but is read
    // from SpcRam.
    const uint8_t value = address - SPC_IO_FIRST < 0x10 ? ReadIo(address) : SpcRam[address];
    if (SmpTrace) SmpTrace(address, value, 'r');
    return value;
}

[[gnu::noinline]] void SlowWrite(uint32_t address, uint8_t value)
{
    SlowClock(1 + (IsIoOrRom(address) ? SmpBus.IoWaits : SmpBus.RamWaits));
    SmpSideEffects++;
    StoreByte(address, value);
    if (SmpTrace) SmpTrace(address, value, 'w');
}

[[gnu::noinline]] void SlowIdle()
{
    int32_t waits = SmpBus.RamWaits;
    if (IoInternalLeft > 0) {
        IoInternalLeft--;
        waits = SmpBus.IoWaits;
    }
    SlowClock(1 + waits);
    if (SmpTrace) SmpTrace(0, 0, 'i');
}

} // namespace smp
