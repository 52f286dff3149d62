// H-blank DMA. At every H-blank start of lines 0 .. VisibleLines each active channel reads its
// table: an entry header gives a line count (bit 7 clear: write only on the entry's first line,
// set: write on every line; $80 writes once and waits 128 lines) and is followed by the data
// (direct mode) or by a pointer to it (indirect mode). Data is read straight from memory, without
// bus costs. The CPU stops for HDMA's time: the frame's set-up 18 master cycles and 8 a channel; a
// line with active channels 18 cycles, 8 a channel, 8 a byte; a new entry's header and indirect
// address are read through the bus at its cost.
// Simplifications: bytes for the VRAM data port outside forced blank are dropped without moving the
// VRAM address; the tables are set up from $420C only at the frame wrap.
#include <bit>

#include "core/io/dma.h"
#include "core/io/dma_source.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"

namespace {

constexpr int32_t HDMA_CYCLES_PER_BYTE = 8;
constexpr int32_t HDMA_OVERHEAD_CYCLES = 18;
constexpr int32_t HDMA_CHANNEL_CYCLES = 8;

// Where a channel's data comes from: the entry's data address plus the bytes taken so far, and the
// host pointer of the 4 KB block being read. The pointer is none (HasData 0) after the frame wrap
// or reset, until it is looked up again.
struct HdmaCursor {
    uint32_t HasData = 0;
    uint32_t BytesRead = 0;
    int32_t Block = -1; // block of the data bank that Base serves
    const uint8_t* Base = nullptr;
};
HdmaCursor Cursors[DMA_CHANNEL_COUNT];

uint8_t* ChannelShadow(int channel) { return MemoryMap.RegisterShadow + 0x4300 + 16 * channel; }

bool LookUpData(const DmaChannel& ch, HdmaCursor& cursor)
{
    cursor.BytesRead = 0;
    cursor.Block = -1;
    cursor.HasData =
        KorDmaHostPointer(static_cast<uint32_t>(ch.IndirectBank) << 16 | ch.IndirectAddress) != nullptr;
    return cursor.HasData;
}

// The next data byte; the data address wraps within its bank.
uint8_t NextDataByte(const DmaChannel& ch, HdmaCursor& cursor)
{
    const uint16_t offset = static_cast<uint16_t>(ch.IndirectAddress + cursor.BytesRead++);
    if ((offset >> 12) != cursor.Block) {
        cursor.Block = offset >> 12;
        cursor.Base = KorDmaHostPointer(static_cast<uint32_t>(ch.IndirectBank) << 16 | offset);
        if (!cursor.Base) cursor.Base = MemoryMap.RomImage;
    }
    return cursor.Base[offset];
}

// Returns false when the table ends.
bool ReadEntryHeader(int channel, DmaChannel& ch, HdmaCursor& cursor)
{
    const uint32_t tableBank = static_cast<uint32_t>(ch.ABank) << 16;
    const uint8_t header = KorReadByte(tableBank | ch.TableAddress, CPU);
    if (header == 0x80) {
        ch.TransferOnce = 1;
        ch.LineCount = 0x80;
    } else {
        ch.TransferOnce = (header & 0x80) ? 0 : 1;
        ch.LineCount = header & 0x7F;
    }
    if (ch.LineCount == 0) return false;
    ch.FirstLine = 1;
    ch.TableAddress++;
    if (ch.Indirect) {
        ch.IndirectBank = ChannelShadow(channel)[7];
        ch.IndirectAddress = KorReadWord(tableBank | ch.TableAddress, CPU);
        ch.TableAddress += 2;
    } else {
        ch.IndirectBank = ch.ABank;
        ch.IndirectAddress = ch.TableAddress;
    }
    LookUpData(ch, cursor);
    return true;
}

void WriteLine(DmaChannel& ch, HdmaCursor& cursor)
{
    const DmaPattern& pattern = DmaPatterns[ch.Mode & 7];
    for (int i = 0; i < pattern.Length; i++) {
        const uint8_t value = NextDataByte(ch, cursor);
        const auto bAddress = static_cast<uint16_t>(0x2100 | ((ch.BAddress + pattern.Offsets[i]) & 0xFF));
        // The picture chip takes video memory data only in forced blank while HDMA runs.
        if ((bAddress == 0x2118 || bAddress == 0x2119) && !PPU.ForceBlank) continue;
        KorWritePpu(value, bAddress);
    }
    CPU.CycleCount += HDMA_CYCLES_PER_BYTE * pattern.Length;
    if (!ch.Indirect) ch.TableAddress = static_cast<uint16_t>(ch.TableAddress + pattern.Length);
}

void EndChannel(int channel, DmaChannel& ch, HdmaCursor& cursor)
{
    ch.IndirectAddress = static_cast<uint16_t>(ch.IndirectAddress + cursor.BytesRead);
    ChannelShadow(channel)[5] = static_cast<uint8_t>(ch.IndirectAddress);
    ChannelShadow(channel)[6] = static_cast<uint8_t>(ch.IndirectAddress >> 8);
    cursor = HdmaCursor{};
}

} // namespace

void KorForgetHdmaPointers()
{
    for (HdmaCursor& cursor : Cursors)
        cursor = HdmaCursor{};
}

void KorBeginHdmaFrame()
{
    HdmaActiveMask = MemoryMap.RegisterShadow[0x420C];
    DmaWaitingMask &= static_cast<uint8_t>(~HdmaActiveMask);
    Render.HdmaStarted = 1;
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        if (!(HdmaActiveMask & (1 << channel))) continue;
        DmaChannel& ch = DmaChannels[channel];
        ch.LineCount = 0;
        ch.FirstLine = 1;
        ch.TableAddress = ch.AAddress;
    }
    KorForgetHdmaPointers();
}

int32_t KorHdmaSetUpCycles()
{
    if (!HdmaActiveMask) return 0;
    return HDMA_OVERHEAD_CYCLES + HDMA_CHANNEL_CYCLES * std::popcount(HdmaActiveMask);
}

uint8_t KorRunHdmaLine(uint8_t activeMask)
{
    DmaWaitingMask &= static_cast<uint8_t>(~activeMask);
    CPU.CycleCount += HDMA_OVERHEAD_CYCLES + HDMA_CHANNEL_CYCLES * std::popcount(activeMask);
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        const uint8_t bit = static_cast<uint8_t>(1 << channel);
        if (!(activeMask & bit)) continue;
        DmaChannel& ch = DmaChannels[channel];
        HdmaCursor& cursor = Cursors[channel];
        bool running = true;
        if (ch.LineCount == 0) running = ReadEntryHeader(channel, ch, cursor);
        if (running && !cursor.HasData) running = LookUpData(ch, cursor);
        if (!running) {
            EndChannel(channel, ch, cursor);
            activeMask &= static_cast<uint8_t>(~bit);
            continue;
        }
        if (!ch.TransferOnce || ch.FirstLine) {
            WriteLine(ch, cursor);
            ch.FirstLine = 0;
        }
        ch.LineCount--;
    }
    return activeMask;
}
