// The SPC7110 (three Hudson games). The image holds 1 MB of program ROM (banks $C0-$CF and HiROM
// halves of $00-$3F/$80-$BF) followed by the data ROM, which the chip shows in three 1 MB windows
// ($D0-$DF, $E0-$EF, $F0-$FF, chosen by $4831-$4833) and reads itself for:
// - decompression: $4806 starts a stream from the directory entry at data ROM
//   [$4801-$4803 + 4 x $4804] (mode byte, then a big-endian 24-bit source); $4800 gives the bytes;
// - direct reads: $4810 reads [base] or [base + offset] and steps base or offset, $481A reads
//   [base + offset], as the mode register $4818 says;
// - a multiply (16 x 16 bits, started by $4825) and divide (32 / 16 bits, started by $4827) unit.
// $4830 bit 7 enables the 8 KB of battery RAM at $6000-$7FFF; $4840-$4842 reach the RTC-4513.
// Where the published description is open, this file chooses (each choice is plain and undone
// easily): everything finishes at once (status $480C reads $80 from the start of a stream on,
// $482F reads 0); $4805/$4806 skip that many output bytes; the offset actions of $4818 bits 5-6
// happen once both $4814 and $4815 were written; $482E bit 0 selects signed maths; a division by
// 0 gives quotient 0 and the dividend's low 16 bits as remainder, -2^31 / -1 gives -2^31 rem 0;
// data ROM reads wrap inside the data ROM; $4834 is stored only.
#include "core/coproc/spc7110.h"

#include <algorithm>
#include <cstring>

#include "core/coproc/rtc4513.h"
#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"

Spc7110StateRecord Spc7110State;

