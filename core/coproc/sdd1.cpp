// The S-DD1: a cartridge chip that maps up to 8 MB of ROM into banks $C0-$FF in four 1 MB windows
// ($4804-$4807, one per 16 banks; only the low 3 bits select the megabyte) and decompresses
// graphics on the fly while the CPU moves them by DMA from a fixed source address ($4801 arms the
// next transfer).
// A general DMA on a channel whose bit is set in $4801, reading ROM, gets the decompressor's output
// (sdd1_decoder.cpp) started at the channel's source address; the bit is cleared after the
// transfer. Simplifications: the windows are exact; the whole transfer is decompressed when it
// starts, and a transfer cut short simply ends the stream (the next one starts afresh). $4800 and
// $4802/$4803 are stored and otherwise unused. Windows past the 6 MB image buffer read as open bus.
// Debugging aid (Sdd1RequestLogMode): transfers are looked up in a table of already-decompressed
// blocks, or moved undecoded and logged in a ".dat" file beside the cartridge (sdd1_log.cpp).
#include "core/coproc/sdd1.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/coproc/sdd1_log.h"
#include "core/cpu/cpu.h"
#include "core/io/dma.h"
#include "core/memory/memory_map.h"

Sdd1StateRecord Sdd1State;
Sdd1DecoderState Sdd1Decoder;
bool Sdd1RequestLogMode = false;

namespace {

constexpr uint16_t SDD1_FIRST_WINDOW_REGISTER = 0x4804;
constexpr int BANKS_PER_QUARTER = 16;
constexpr int BLOCKS_PER_BANK = 16;
constexpr uint32_t BANK_BYTES = 0x10000;
constexpr uint32_t MAX_DMA_BYTES = 0x10000;

// Decompressed bytes of the current transfer, in transfer order.
uint8_t TransferBytes[MAX_DMA_BYTES];

uint8_t WindowRegisterOfBank(uint8_t bank)
{
    // Banks $C0-$FF select their own quarter; other banks (games never aim the chip there) take
    // the register their low bits name, so the lookup stays inside $4804-$4807.
    return MemoryMap.RegisterShadow[SDD1_FIRST_WINDOW_REGISTER + ((bank >> 4) & 3)];
}

const Sdd1IndexEntry* IndexEntries() { return reinterpret_cast<const Sdd1IndexEntry*>(MemoryMap.Sdd1Index); }

const Sdd1IndexEntry* FindDecompressedBlock(uint32_t key)
{
    if (!MemoryMap.Sdd1Index || !MemoryMap.Sdd1Data) return nullptr;
    const Sdd1IndexEntry* first = IndexEntries();
    const Sdd1IndexEntry* last = first + Sdd1State.IndexEntryCount;
    const Sdd1IndexEntry* found =
        std::lower_bound(first, last, key, [](const Sdd1IndexEntry& e, uint32_t k) { return e.Key < k; });
    return found != last && found->Key == key ? found : nullptr;
}

// Bytes of a decompressed block from its offset on, forwards or backwards; any byte that would lie
// outside the data block reads as 0.
const uint8_t* CopyDecompressed(uint32_t offset, uint32_t byteCount, bool decrement)
{
    const int64_t step = decrement ? -1 : 1;
    for (uint32_t i = 0; i < byteCount; i++) {
        const int64_t position = static_cast<int64_t>(offset) + step * i;
        TransferBytes[i] = position >= 0 && position < static_cast<int64_t>(Sdd1State.DataBytes)
                               ? MemoryMap.Sdd1Data[position]
                               : 0;
    }
    return TransferBytes;
}

// A compressed byte as the chip reads it: through the current map, as DMA sees the A bus.
uint8_t ReadCompressedByte(uint32_t address)
{
    const uint8_t* base = KorDmaHostPointer(address);
    return base ? base[address & 0xFFFF] : MemoryMap.RomImage[address & 0xFFFF];
}

bool SourceIsRom(uint8_t bank, uint16_t address)
{
    return MemoryMap.BlockHoldsRom[BlockOf(static_cast<uint32_t>(bank) << 16 | address)] != 0;
}

} // namespace

void KorSdd1MapWindow(int quarter, uint8_t value)
{
    if (quarter < 0 || quarter > 3 || !MemoryMap.RomImage) return;
    const uint32_t windowStart = (value & 7u) * SDD1_WINDOW_BYTES;
    const bool insideImage = windowStart + SDD1_WINDOW_BYTES <= ROM_IMAGE_BYTES;
    const int firstBlock = (0xC0 + BANKS_PER_QUARTER * quarter) * BLOCKS_PER_BANK;
    for (int i = 0; i < BANKS_PER_QUARTER * BLOCKS_PER_BANK; i++) {
        BlockEntry entry = MAP_UNMAPPED;
        // Biased per bank: every block of a bank shares its bank's pointer.
        if (insideImage)
            entry = EntryFor(MemoryMap.RomImage + windowStart + (i / BLOCKS_PER_BANK) * BANK_BYTES);
        MemoryMap.ReadMap[firstBlock + i] = entry;
    }
    // The CPU may be running from a window that just moved.
    KorForgetFetchWindow();
}

