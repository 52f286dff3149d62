// The image stage of loading a cartridge: read the image (plain, gzip, split or inside a ZIP
// archive), remove copier headers, patch, decide between LoROM and HiROM, undo interleaved dumps.
#include "core/cartridge/cartridge.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "archive/zip_image.h"
#include "core/cartridge/game_fixes.h"
#include "core/cartridge/image_order.h"
#include "core/cartridge/image_read.h"
#include "core/cartridge/image_score.h"
#include "core/cartridge/ips_patch.h"
#include "core/machine.h"
#include "core/platform.h"
#include "core/settings.h"

namespace {

constexpr int32_t MB = 0x100000;
constexpr int32_t IMAGE_LIMIT_BYTES = 6 * MB;
constexpr int32_t COPIER_HEADER_BYTES = 512;

// RomImage is zero from here on (the whole buffer is unknown until the first load clears it).
uint32_t RomImageDirtyBytes = ROM_IMAGE_BYTES;

// Zeros RomImage from `from` to its end.
void ClearRomImageFrom(MemoryMapRecord& memory, uint32_t from)
{
    if (from < RomImageDirtyBytes) std::memset(memory.RomImage + from, 0, RomImageDirtyBytes - from);
    RomImageDirtyBytes = std::min(RomImageDirtyBytes, from);
}

bool StartsWith(const uint8_t* bytes, const char* text)
{
    return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

bool IsZipName(const std::string& fileName)
{
    return fileName.size() >= 4 && strcasecmp(fileName.c_str() + fileName.size() - 4, ".zip") == 0;
}

// One pass of reading: the image bytes in RomImage, the total size and the headers removed.
bool ReadImage(const CartridgeFiles& files, MemoryMapRecord& memory, int32_t* totalBytes)
{
    int32_t headers = 0;
    if (IsZipName(files.Name) && !files.Parts.empty()) {
        const CopierHeaderChoice choice{EmuSettings.AssumeHeader != 0, EmuSettings.AssumeNoHeader != 0};
        const FileBytes archive = files.Parts.front();
        *totalBytes = LoadZipImageFromMemory(archive.data(), archive.size(), memory.RomImage,
                                             IMAGE_READ_LIMIT_BYTES, &headers, choice);
        if (*totalBytes <= 0 || *totalBytes > IMAGE_READ_LIMIT_BYTES) return false;
    } else if (!ReadImageParts(files.Parts, memory.RomImage, totalBytes, &headers)) {
        return false;
    }
    memory.CopierHeaderCount = headers;
    memory.RomFileName = files.Name;
    // Nothing of the previous cartridge shows through gaps that a patch leaves.
    KorNoteRomImageWritten(static_cast<uint32_t>(*totalBytes));
    ClearRomImageFrom(memory, static_cast<uint32_t>(*totalBytes));
    return true;
}

void ReportHeaderCount(int32_t headers)
{
    const char* text = headers == 0   ? "No ROM file header found."
                       : headers == 1 ? "Found ROM file header (and ignored it)."
                                      : "Found multiple ROM file headers (and ignored them).";
    KorNotify(NOTIFY_INFO, MESSAGE_HEADERS, text);
}

// An image with no header found may still start with one: when the header page 512 bytes further
// scores better than the chosen one, the first 512 bytes are dropped.
void DropUnnoticedHeader(MemoryMapRecord& memory, int32_t* totalBytes, int hiScore, int loScore)
{
    if (memory.CopierHeaderCount != 0 || EmuSettings.AssumeNoHeader || *totalBytes < COPIER_HEADER_BYTES)
        return;
    const uint8_t* rom = memory.RomImage;
    const bool hiWins = hiScore > loScore;
    const int skippedScore = ScoreHeader(rom, memory.RomSize, hiWins, true);
    if (skippedScore <= (hiWins ? hiScore : loScore)) return;
    std::memmove(memory.RomImage, memory.RomImage + COPIER_HEADER_BYTES, *totalBytes - COPIER_HEADER_BYTES);
    *totalBytes -= COPIER_HEADER_BYTES;
    KorNotify(NOTIFY_INFO, MESSAGE_HEADER_GUESSED,
              "Try specifying the -nhd command line option if the game doesn't work\n");
}

void ZeroBeyondImage(MemoryMapRecord& memory)
{
    ClearRomImageFrom(memory, static_cast<uint32_t>(memory.RomSize));
}

// A 5 MB dump of one game stored with its last megabyte at the end, and a second copy of the
// header found there.
bool IsRotatedFiveMegabyteImage(const MemoryMapRecord& memory)
{
    const uint8_t* rom = memory.RomImage;
    return memory.RomSize == 5 * MB && StartsWith(rom + 0x40FFC0, "DAIKAIJYUMONOGATARI2") &&
           StartsWith(rom + 0x40FFB0, "18AE6J") && std::memcmp(rom + 0x40FFB0, rom + 0xFFB0, 48) != 0;
}

bool AnyFormatSwitchOn()
{
    const EmuSettingsRecord& s = EmuSettings;
    return s.AssumeHiRom || s.AssumeLoRom || s.AssumeInterleaved || s.AssumeInterleaveGd24 ||
           s.AssumeNotInterleaved || s.AssumePal || s.AssumeSuperFx || s.AssumeDsp1 || s.AssumeSa1 ||
           s.AssumeC4 || s.AssumeSdd1;
}

struct TypeChoice {
    bool Suspect;            // the map mode byte contradicts the chosen type: maybe interleaved
    bool ExtendedInterleave; // an extended HiROM image in interleaved order
};

TypeChoice ChooseType(MemoryMapRecord& memory, int hiScore, int loScore)
{
    const EmuSettingsRecord& s = EmuSettings;
    const uint8_t* rom = memory.RomImage;
    TypeChoice choice = {s.AssumeInterleaved || s.AssumeInterleaveGd24, false};
    if (s.AssumeLoRom || (!s.AssumeHiRom && loScore >= hiScore)) {
        memory.IsLoRom = 1;
        memory.IsHiRom = 0;
        const uint8_t mapMode = rom[0x7FD5];
        if ((mapMode >> 4) == 2 || (mapMode >> 4) == 3) {
            if ((mapMode & 0xF) == 1 && !StartsWith(rom + 0x7FC0, "TREASURE HUNTER G")) choice.Suspect = true;
            if ((mapMode & 0xF) == 5) choice.Suspect = choice.ExtendedInterleave = true;
        }
    } else {
        memory.IsHiRom = 1;
        memory.IsLoRom = 0;
        const uint8_t mapMode = rom[0xFFD5];
        if (((mapMode >> 4) == 2 || (mapMode >> 4) == 3) && ((mapMode & 0xF) == 0 || (mapMode & 0xF) == 3))
            choice.Suspect = true;
    }
    return choice;
}

void ApplyKnownTitles(MemoryMapRecord& memory, TypeChoice& choice)
{
    uint8_t* rom = memory.RomImage;
    if (StartsWith(rom + 0x7FC0, "YUYU NO QUIZ DE GO!GO!") ||
        StartsWith(rom + 0x7FC0, "SP MOMOTAROU DENTETSU2")) {
        memory.IsLoRom = 1;
        memory.IsHiRom = 0;
        choice.Suspect = false;
    } else if (memory.RomSize == MB && StartsWith(rom + 0xFFC0, "WWF SUPER WRESTLEMANIA")) {
        ReorderHiRomDumpAsLoRom(rom);
        KorNoteRomImageWritten(IMAGE_LIMIT_BYTES);
        memory.IsLoRom = 1;
        memory.IsHiRom = 0;
        ZeroBeyondImage(memory);
    }
}

void Deinterleave(MemoryMapRecord& memory, bool extendedInterleave)
{
    ImageOrderRetry.Done = 1;
    KorNotify(NOTIFY_INFO, MESSAGE_INTERLEAVED, "ROM image is in interleaved format - converting...");
    const int bankCount = memory.RomSize / 0x10000;
    UnitOrder order;
    if (extendedInterleave) {
        order = ExtendedHiRomOrder();
        memory.IsHiRom = 1;
        memory.IsLoRom = 0;
    } else if (EmuSettings.AssumeInterleaveGd24) {
        order = Gd24Order(2 * bankCount);
    } else {
        std::swap(memory.IsLoRom, memory.IsHiRom);
        order = InterleavedOrder(bankCount);
    }
    KorNoteRomImageWritten(static_cast<uint32_t>(order.size()) * IMAGE_UNIT_BYTES);
    ApplyUnitOrder(memory.RomImage, std::move(order));
}

bool TypeLied(const MemoryMapRecord& memory)
{
    const int hiScore = ScoreHeader(memory.RomImage, memory.RomSize, true, false);
    const int loScore = ScoreHeader(memory.RomImage, memory.RomSize, false, false);
    return (memory.IsHiRom && (loScore >= hiScore || hiScore < 0)) ||
           (memory.IsLoRom && (hiScore > loScore || loScore < 0));
}

} // namespace

void KorNoteRomImageWritten(uint32_t endBytes)
{
    RomImageDirtyBytes = std::max(RomImageDirtyBytes, std::min(endBytes, ROM_IMAGE_BYTES));
}

int KorPrepareCartridgeImage(MemoryMapRecord& memory, const CartridgeFiles& files,
                             int* extendedHiRomInterleaved)
{
    if (files.Name.empty() || !memory.RomImage) return 0;
    KorClearGameFixes();
    std::memset(memory.SpareArea, 0, SPARE_AREA_BYTES);
    ImageOrderRetry.Done = 0;
    memory.RomSize = 0;

    bool extendedInterleave = false; // the image was an interleaved extended HiROM, now put in order
    for (bool retried = false;;) {
        extendedInterleave = false;
        int32_t totalBytes = 0;
        if (!ReadImage(files, memory, &totalBytes)) return 0;
        ReportHeaderCount(memory.CopierHeaderCount);
        ApplyIpsPatch(memory, files.Patch.data(), files.Patch.size(), memory.CopierHeaderCount != 0,
                      &totalBytes);

        const int hiScore = ScoreHeader(memory.RomImage, memory.RomSize, true, false);
        const int loScore = ScoreHeader(memory.RomImage, memory.RomSize, false, false);
        DropUnnoticedHeader(memory, &totalBytes, hiScore, loScore);
        memory.RomSize = totalBytes & ~0x1FFF;
        ZeroBeyondImage(memory);
        // Less than 8 KB holds no cartridge: nothing of it would be used.
        if (memory.RomSize == 0) return 0;

        if (IsRotatedFiveMegabyteImage(memory)) {
            KorNoteRomImageWritten(IMAGE_LIMIT_BYTES);
            RotateFiveMegabyteImage(memory.RomImage);
        }
        TypeChoice choice = ChooseType(memory, hiScore, loScore);
        if (!AnyFormatSwitchOn()) ApplyKnownTitles(memory, choice);
        if (EmuSettings.AssumeNotInterleaved || !choice.Suspect) break;

        Deinterleave(memory, choice.ExtendedInterleave);
        extendedInterleave = choice.ExtendedInterleave;
        if (!TypeLied(memory) || retried) break;
        // The map mode byte was wrong, not the order: read the image again as it stands, and keep
        // treating images as not interleaved from now on.
        retried = true;
        KorNotify(NOTIFY_INFO, MESSAGE_TYPE_LIED, "ROM lied about its type! Trying again.");
        EmuSettings.AssumeNotInterleaved = 1;
        EmuSettings.AssumeInterleaved = 0;
    }

    *extendedHiRomInterleaved = extendedInterleave;
    return 1;
}
