// Cartridge set-up: reads the internal header of the loaded image, detects the coprocessors, picks
// the memory layout, checks the checksum, chooses PAL or NTSC timing and describes the cartridge.
#include <cstring>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/cartridge_info.h"
#include "core/cartridge/game_fixes.h"
#include "core/cartridge/image_score.h"
#include "core/cartridge/layouts.h"
#include "core/coproc/cart_chips.h"
#include "core/coproc/superfx.h"
#include "core/machine.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"

std::string CartridgeInfoLine;

namespace {

// The title field runs from $C0 up to the map-mode byte at $D5, so RomName needs room for 21 bytes
// plus the terminator that CopyHeader writes.
constexpr int TITLE_BYTES = 21;

// Compares only as many bytes as the text has, so a title matches by its start; the image's title
// bytes carry no terminator of their own.
bool StartsWith(const uint8_t* bytes, const char* text)
{
    return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

// Offsets within a header page ($7F00 or $FF00).
enum HeaderOffset : uint32_t {
    MAKER_CODE = 0xB0,
    GAME_CODE = 0xB2,
    TITLE = 0xC0,
    MAP_MODE = 0xD5,
    CHIP_TYPE = 0xD6,
    ROM_SIZE = 0xD7,
    BATTERY_RAM_SIZE = 0xD8,
    COUNTRY = 0xD9,
    COMPLEMENT = 0xDC,
    CHECKSUM = 0xDE,
};

// Checksum and complement are stored low byte first: $34 at $DE and $12 at $DF give $1234.
void CopyHeader(MemoryMapRecord& memory, const uint8_t* page)
{
    memory.BatteryRamSizeCode = page[BATTERY_RAM_SIZE];
    memory.MapModeByte = page[MAP_MODE];
    memory.ChipTypeByte = page[CHIP_TYPE];
    memory.RomSizeByte = page[ROM_SIZE];
    memory.HeaderChecksum = page[CHECKSUM] | page[CHECKSUM + 1] << 8;
    memory.HeaderComplement = page[COMPLEMENT] | page[COMPLEMENT + 1] << 8;
    std::memcpy(memory.RomId, page + GAME_CODE, 4);
    std::memcpy(memory.MakerCode, page + MAKER_CODE, 2);
    std::memcpy(memory.RomName, page + TITLE, TITLE_BYTES);
    memory.RomName[TITLE_BYTES] = 0;
}

// Header chip byte: low nibble above 2 means a coprocessor, high nibble picks which. Dsp1 is only
// ever set here, so a forced DSP-1 from set-up stands. HiROM images return before the SuperFX and
// Cx4 tests, leaving both at the zero set-up gave them.
void DetectCoprocessors(const MemoryMapRecord& memory)
{
    EmuSettingsRecord& s = EmuSettings;
    const int kind = memory.ChipTypeByte & 0x0F;
    const int chip = memory.ChipTypeByte >> 4;
    if (!s.AssumeNoDsp1 && kind > 2 && chip == 0) s.Dsp1 = 1;
    s.Sdd1 = s.AssumeSdd1 || (!s.AssumeNoSdd1 && chip == 4);
    if (memory.IsHiRom) return;
    s.SuperFx = s.AssumeSuperFx || (!s.AssumeNoSuperFx && chip == 1);
    // Chipset $F3 (custom chip, ROM only) is the Cx4, whatever the title.
    s.C4 = s.AssumeC4 || (memory.ChipTypeByte == 0xF3 && !s.AssumeNoC4);
}

// The order of tests decides ties: SuperFX, then SA-1, each clearing the other chips, then map
// mode, then titles. Example: chip byte $35 with mode $23 gives kind 5 and chip 3, so SA-1.
MemoryLayout ChooseLoRomLayout(MemoryMapRecord& memory, const uint8_t* title)
{
    EmuSettingsRecord& s = EmuSettings;
    // Clearing bit 4 makes the fast and slow variants of a map mode compare alike: $35 and $25
    // both give $25.
    const int mapMode = memory.MapModeByte & 0xEF;
    const int kind = memory.ChipTypeByte & 0x0F;
    const int chip = memory.ChipTypeByte >> 4;
    if (s.SuperFx) {
        s.MultiTapActive = s.Dsp1 = s.Sa1 = s.C4 = s.Sdd1 = 0;
        return MemoryLayout::SuperFx;
    }
    if (s.AssumeSa1 || (!s.AssumeNoSa1 && mapMode == 0x23 && kind > 3 && chip == 3)) {
        s.Sa1 = 1;
        s.MultiTapActive = s.Dsp1 = s.C4 = s.Sdd1 = 0;
        return MemoryLayout::Sa1;
    }
    if (mapMode == 0x25) return MemoryLayout::ExtendedHiRom;
    if (StartsWith(title, "SOUND NOVEL-TCOOL") || StartsWith(title, "DERBY STALLION 96")) {
        s.Dsp1 = 0;
        return MemoryLayout::LoRom24Mbit;
    }
    if (StartsWith(title, "THOROUGHBRED BREEDER3") || StartsWith(title, "RPG-TCOOL 2")) {
        s.Dsp1 = 0;
        return MemoryLayout::LoRomLinearSram;
    }
    if (StartsWith(title, "DEZAEMON  ")) {
        s.Dsp1 = 0;
        return MemoryLayout::LoRomFourMirrors;
    }
    if (StartsWith(title, "ADD-ON BASE CASSETE")) {
        s.MultiTapActive = s.MouseActive = s.SuperScopeActive = s.Dsp1 = 0;
        // Code 3 later becomes the 8 KB mask $1FFF in BatteryRamMaskFor.
        memory.BatteryRamSizeCode = 3;
        return MemoryLayout::SufamiBase;
    }
    if (mapMode == 0x22 && StartsWith(title, "Super Street Fighter")) return MemoryLayout::LinearBankLoRom;
    return MemoryLayout::LoRom;
}

MemoryLayout ChooseHiRomLayout(const MemoryMapRecord& memory, const uint8_t* title)
{
    const int mapMode = memory.MapModeByte & 0xEF;
    if (mapMode == 0x25) return MemoryLayout::ExtendedHiRom;
    if (mapMode == 0x22 && StartsWith(title, "Super Street Fighter")) return MemoryLayout::LinearBankLoRom;
    return MemoryLayout::HiRom;
}

void ChooseTiming(MemoryMapRecord& memory, uint8_t country)
{
    EmuSettingsRecord& s = EmuSettings;
    // A forced NTSC wins over a forced PAL; otherwise country codes 0 and 1 give NTSC, 2 and above
    // PAL.
    s.Pal = s.AssumeNtsc ? 0 : s.AssumePal ? 1 : country >= 2;
    s.FrameMicros = s.Pal ? s.FrameMicrosPal : s.FrameMicrosNtsc;
    memory.FramesPerSecond = s.Pal ? 50 : 60;
}

// The title ends at a zero byte; trailing spaces are padding.
void TrimTitle(char* title)
{
    size_t length = strnlen(title, TITLE_BYTES);
    while (length > 0 && title[length - 1] == ' ')
        length--;
    title[length] = 0;
}

// The mask field is 16 bits wide: 64 KB and more all mask to $FFFF.
uint16_t BatteryRamMaskFor(uint8_t sizeCode)
{
    if (sizeCode == 0) return 0;
    // Code n gives 1 KB shifted by n, minus one: code 3 gives $1FFF, code 5 gives $7FFF; from code
    // 7 up the value would no longer fit in 16 bits.
    return sizeCode >= 6 ? 0xFFFF : static_cast<uint16_t>((1024u << sizeCode) - 1);
}

void MakePrintable(char* text, size_t bytes)
{
    for (size_t i = 0; i < bytes; i++) {
        const auto c = static_cast<uint8_t>(text[i]);
        // Bytes of 128 and above are kept, so half-width katakana titles stay as they are.
        if (c < 32 || c == 127) text[i] = '?';
    }
}

} // namespace

// Returns 1 once the cartridge is set up, 0 when KorFindCartridgeChips fails; the chip and
// peripheral flags are reset first so nothing carries over from the previous cartridge.
int KorSetupCartridge(MemoryMapRecord& memory, int extendedHiRomInterleaved)
{
    EmuSettingsRecord& s = EmuSettings;
    // One bank per 32 KB of image: 1 MB gives 32.
    KorGsuSetRomBanks(memory.RomSize / 0x8000);
    s.MultiTapActive = s.MultiTapRequest;
    s.MouseActive = s.MouseRequest;
    s.SuperScopeActive = s.SuperScopeRequest;
    s.Dsp1 = s.AssumeDsp1;
    s.SuperFx = s.Sa1 = s.C4 = s.Sdd1 = s.SRtc = 0;
    s.Spc7110 = s.Rtc4513 = 0;
    std::memset(memory.BlockHoldsRam, 0, sizeof memory.BlockHoldsRam);
    std::memset(memory.BlockHoldsRom, 0, sizeof memory.BlockHoldsRom);
    std::memset(memory.RomId, 0, sizeof memory.RomId);
    std::memset(memory.MakerCode, 0, sizeof memory.MakerCode);

    // IsHiRom must already be decided by the caller; it picks both the header page and the layout
    // chooser.
    const uint8_t* page = memory.RomImage + (memory.IsHiRom ? HIROM_HEADER_PAGE : LOROM_HEADER_PAGE);
    const uint8_t* title = page + TITLE;
    CopyHeader(memory, page);
    DetectCoprocessors(memory);
    if (!KorFindCartridgeChips(memory)) {
        KorNotify(NOTIFY_ERROR, MESSAGE_FIRMWARE_MISSING, CartridgeLoadProblem.c_str());
        // The layout is left unbuilt and CartridgeInfoLine keeps the previous cartridge's text.
        return 0;
    }

    // The SPC7110 by its chipset byte ($F9: with the RTC-4513), in a HiROM image.
    if (memory.IsHiRom && (memory.ChipTypeByte == 0xF5 || memory.ChipTypeByte == 0xF9)) {
        s.Spc7110 = 1;
        s.Rtc4513 = memory.ChipTypeByte == 0xF9;
    }
    const MemoryLayout layout = s.Spc7110        ? MemoryLayout::Spc7110
                                : memory.IsHiRom ? ChooseHiRomLayout(memory, title)
                                                 : ChooseLoRomLayout(memory, title);
    LayoutOptions options;
    options.Dsp1 = s.Dsp1;
    options.C4 = s.C4;
    options.Deinterleaved = extendedHiRomInterleaved != 0;
    KorBuildLayout(layout, options);
    KorMapCartridgeChips(memory);

    // Computed after the layout is built, on the image as it lies in RomImage.
    const bool checksumGood = CartridgeChecksumIsGood(memory);
    ChooseTiming(memory, page[COUNTRY]);
    TrimTitle(memory.RomName);
    if (s.SuperFx) {
        memory.BatteryRamMask = 0xFFFF;
        // Code 16 is the largest CartridgeBatteryRamText accepts; with mask $FFFF it shows 64Kb.
        memory.BatteryRamSizeCode = 16;
    } else {
        memory.BatteryRamMask = BatteryRamMaskFor(memory.BatteryRamSizeCode);
    }
    // These defaults are set before KorApplyGameFixes, which may clear the skip or change the
    // cycle unit to 13 or 15.
    s.IdleLoopSkip = s.IdleLoopSkipDefault;
    SpcCore.CycleUnit = 21; // master cycles per SPC700 cycle
    KorApplyGameFixes();

    // Runs after KorApplyGameFixes, so game matching sees the raw title bytes; the length is taken
    // after TrimTitle.
    MakePrintable(memory.RomName, std::strlen(memory.RomName));
    MakePrintable(memory.RomId, 4);
    MakePrintable(memory.MakerCode, 2);
    CartridgeInfoLine = BuildCartridgeInfoLine(memory, checksumGood, s.Pal);
    KorNotify(NOTIFY_INFO, MESSAGE_INFO_LINE, CartridgeInfoLine.c_str());
    return 1;
}
