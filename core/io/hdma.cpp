// H-blank DMA. At the frame wrap each channel of $420C restarts its table ($43x8 = $43x2) and loads
// the first entry. At every H-blank start of lines 0 .. VisibleLines the active channels first write
// one unit each where their "do transfer" flag is set, then each counts its line: the line counter
// $43xA (bit 7 the repeat flag) goes down by one, the flag becomes its bit 7, and when the low 7
// bits reach 0 the next entry loads: a new counter ($00 ends the channel until the next frame) and,
// in indirect mode, a data address, with the flag set. A header $80 thus writes once and waits 128
// lines, $81-$FF write on each of their lines. A $420C write mid-frame runs the channels from the
// registers as they are, except that a channel whose table ended stays idle until the next
// frame's set-up. Data is read straight from memory. The CPU stops for HDMA's time: the
// frame's set-up takes 12 master cycles and the DMA counter (0 or 4) for the first channel, 8 for
// each further one, 16 an indirect address loaded; a line with active channels 18 cycles, 8 a
// channel, 8 a byte written, 16 an indirect address loaded (the counter's load, and the one
// address byte an ending indirect table reads, are free). byuu's test_hdmatiming and test_hdma
// measured these.
// Simplifications: the set-up's cost lands at the frame wrap rather than at dot 6, and a line's
// cost at the end of the instruction that crosses dot 278, without the CPU's clock alignment
// after it; bytes for the VRAM data port outside forced blank are dropped without moving the
// VRAM address; data with no memory behind it ends the channel.
#include <bit>

#include "core/io/dma.h"
#include "core/io/dma_source.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"