namespace {

enum Spc7110Port : uint16_t {
    DECOMPRESSED_DATA = 0x4800,
    DIRECTORY_BASE = 0x4801, // 3 bytes
    DIRECTORY_INDEX = 0x4804,
    SKIP_BYTES = 0x4805,     // 2 bytes; writing the high byte starts a stream
    LENGTH_COUNTER = 0x4809, // 2 bytes
    DECOMPRESSION_STATUS = 0x480C,
    DATA_READ = 0x4810,
    DATA_BASE = 0x4811,   // 3 bytes
    DATA_OFFSET = 0x4814, // 2 bytes
    DATA_STEP = 0x4816,   // 2 bytes
    DATA_MODE = 0x4818,
    DATA_READ_WITH_OFFSET = 0x481A,
    MATH_DIVIDEND = 0x4820, // 4 bytes; the multiplicand is its low 2
    MATH_MULTIPLIER = 0x4824,
    MATH_DIVISOR = 0x4826,
    MATH_RESULT = 0x4828,
    MATH_REMAINDER = 0x482C,
    MATH_SIGNED = 0x482E,
    MATH_STATUS = 0x482F,
    SRAM_ENABLE = 0x4830,
    DATA_WINDOW = 0x4831, // 3 registers
    RTC_SELECT = 0x4840,
    RTC_DATA = 0x4841,
    RTC_STATUS = 0x4842,
    LAST_PORT = 0x484F,
};

// Data ROM mode bits ($4818).
constexpr uint8_t MODE_STEP_REGISTER = 0x01; // $4810 steps by $4816/$4817 instead of 1
constexpr uint8_t MODE_READ_WITH_OFFSET = 0x02;
constexpr uint8_t MODE_SIGNED_STEP = 0x04;
constexpr uint8_t MODE_SIGNED_OFFSET = 0x08;
constexpr uint8_t MODE_STEP_THE_OFFSET = 0x10;
constexpr int MODE_ACTION_SHIFT = 5;

constexpr uint8_t STATUS_READY = 0x80;
constexpr uint32_t MB = 0x100000;
constexpr uint32_t BANK_BYTES = 0x10000;
constexpr int BLOCKS_PER_BANK = 16;
constexpr uint32_t MAX_DMA_BYTES = 0x10000;

uint8_t TransferBytes[MAX_DMA_BYTES];

uint8_t* Reg() { return MemoryMap.RegisterShadow; }

uint32_t ReadRegisters(uint16_t first, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | Reg()[first + i];
    return value;
}

void WriteRegisters(uint16_t first, int count, uint32_t value)
{
    for (int i = 0; i < count; i++)
        Reg()[first + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The data ROM's size in whole banks.
uint32_t DataRomBytes()
{
    if (MemoryMap.RomSize <= static_cast<int32_t>(SPC7110_PROGRAM_ROM_BYTES)) return 0;
    const uint32_t bytes = std::min<uint32_t>(static_cast<uint32_t>(MemoryMap.RomSize), ROM_IMAGE_BYTES) -
                           SPC7110_PROGRAM_ROM_BYTES;
    return bytes / BANK_BYTES * BANK_BYTES;
}

uint32_t Extend(uint32_t value, int bits, bool isSigned)
{
    const uint32_t sign = 1u << (bits - 1);
    value &= (sign << 1) - 1;
    return isSigned && (value & sign) ? value | ~((sign << 1) - 1) : value;
}

void MapSram(bool enabled)
{
    for (int bank = 0; bank < 0x40; bank++)
        for (int b : {bank, bank + 0x80})
            for (int block = 6; block <= 7; block++) {
                const int index = b * BLOCKS_PER_BANK + block;
                MemoryMap.ReadMap[index] = MemoryMap.WriteMap[index] =
                    enabled ? MAP_HIROM_SRAM : MAP_UNMAPPED;
                MemoryMap.BlockHoldsRam[index] = enabled;
            }
}

void StartDecompression()
{
    const uint32_t entry = ReadRegisters(DIRECTORY_BASE, 3) + 4u * Reg()[DIRECTORY_INDEX];
    const uint8_t mode = KorSpc7110DataRomByte(entry);
    const uint32_t source = static_cast<uint32_t>(KorSpc7110DataRomByte(entry + 1)) << 16 |
                            KorSpc7110DataRomByte(entry + 2) << 8 | KorSpc7110DataRomByte(entry + 3);
    Spc7110DecoderState& decoder = Spc7110State.Decoder;
    KorSpc7110DecoderStart(decoder, mode, source, KorSpc7110DataRomByte);
    const uint32_t skip = ReadRegisters(SKIP_BYTES, 2);
    for (uint32_t i = 0; i < skip; i++)
        KorSpc7110DecoderNextByte(decoder, KorSpc7110DataRomByte);
    Reg()[DECOMPRESSION_STATUS] = STATUS_READY;
}

uint8_t ReadDecompressed()
{
    Spc7110DecoderState& decoder = Spc7110State.Decoder;
    if (!decoder.Active) return 0;
    WriteRegisters(LENGTH_COUNTER, 2, ReadRegisters(LENGTH_COUNTER, 2) - 1);
    return KorSpc7110DecoderNextByte(decoder, KorSpc7110DataRomByte);
}

uint8_t ReadDataRomStepping()
{
    const uint8_t mode = Reg()[DATA_MODE];
    const uint32_t base = ReadRegisters(DATA_BASE, 3);
    const uint32_t offset = ReadRegisters(DATA_OFFSET, 2);
    const uint32_t address =
        mode & MODE_READ_WITH_OFFSET ? base + Extend(offset, 16, mode & MODE_SIGNED_OFFSET) : base;
    const uint8_t value = KorSpc7110DataRomByte(address);
    const uint32_t step =
        mode & MODE_STEP_REGISTER ? Extend(ReadRegisters(DATA_STEP, 2), 16, mode & MODE_SIGNED_STEP) : 1;
    if (mode & MODE_STEP_THE_OFFSET)
        WriteRegisters(DATA_OFFSET, 2, offset + step);
    else
        WriteRegisters(DATA_BASE, 3, base + step);
    return value;
}

uint8_t ReadDataRomWithOffset()
{
    const uint8_t mode = Reg()[DATA_MODE];
    const uint32_t base = ReadRegisters(DATA_BASE, 3);
    const uint32_t offset = Extend(ReadRegisters(DATA_OFFSET, 2), 16, mode & MODE_SIGNED_OFFSET);
    const uint8_t value = KorSpc7110DataRomByte(base + offset);
    if (((mode >> MODE_ACTION_SHIFT) & 3) == 3) WriteRegisters(DATA_BASE, 3, base + offset);
    return value;
}

void WriteOffset(uint8_t value, uint16_t address)
{
    Reg()[address] = value;
    Spc7110State.OffsetWrittenMask |= address == DATA_OFFSET ? 1 : 2;
    if (Spc7110State.OffsetWrittenMask != 3) return;
    Spc7110State.OffsetWrittenMask = 0;
    const uint8_t mode = Reg()[DATA_MODE];
    const bool isSigned = mode & MODE_SIGNED_OFFSET;
    const uint32_t base = ReadRegisters(DATA_BASE, 3);
    switch ((mode >> MODE_ACTION_SHIFT) & 3) {
    case 1: WriteRegisters(DATA_BASE, 3, base + Extend(Reg()[DATA_OFFSET], 8, isSigned)); break;
    case 2: WriteRegisters(DATA_BASE, 3, base + Extend(ReadRegisters(DATA_OFFSET, 2), 16, isSigned)); break;
    default: break;
    }
}

bool SignedMaths() { return Reg()[MATH_SIGNED] & 1; }

void Multiply()
{
    const uint32_t a = ReadRegisters(MATH_DIVIDEND, 2);
    const uint32_t b = ReadRegisters(MATH_MULTIPLIER, 2);
    const uint32_t product =
        SignedMaths()
            ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(a)) * static_cast<int16_t>(b))
            : a * b;
    WriteRegisters(MATH_RESULT, 4, product);
}

void Divide()
{
    const uint32_t dividend = ReadRegisters(MATH_DIVIDEND, 4);
    const uint32_t divisor = ReadRegisters(MATH_DIVISOR, 2);
    uint32_t quotient = 0;
    uint32_t remainder = dividend & 0xFFFF;
    if (divisor != 0) {
        if (SignedMaths()) {
            const auto n = static_cast<int32_t>(dividend);
            const auto d = static_cast<int16_t>(divisor);
            if (n == INT32_MIN && d == -1) {
                quotient = dividend;
                remainder = 0;
            } else {
                quotient = static_cast<uint32_t>(n / d);
                remainder = static_cast<uint32_t>(n % d);
            }
        } else {
            quotient = dividend / divisor;
            remainder = dividend % divisor;
        }
    }
    WriteRegisters(MATH_RESULT, 4, quotient);
    WriteRegisters(MATH_REMAINDER, 2, remainder);
}

} // namespace

