// General-purpose DMA. Eight channels move bytes between the A bus (the CPU's address space) and
// the B bus ($2100-$21FF) in one of eight register patterns. The CPU stops for the whole transfer:
// it starts on the next multiple of 8 master cycles since power-on plus 8 cycles, each channel
// costs 8 more and each byte 8. The bytes move in runs that end where the next scan-line event is
// due, and the event runs there, inside the transfer: HDMA, the line end with V-blank and NMI, the
// H/V timer. An HDMA set-up or line on a channel that is also named for the transfer stops that
// channel's transfer, leaving its count and address where they got to. Bytes reach the picture
// registers through the same write routine's rules as CPU writes, so every side effect of a
// register write happens.
// After the last byte the CPU resumes on its own clock, once the stop (from the end of the $420B
// write) has lasted a whole number of that write's 6-cycle CPU cycles.
// Simplifications: the source address wraps inside its 64 KB bank; each 4 KB block of the bank is
// read through its own host pointer; B-bus addresses wrap inside $2100-$21FF.
#include "core/io/dma.h"

#include <algorithm>
#include <cstring>

#include "core/coproc/sa1.h"
#include "core/coproc/sdd1.h"
#include "core/coproc/spc7110.h"
#include "core/emulation.h"
#include "core/io/dma_source.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"
#include "core/picture/renderer.h"
#include "core/settings.h"
#include "core/sound/apu.h"

DmaChannel DmaChannels[DMA_CHANNEL_COUNT];
uint8_t HdmaActiveMask;
uint8_t DmaWaitingMask;

// Register offsets for successive bytes, four slots repeating, and bytes per HDMA line.
const DmaPattern DmaPatterns[8] = {
    {{0, 0, 0, 0}, 1}, // 0: +0
    {{0, 1, 0, 1}, 2}, // 1: +0 +1
    {{0, 0, 0, 0}, 2}, // 2: +0 +0
    {{0, 0, 1, 1}, 4}, // 3: +0 +0 +1 +1
    {{0, 1, 2, 3}, 4}, // 4: +0 +1 +2 +3
    {{0, 1, 0, 1}, 2}, // 5: as 1
    {{0, 0, 0, 0}, 2}, // 6: as 2
    {{0, 0, 1, 1}, 4}, // 7: as 3
};

namespace {

constexpr int32_t DMA_CYCLES_PER_BYTE = 8;
constexpr int32_t DMA_START_CYCLES = 8;
constexpr int32_t DMA_CHANNEL_CYCLES = 8;
constexpr uint32_t DMA_RESUME_CYCLE = 6; // the $420B write's CPU cycle

uint8_t* Biased(uint8_t* base, intptr_t bias)
{
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(base) + bias);
}

uint16_t BBusAddress(const DmaChannel& ch, uint32_t byteIndex)
{
    return static_cast<uint16_t>(0x2100 |
                                 ((ch.BAddress + DmaPatterns[ch.Mode & 7].Offsets[byteIndex & 3]) & 0xFF));
}

bool TargetsVram(const DmaChannel& ch) { return ch.BAddress == 0x18 || ch.BAddress == 0x19; }

// Work RAM on the A bus: banks $7E-$7F, and the first 8 KB of banks $00-$3F and $80-$BF.
bool IsWorkRam(uint8_t bank, uint16_t address)
{
    return (bank & 0xFE) == 0x7E || ((bank & 0x40) == 0 && address < 0x2000);
}

// Work RAM cannot be both ends of a transfer through its own port $2180: a transfer from work RAM
// writes nothing there, one to work RAM stores an undefined byte (0 here); the port's address does
// not move either way.
bool WorkRamLoop(const DmaChannel& ch, uint16_t bAddress, uint16_t aAddress)
{
    return bAddress == 0x2180 && IsWorkRam(ch.ABank, aAddress);
}

// Data from a cartridge chip that replaces the A-bus source (S-DD1 decompression, SA-1 character
// conversion), in transfer order; nullptr when the ROM bytes are moved as they are.
const uint8_t* ReplacementSource(DmaChannel& ch, uint32_t byteCount, int32_t& step)
{
    const uint8_t* replacement = nullptr;
    uint8_t* shadow = MemoryMap.RegisterShadow;
    if (EmuSettings.Sdd1 && shadow[0x4801]) {
        // S-DD1 hook: decompressed bytes for the channels armed in $4801.
        replacement = KorSdd1DmaHook(static_cast<int>(&ch - DmaChannels), ch.ABank, ch.AAddress, byteCount,
                                     ch.FixedAddress != 0, ch.Decrement != 0, step);
    }
    if (EmuSettings.Spc7110 && !(ch.ABank & 0x40) && (ch.AAddress & 0xFFE0) == 0x4800) {
        // SPC7110 hook: its data ports answer a DMA that reads them.
        replacement = KorSpc7110DmaSource(ch.AAddress, byteCount, step);
    }
    if (EmuSettings.Sa1 && TargetsVram(ch) && (ch.ABank & 0xF0) == 0x40) {
        if (const uint8_t* converted = KorSA1ConvertedTiles(ch.ABank, ch.AAddress, byteCount))
            replacement = converted;
    }
    return replacement;
}