void KorSdd1Reset()
{
    uint8_t* shadow = MemoryMap.RegisterShadow;
    std::memset(shadow + 0x4800, 0, 4);
    std::memset(&Sdd1Decoder, 0, sizeof Sdd1Decoder);
    for (int quarter = 0; quarter < 4; quarter++) {
        shadow[SDD1_FIRST_WINDOW_REGISTER + quarter] = static_cast<uint8_t>(quarter);
        KorSdd1MapWindow(quarter, static_cast<uint8_t>(quarter));
    }
}

void KorSdd1Restore()
{
    for (int quarter = 0; quarter < 4; quarter++)
        KorSdd1MapWindow(quarter, MemoryMap.RegisterShadow[SDD1_FIRST_WINDOW_REGISTER + quarter] & 7);
}

const uint8_t* KorSdd1DmaHook(int channel, uint8_t bank, uint16_t address, uint32_t byteCount,
                              bool fixedSource, bool decrement, int32_t& step)
{
    uint8_t& armed = MemoryMap.RegisterShadow[0x4801];
    if (Sdd1RequestLogMode) {
        if (!fixedSource) return nullptr;
        step = decrement ? -1 : 1;
        armed = 0;
        return KorSdd1DmaSource(bank, address, byteCount, decrement);
    }
    const auto channelBit = static_cast<uint8_t>(1u << (channel & 7));
    if (!(armed & channelBit)) return nullptr;
    armed = static_cast<uint8_t>(armed & ~channelBit);
    if (!SourceIsRom(bank, address)) return nullptr;
    // The chip answers every read of the transfer with the next byte, whatever address the DMA
    // presents.
    byteCount = std::clamp<uint32_t>(byteCount, 1, MAX_DMA_BYTES);
    KorSdd1DecoderStart(Sdd1Decoder, static_cast<uint32_t>(bank) << 16 | address, ReadCompressedByte);
    for (uint32_t i = 0; i < byteCount; i++)
        TransferBytes[i] = KorSdd1DecoderNextByte(Sdd1Decoder, ReadCompressedByte);
    Sdd1Decoder.Active = 0;
    return TransferBytes;
}

const uint8_t* KorSdd1DmaSource(uint8_t bank, uint16_t address, uint32_t byteCount, uint32_t decrement)
{
    byteCount = std::clamp<uint32_t>(byteCount, 1, MAX_DMA_BYTES);
    const uint8_t window = WindowRegisterOfBank(bank);
    const uint32_t source = (static_cast<uint32_t>(bank) << 16) | address;
    // The key has room for 4 bits of the register.
    const uint32_t key = ((source & 0xFFFFF) << 4) | (window & 0x0F);
    if (const Sdd1IndexEntry* block = FindDecompressedBlock(key))
        return CopyDecompressed(block->DataOffset, byteCount, decrement != 0);

    const uint16_t sizeField = static_cast<uint16_t>(byteCount); // 65536 is written as 0
    const Sdd1LogEntry entry = {{bank, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                 static_cast<uint8_t>(sizeField >> 8), static_cast<uint8_t>(sizeField), 0, 0,
                                 static_cast<uint8_t>(window | 0xF0)}};
    Sdd1LogRequest(entry);
    return nullptr;
}

int KorSdd1InstallDecompressedData(const Sdd1IndexEntry* entries, uint32_t entryCount, const uint8_t* data,
                                   uint32_t dataBytes)
{
    std::free(MemoryMap.Sdd1Index);
    std::free(MemoryMap.Sdd1Data);
    MemoryMap.Sdd1Index = MemoryMap.Sdd1Data = nullptr;
    Sdd1State.IndexEntryCount = Sdd1State.DataBytes = 0;
    if (!entries || !data || entryCount == 0 || dataBytes == 0) return 1;

    auto* index = static_cast<Sdd1IndexEntry*>(std::malloc(sizeof(Sdd1IndexEntry) * entryCount));
    auto* bytes = static_cast<uint8_t*>(std::malloc(dataBytes));
    if (!index || !bytes) {
        std::free(index);
        std::free(bytes);
        return 0;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < entryCount; i++)
        if (entries[i].DataOffset < dataBytes) index[kept++] = entries[i];
    std::stable_sort(index, index + kept,
                     [](const Sdd1IndexEntry& a, const Sdd1IndexEntry& b) { return a.Key < b.Key; });
    std::memcpy(bytes, data, dataBytes);
    MemoryMap.Sdd1Index = reinterpret_cast<uint8_t*>(index);
    MemoryMap.Sdd1Data = bytes;
    Sdd1State.IndexEntryCount = kept;
    Sdd1State.DataBytes = dataBytes;
    return 1;
}

void KorSdd1ClearPointers()
{
    std::free(MemoryMap.Sdd1Index);
    std::free(MemoryMap.Sdd1Data);
    MemoryMap.Sdd1Index = nullptr;
    MemoryMap.Sdd1Data = nullptr;
    Sdd1State.IndexEntryCount = Sdd1State.DataBytes = 0;
    Sdd1State.LogEntryCount = Sdd1State.LogSavedEntryCount = 0;
}