namespace {

constexpr int32_t HDMA_CYCLES_PER_BYTE = 8;
constexpr int32_t HDMA_OVERHEAD_CYCLES = 18;
constexpr int32_t HDMA_CHANNEL_CYCLES = 8;
constexpr int32_t HDMA_SET_UP_CYCLES = 12; // the frame's set-up with one channel

// Where a channel's data comes from: the entry's data address (the table position in direct mode,
// the indirect address otherwise) plus the bytes taken so far, and the host pointer of the 4 KB
// block being read. The pointer is none (HasData 0) after the frame wrap or reset, until it is
// looked up again.
struct HdmaCursor {
    uint32_t HasData = 0;
    uint32_t BytesRead = 0;
    uint16_t DataAddress = 0;
    uint8_t DataBank = 0;
    int32_t Block = -1; // block of the data bank that Base serves
    const uint8_t* Base = nullptr;
};
HdmaCursor Cursors[DMA_CHANNEL_COUNT];
int32_t SetUpCycles = 0; // the indirect addresses loaded by the frame's set-up
uint8_t EndedMask = 0;   // channels whose table ended this frame: idle until the next set-up

uint8_t* ChannelShadow(int channel) { return MemoryMap.RegisterShadow + 0x4300 + 16 * channel; }

// Folds the bytes taken into the channel's address and forgets the cursor.
void SettleCursor(DmaChannel& ch, HdmaCursor& cursor)
{
    if (cursor.HasData && ch.Indirect)
        ch.IndirectAddress = static_cast<uint16_t>(cursor.DataAddress + cursor.BytesRead);
    cursor = HdmaCursor{};
}

bool LookUpData(const DmaChannel& ch, HdmaCursor& cursor)
{
    cursor.BytesRead = 0;
    cursor.Block = -1;
    cursor.DataBank = ch.Indirect ? ch.IndirectBank : ch.ABank;
    cursor.DataAddress = ch.Indirect ? ch.IndirectAddress : ch.TableAddress;
    cursor.HasData =
        KorDmaHostPointer(static_cast<uint32_t>(cursor.DataBank) << 16 | cursor.DataAddress) != nullptr;
    return cursor.HasData;
}

// The next data byte; the data address wraps within its bank.
uint8_t NextDataByte(HdmaCursor& cursor)
{
    const uint16_t offset = static_cast<uint16_t>(cursor.DataAddress + cursor.BytesRead++);
    if ((offset >> 12) != cursor.Block) {
        cursor.Block = offset >> 12;
        cursor.Base = KorDmaHostPointer(static_cast<uint32_t>(cursor.DataBank) << 16 | offset);
        if (!cursor.Base) cursor.Base = MemoryMap.RomImage;
    }
    return cursor.Base[offset];
}

uint8_t TableByte(const DmaChannel& ch)
{
    const uint8_t* base = KorDmaHostPointer(static_cast<uint32_t>(ch.ABank) << 16 | ch.TableAddress);
    return base ? base[ch.TableAddress] : 0;
}

// Loads the next entry's line counter (and indirect address); returns false when the table ends.
// The counter's load costs nothing beyond the channel's 8 cycles; the indirect address 16.
bool LoadEntry(int channel, DmaChannel& ch, HdmaCursor& cursor, int32_t& cycles)
{
    SettleCursor(ch, cursor);
    ch.LineCount = TableByte(ch);
    ch.TransferOnce = (ch.LineCount & 0x80) ? 0 : 1;
    ch.TableAddress++;
    ch.FirstLine = 1;
    if (ch.Indirect && ch.LineCount == 0) {
        // The end of an indirect table reads one more byte only, into the address's high half.
        ch.IndirectAddress = static_cast<uint16_t>(TableByte(ch) << 8);
        ch.TableAddress++;
    } else if (ch.Indirect) {
        ch.IndirectBank = ChannelShadow(channel)[7];
        const uint8_t low = TableByte(ch);
        ch.TableAddress++;
        const uint8_t high = TableByte(ch);
        ch.TableAddress++;
        ch.IndirectAddress = static_cast<uint16_t>(low | high << 8);
        cycles += 2 * HDMA_CYCLES_PER_BYTE;
    }
    return ch.LineCount != 0;
}

void WriteLine(DmaChannel& ch, HdmaCursor& cursor)
{
    const DmaPattern& pattern = DmaPatterns[ch.Mode & 7];
    for (int i = 0; i < pattern.Length; i++) {
        CPU.CycleCount += HDMA_CYCLES_PER_BYTE; // the clock at the byte's end, as a B-bus read sees it
        const auto bAddress = static_cast<uint16_t>(0x2100 | ((ch.BAddress + pattern.Offsets[i]) & 0xFF));
        if (ch.ToCpu) {
            // B bus to A bus: the register's byte is stored at the data address, through the bus
            // (never into ROM), at the transfer's own 8 cycles a byte.
            const auto offset = static_cast<uint16_t>(cursor.DataAddress + cursor.BytesRead++);
            const uint8_t value = KorReadPpu(bAddress);
            const int32_t clock = CPU.CycleCount;
            KorWriteByte(value, static_cast<uint32_t>(cursor.DataBank) << 16 | offset, CPU);
            CPU.CycleCount = clock;
            continue;
        }
        const uint8_t value = NextDataByte(cursor);
        // The picture chip takes video memory data only in forced blank while HDMA runs.
        if ((bAddress == 0x2118 || bAddress == 0x2119) && !PPU.ForceBlank) continue;
        KorWritePpu(value, bAddress);
    }
    if (!ch.Indirect) ch.TableAddress = static_cast<uint16_t>(ch.TableAddress + pattern.Length);
}

void EndChannel(int channel, DmaChannel& ch, HdmaCursor& cursor)
{
    SettleCursor(ch, cursor);
    EndedMask |= static_cast<uint8_t>(1 << channel);
}

} // namespace

void KorForgetHdmaPointers()
{
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++)
        SettleCursor(DmaChannels[channel], Cursors[channel]);
}

void KorWriteHdmaEnable(uint8_t channels)
{
    // A channel whose table ended stays idle until the next frame's set-up.
    HdmaActiveMask = static_cast<uint8_t>(channels & ~EndedMask);
}

void KorForgetEndedHdmaChannels() { EndedMask = 0; }