// The source bytes of a transfer in transfer order, for the picture side to take as one run.
uint8_t TransferBytes[0x10000];

// The bytes of the A-bus source in transfer order into TransferBytes; whole runs of a 4 KB block
// at a time when the address moves up.
void GatherSource(const DmaChannel& ch, uint32_t byteCount, int32_t step)
{
    BankReader source(ch.ABank);
    uint16_t offset = ch.AAddress;
    if (step == 0) {
        std::memset(TransferBytes, source.Read(offset), byteCount);
        return;
    }
    for (uint32_t done = 0; done < byteCount;) {
        if (step == 1) {
            const uint32_t run = std::min<uint32_t>(byteCount - done, 0x1000 - (offset & 0xFFF));
            std::memcpy(TransferBytes + done, source.At(offset), run);
            done += run;
            offset = static_cast<uint16_t>(offset + run);
        } else {
            TransferBytes[done++] = source.Read(offset);
            offset = static_cast<uint16_t>(offset + step);
        }
    }
}

// The scan-line events that have come due (the sound CPU caught up to each), run inside the transfer.
void RunDueEvents()
{
    while (CPU.CycleCount >= CPU.NextEventCycle) {
        KorSpcCatchUp(CPU.NextEventCycle);
        KorRunScanLineEvent();
    }
}

// Bytes that move before the next event: the run ends with the byte during which it falls.
uint32_t BytesBeforeEvent(uint32_t bytesLeft)
{
    const int32_t room = CPU.NextEventCycle - CPU.CycleCount;
    const uint32_t bytes =
        room <= 0 ? 1u : static_cast<uint32_t>((room + DMA_CYCLES_PER_BYTE - 1) / DMA_CYCLES_PER_BYTE);
    return std::min(bytes, bytesLeft);
}

// Moves the channel's bytes; returns the bytes moved, fewer than byteCount when HDMA stopped it.
uint32_t TransferToPpu(int channel, DmaChannel& ch, uint32_t byteCount, int32_t step,
                       const uint8_t* replacement)
{
    if (!replacement) {
        GatherSource(ch, byteCount, step);
        replacement = TransferBytes;
    }
    const uint8_t* offsets = DmaPatterns[ch.Mode & 7].Offsets;
    const auto bit = static_cast<uint8_t>(1 << channel);
    uint32_t done = 0;
    while (done < byteCount) {
        uint32_t run = BytesBeforeEvent(byteCount - done);
        // Runs of whole byte pairs keep a word pattern on its fast path (the event runs at most one
        // byte late).
        if ((run & 1) && run < byteCount - done) run++;
        // Lines the CPU has passed are drawn with the video memory they saw.
        if (TargetsVram(ch) && Render.LinesDone != Render.LineReached) KorFlushScanlines();
        const uint8_t phased[4] = {offsets[done & 3], offsets[(done + 1) & 3], offsets[(done + 2) & 3],
                                   offsets[(done + 3) & 3]};
        const bool oneRegister = phased[0] == 0 && phased[1] == 0 && phased[2] == 0 && phased[3] == 0;
        if (!(oneRegister && WorkRamLoop(ch, BBusAddress(ch, 0), ch.AAddress)))
            KorWritePpuRun(replacement + done, run, ch.BAddress, phased);
        CPU.CycleCount += DMA_CYCLES_PER_BYTE * static_cast<int32_t>(run);
        done += run;
        ch.AAddress = static_cast<uint16_t>(ch.AAddress + static_cast<int32_t>(run) * step);
        RunDueEvents();
        if (!(DmaWaitingMask & bit)) break;
    }
    return done;
}

uint32_t TransferFromPpu(int channel, DmaChannel& ch, uint32_t byteCount, int32_t step)
{
    const uint32_t bank = static_cast<uint32_t>(ch.ABank) << 16;
    const auto bit = static_cast<uint8_t>(1 << channel);
    uint32_t done = 0;
    while (done < byteCount) {
        const uint32_t run = BytesBeforeEvent(byteCount - done);
        for (uint32_t i = done; i < done + run; i++) {
            const uint16_t bAddress = BBusAddress(ch, i);
            const uint8_t value = WorkRamLoop(ch, bAddress, ch.AAddress) ? 0 : KorReadPpu(bAddress);
            // The transfer's own 8 cycles a byte count, not the memory's speed.
            const int32_t clock = CPU.CycleCount;
            KorWriteByte(value, bank | ch.AAddress, CPU);
            CPU.CycleCount = clock;
            ch.AAddress = static_cast<uint16_t>(ch.AAddress + step);
        }
        CPU.CycleCount += DMA_CYCLES_PER_BYTE * static_cast<int32_t>(run);
        done += run;
        RunDueEvents();
        if (!(DmaWaitingMask & bit)) break;
    }
    return done;
}

} // namespace