uint8_t KorSpc7110DataRomByte(uint32_t offset)
{
    const uint32_t bytes = DataRomBytes();
    if (bytes == 0) return 0;
    return MemoryMap.RomImage[SPC7110_PROGRAM_ROM_BYTES + (offset & 0xFFFFFF) % bytes];
}

void KorSpc7110MapDataWindow(int window, uint8_t value)
{
    if (window < 0 || window > 2 || !MemoryMap.RomImage) return;
    const uint32_t bytes = DataRomBytes();
    for (int bank = 0; bank < 16; bank++) {
        BlockEntry entry = MAP_UNMAPPED;
        if (bytes > 0) {
            const uint32_t offset = (static_cast<uint32_t>(value & 7) * MB + bank * BANK_BYTES) % bytes;
            entry = EntryFor(MemoryMap.RomImage + SPC7110_PROGRAM_ROM_BYTES + offset);
        }
        for (int firstBank : {0xD0, 0x50}) {
            const int b = firstBank + 16 * window + bank;
            if (b >= 0x7E && b <= 0x7F) continue; // work RAM
            for (int block = 0; block < BLOCKS_PER_BANK; block++)
                MemoryMap.ReadMap[b * BLOCKS_PER_BANK + block] = entry;
        }
    }
    KorForgetFetchWindow();
}