uint16_t KorHdmaIndirectAddress(int channel)
{
    const DmaChannel& ch = DmaChannels[channel];
    const HdmaCursor& cursor = Cursors[channel];
    if (cursor.HasData && ch.Indirect) return static_cast<uint16_t>(cursor.DataAddress + cursor.BytesRead);
    return ch.IndirectAddress;
}

void KorBeginHdmaFrame()
{
    HdmaActiveMask = MemoryMap.RegisterShadow[0x420C];
    DmaWaitingMask &= static_cast<uint8_t>(~HdmaActiveMask);
    Render.HdmaStarted = 1;
    KorForgetHdmaPointers();
    // Each enabled channel restarts its table and loads the first entry; the others lose their
    // "do transfer" flag all the same.
    int32_t cycles = 0;
    EndedMask = 0;
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        const auto bit = static_cast<uint8_t>(1 << channel);
        DmaChannels[channel].FirstLine = 0;
        if (!(HdmaActiveMask & bit)) continue;
        DmaChannel& ch = DmaChannels[channel];
        ch.TableAddress = ch.AAddress;
        if (!LoadEntry(channel, ch, Cursors[channel], cycles)) {
            EndedMask |= bit;
            HdmaActiveMask &= static_cast<uint8_t>(~bit);
        }
    }
    SetUpCycles = cycles;
}

int32_t KorHdmaSetUpCycles()
{
    const uint8_t enabled = MemoryMap.RegisterShadow[0x420C];
    if (!enabled) return 0;
    // byuu's test_hdma_timing measured 12 master cycles plus the DMA counter for one channel on a
    // CPU of version 2, the counter being 0 or 4 as the frame starts on one half of the 8-cycle
    // DMA clock or the other (a line is 1,364 cycles); test_hdma's get_dma_counter reads it as 0
    // when a general DMA started in the frame's first line waits 4 cycles for the clock, that is
    // when the frame starts 4 cycles past a multiple of 8 since power-on.
    const uint32_t lineStart = CPU.LineStartMasterCycle;
    const auto dmaCounter = static_cast<int32_t>((lineStart + 4) % 8);
    return dmaCounter + HDMA_SET_UP_CYCLES + HDMA_CHANNEL_CYCLES * (std::popcount(enabled) - 1) + SetUpCycles;
}

uint8_t KorRunHdmaLine(uint8_t activeMask)
{
    DmaWaitingMask &= static_cast<uint8_t>(~activeMask);
    const int channelCount = std::popcount(activeMask);
    CPU.CycleCount += HDMA_OVERHEAD_CYCLES;
    // All channels write their units first (8 cycles a byte), then all count their lines and load
    // new entries (8 cycles a channel).
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        if (!(activeMask & (1 << channel))) continue;
        DmaChannel& ch = DmaChannels[channel];
        HdmaCursor& cursor = Cursors[channel];
        if (!ch.FirstLine) continue;
        // Data with no memory behind it ends the channel (the console would read open bus).
        if (!cursor.HasData && !LookUpData(ch, cursor)) {
            EndChannel(channel, ch, cursor);
            activeMask &= static_cast<uint8_t>(~(1 << channel));
            continue;
        }
        WriteLine(ch, cursor);
    }
    int32_t cycles = HDMA_CHANNEL_CYCLES * channelCount;
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        const auto bit = static_cast<uint8_t>(1 << channel);
        if (!(activeMask & bit)) continue;
        DmaChannel& ch = DmaChannels[channel];
        HdmaCursor& cursor = Cursors[channel];
        ch.LineCount--;
        ch.FirstLine = ch.LineCount >> 7;
        if (ch.LineCount & 0x7F) continue;
        if (!LoadEntry(channel, ch, cursor, cycles)) {
            EndChannel(channel, ch, cursor);
            activeMask &= static_cast<uint8_t>(~bit);
        }
    }
    CPU.CycleCount += cycles;
    return activeMask;
}
