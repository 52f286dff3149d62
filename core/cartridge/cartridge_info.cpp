#include "core/cartridge/cartridge_info.h"
#include "core/coproc/cart_chips.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t FIVE_MB = 0x500000;

const char* const MemoryKindNames[3] = {"ROM", "ROM+RAM", "ROM+RAM+BAT"};
const char* const CoprocessorNames[16] = {
    "DSP1",    "SuperFX", "OBC1",     "SA-1",     "S-DD1",    "S-RTC",    "CoPro#6",  "CoPro#7",
    "CoPro#8", "CoPro#9", "CoPro#10", "CoPro#11", "CoPro#12", "CoPro#13", "CoPro#14", "CoPro-Custom",
};

// One 5 MB HiROM cartridge sums its last megabyte once, not repeated up to 8 MB.
bool SumsRemainderOnce(const MemoryMapRecord& memory)
{
    static const uint8_t headerTail[7] = {0x3A, 0xF9, 0x0D, 0x03, 0x00, 0x33, 0x00};
    const uint8_t* rom = memory.RomImage;
    return memory.RomSize == FIVE_MB && memory.IsHiRom && std::memcmp(rom + 0xFFB0, "18AZ", 4) == 0 &&
           std::memcmp(rom + 0xFFD5, headerTail, sizeof headerTail) == 0;
}

// The sum of `count` bytes, eight at a time: each 64-bit word adds its bytes into four 16-bit lanes,
// which are folded out before they could overflow (64 words add at most 64 x 510 to a lane).
uint32_t SumBytes(const uint8_t* bytes, uint32_t count)
{
    constexpr uint64_t LOW_BYTES = 0x00FF00FF00FF00FFull;
    constexpr uint32_t WORDS_PER_FOLD = 64;
    uint32_t sum = 0;
    uint32_t at = 0;
    while (count - at >= 8 * WORDS_PER_FOLD) {
        uint64_t lanes = 0;
        for (uint32_t word = 0; word < WORDS_PER_FOLD; word++, at += 8) {
            uint64_t value;
            std::memcpy(&value, bytes + at, 8);
            lanes += (value & LOW_BYTES) + ((value >> 8) & LOW_BYTES);
        }
        sum += static_cast<uint32_t>((lanes & 0xFFFF) + (lanes >> 16 & 0xFFFF) + (lanes >> 32 & 0xFFFF) +
                                     (lanes >> 48));
    }
    for (; at < count; at++)
        sum += bytes[at];
    return sum;
}

} // namespace

uint32_t CartridgeImageSum(const uint8_t* romImage, int32_t romSize, bool addRemainderOnce)
{
    if (romSize <= 0) return 0;
    uint32_t powerBytes = 1;
    while (powerBytes * 2 <= static_cast<uint32_t>(romSize))
        powerBytes *= 2;
    const uint32_t remainderBytes = static_cast<uint32_t>(romSize) - powerBytes;
    uint32_t sum = SumBytes(romImage, powerBytes);
    if (remainderBytes > 0) {
        const uint32_t remainderSum = SumBytes(romImage + powerBytes, remainderBytes);
        sum += addRemainderOnce ? remainderSum : remainderSum * (powerBytes / remainderBytes);
    }
    return sum;
}

bool CartridgeChecksumIsGood(const MemoryMapRecord& memory)
{
    // A header whose checksum and complement disagree needs no sum.
    if (memory.HeaderChecksum + memory.HeaderComplement != 0xFFFF) return false;
    uint32_t sum = CartridgeImageSum(memory.RomImage, memory.RomSize, SumsRemainderOnce(memory));
    // SPC7110 images are summed as they are, a 3 MB one twice over (as if 6 MB).
    const bool spc7110 = memory.IsHiRom && (memory.ChipTypeByte == 0xF5 || memory.ChipTypeByte == 0xF9);
    if (spc7110 && memory.RomSize > 0) {
        sum = SumBytes(memory.RomImage, static_cast<uint32_t>(memory.RomSize));
        if (memory.RomSize == 3 * 0x100000) sum *= 2;
    }
    return static_cast<int32_t>(sum & 0xFFFF) == memory.HeaderChecksum;
}

std::string CartridgeSizeText(uint8_t romSizeByte)
{
    if (romSizeByte < 7 || romSizeByte > 30) return "Corrupt";
    return std::to_string(1 << (romSizeByte - 7)) + "Mbits";
}

std::string CartridgeContentsText(uint8_t chipTypeByte)
{
    if (chipTypeByte == 0) return "ROM only";
    if (chipTypeByte == 0xF3) return "ROM+Cx4"; // the custom chip byte the Capcom Cx4 carts carry
    // Custom chips named by the whole byte ($x9: with the RTC-4513).
    if (chipTypeByte == 0xF5) return "ROM+RAM+BAT+SPC7110";
    if (chipTypeByte == 0xF9) return "ROM+RAM+BAT+SPC7110+RTC-4513";
    const int kind = chipTypeByte & 0x0F;
    std::string text = MemoryKindNames[kind % 3];
    if (kind > 2) text = text + "+" + CoprocessorNames[chipTypeByte >> 4];
    return text;
}

std::string CartridgeBatteryRamText(const MemoryMapRecord& memory)
{
    if (memory.BatteryRamSizeCode > 16) return "Corrupt";
    return std::to_string((memory.BatteryRamMask + 1) / 1024) + "Kb";
}

std::string BuildCartridgeInfoLine(const MemoryMapRecord& memory, bool checksumGood, bool pal)
{
    char mode[8];
    std::snprintf(mode, sizeof mode, "%02x", memory.MapModeByte & 0xEF);
    char line[256];
    std::snprintf(line, sizeof line,
                  "\"%s\" [%s] %s, %s, Type: %s, Mode: %s, TV: %s, S-RAM: %s, ROMId: %s Company: %2.2s",
                  memory.RomName, checksumGood ? "checksum ok" : "bad checksum",
                  memory.IsHiRom ? "HiROM" : "LoROM", CartridgeSizeText(memory.RomSizeByte).c_str(),
                  KorCartridgeTypeText(memory.ChipTypeByte).c_str(), mode, pal ? "PAL" : "NTSC",
                  CartridgeBatteryRamText(memory).c_str(), memory.RomId, memory.MakerCode);
    return line;
}