void KorSpc7110Reset()
{
    std::memset(Reg() + 0x4800, 0, LAST_PORT - 0x4800 + 1);
    std::memset(&Spc7110State, 0, sizeof Spc7110State);
    for (int window = 0; window < 3; window++)
        Reg()[DATA_WINDOW + window] = static_cast<uint8_t>(window);
    KorSpc7110Restore();
    KorRtc4513ResetInterface();
}

void KorSpc7110Restore()
{
    for (int window = 0; window < 3; window++)
        KorSpc7110MapDataWindow(window, Reg()[DATA_WINDOW + window]);
    MapSram(Reg()[SRAM_ENABLE] & 0x80);
    KorSpc7110DecoderCheckLoaded(Spc7110State.Decoder);
    Spc7110State.OffsetWrittenMask &= 3;
}

uint8_t KorSpc7110Read(uint16_t address)
{
    switch (address) {
    case DECOMPRESSED_DATA: return ReadDecompressed();
    case DATA_READ: return ReadDataRomStepping();
    case DATA_READ_WITH_OFFSET: return ReadDataRomWithOffset();
    case MATH_STATUS: return 0;
    case RTC_DATA: return EmuSettings.Rtc4513 ? KorRtc4513ReadData() : 0;
    case RTC_STATUS: return EmuSettings.Rtc4513 ? KorRtc4513Status() : 0;
    default: return Reg()[address & 0x7FFF];
    }
}

void KorSpc7110Write(uint8_t value, uint16_t address)
{
    if (address >= MATH_RESULT && address <= MATH_REMAINDER + 1) return; // results are read-only
    switch (address) {
    case DECOMPRESSED_DATA:
    case DECOMPRESSION_STATUS:
    case DATA_READ:
    case DATA_READ_WITH_OFFSET:
    case MATH_STATUS: return;
    case SKIP_BYTES + 1:
        Reg()[address] = value;
        StartDecompression();
        return;
    case DATA_OFFSET:
    case DATA_OFFSET + 1: WriteOffset(value, address); return;
    case MATH_MULTIPLIER + 1:
        Reg()[address] = value;
        Multiply();
        return;
    case MATH_DIVISOR + 1:
        Reg()[address] = value;
        Divide();
        return;
    case SRAM_ENABLE:
        Reg()[address] = value;
        MapSram(value & 0x80);
        KorForgetFetchWindow();
        return;
    case DATA_WINDOW:
    case DATA_WINDOW + 1:
    case DATA_WINDOW + 2:
        Reg()[address] = value;
        KorSpc7110MapDataWindow(address - DATA_WINDOW, value);
        return;
    case RTC_SELECT:
        Reg()[address] = value;
        if (EmuSettings.Rtc4513) KorRtc4513Select(value);
        return;
    case RTC_DATA:
        if (EmuSettings.Rtc4513) KorRtc4513WriteData(value);
        return;
    default: Reg()[address & 0x7FFF] = value; return;
    }
}

const uint8_t* KorSpc7110DmaSource(uint16_t address, uint32_t byteCount, int32_t step)
{
    byteCount = std::clamp<uint32_t>(byteCount, 1, MAX_DMA_BYTES);
    for (uint32_t i = 0; i < byteCount; i++) {
        const auto port = static_cast<uint16_t>(address + static_cast<int32_t>(i) * step);
        TransferBytes[i] = port >= 0x4800 && port <= LAST_PORT ? KorSpc7110Read(port) : Reg()[port & 0x7FFF];
    }
    return TransferBytes;
}