uint8_t* KorDmaHostPointer(uint32_t address)
{
    const BlockEntry entry = MemoryMap.ReadMap[BlockOf(address)];
    if (entry >= MAP_TYPE_COUNT) return reinterpret_cast<uint8_t*>(entry);
    switch (entry) {
    case MAP_PPU: return Biased(MemoryMap.RegisterShadow, -0x2000);
    case MAP_CPU: return Biased(MemoryMap.RegisterShadow, -0x4000);
    case MAP_DSP: return Biased(MemoryMap.RegisterShadow, -0x6000);
    case MAP_LOROM_SRAM:
    case MAP_SA1RAM: return MemoryMap.BatteryRam;
    case MAP_HIROM_SRAM: return Biased(MemoryMap.BatteryRam, -0x6000);
    case MAP_C4_REGS: return Biased(MemoryMap.C4Window, -0x6000);
    case MAP_BWRAM: return Biased(MemoryMap.BwRamWindow, -0x6000);
    default: return nullptr;
    }
}

void KorRunDma(int channel)
{
    if (channel < 0 || channel >= DMA_CHANNEL_COUNT || CPU.DmaActive) return;
    CPU.DmaActive = 1; // also makes the picture registers free on the bus
    DmaChannel& ch = DmaChannels[channel];
    const uint32_t byteCount = ch.ByteCount ? ch.ByteCount : 0x10000;
    int32_t step = ch.FixedAddress ? 0 : (ch.Decrement ? -1 : 1);

    const uint32_t aBusStart = static_cast<uint32_t>(ch.ABank) << 16 | ch.AAddress;
    if (EmuSettings.Sa1) KorSA1BeforeMainDma();
    CPU.CycleCount += DMA_CHANNEL_CYCLES;
    uint32_t done;
    if (ch.ToCpu) {
        done = TransferFromPpu(channel, ch, byteCount, step);
    } else {
        const uint8_t* replacement = ReplacementSource(ch, byteCount, step);
        done = TransferToPpu(channel, ch, byteCount, step, replacement);
    }
    if (EmuSettings.Sa1) KorSA1AfterMainDma(aBusStart); // the SA-1 shared the cartridge bus meanwhile

    const auto left = static_cast<uint16_t>(byteCount - done);
    uint8_t* shadow = MemoryMap.RegisterShadow + 0x4300 + 16 * channel;
    shadow[2] = static_cast<uint8_t>(ch.AAddress);
    shadow[3] = static_cast<uint8_t>(ch.AAddress >> 8);
    shadow[5] = static_cast<uint8_t>(left);
    shadow[6] = static_cast<uint8_t>(left >> 8);
    ch.ByteCount = left;
    ch.IndirectAddress = left;
    CPU.DmaActive = 0;
}

void KorStartDma(uint8_t channels)
{
    if (!channels) return;
    DmaWaitingMask = channels;
    // The start waits for the next multiple of 8 master cycles since power-on.
    const uint32_t now = CPU.LineStartMasterCycle + static_cast<uint32_t>(CPU.CycleCount);
    CPU.CycleCount += static_cast<int32_t>((8 - now % 8) % 8) + DMA_START_CYCLES;
    RunDueEvents();
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        const auto bit = static_cast<uint8_t>(1 << channel);
        if (!(DmaWaitingMask & bit)) continue;
        KorRunDma(channel);
        DmaWaitingMask &= static_cast<uint8_t>(~bit);
    }
    // The CPU resumes on its own clock: the stop lasts a whole number of the 6-cycle I/O write that
    // started it.
    const uint32_t stalled = CPU.LineStartMasterCycle + static_cast<uint32_t>(CPU.CycleCount) - now;
    CPU.CycleCount +=
        static_cast<int32_t>((DMA_RESUME_CYCLE - stalled % DMA_RESUME_CYCLE) % DMA_RESUME_CYCLE);
    RunDueEvents();
    // The end of a transfer wakes a sound CPU that slept in an idle loop.
    SpcCore.SpcRunning = EmuSettings.SoundEmulation;
    KorSpcCatchUp(CPU.CycleCount);
}

void KorClearDmaChannels()
{
    KorForgetHdmaPointers();
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        DmaChannel& ch = DmaChannels[channel];
        ch = DmaChannel{};
        ch.FixedAddress = 1;
        ch.Mode = 0xFF;
        ch.ABank = 0xFF;
        ch.AAddress = 0xFFFF;
        ch.TableAddress = 0xFFFF;
        ch.BAddress = 0xFF;
        ch.ByteCount = 0xFFFF;
        ch.IndirectAddress = 0xFFFF;
        ch.IndirectBank = 0xFF;
        ch.LineCount = 0xFF;
        uint8_t* shadow = MemoryMap.RegisterShadow + 0x4300 + 16 * channel;
        for (int reg = 0; reg <= 0xB; reg++)
            shadow[reg] = 0xFF;
        shadow[0xF] = 0xFF;
    }
    HdmaActiveMask = 0;
    KorForgetEndedHdmaChannels();
}
