#include "core/persist/battery_ram.h"

#include <algorithm>
#include <cstring>

#include "core/cartridge/game_fixes.h"
#include "core/coproc/rtc4513.h"
#include "core/coproc/sdd1.h"
#include "core/coproc/srtc.h"
#include "core/persist/file_layer.h"
#include "core/platform.h"
#include "core/settings.h"

BatteryRamTimerRecord BatteryRamTimer;

namespace {
// Some dumps of battery RAM carry a 512-byte copier header in front of the RAM.
constexpr uint32_t FILE_HEADER_BYTES = 512;
} // namespace

void KorBatteryRamFrameEnd()
{
    BatteryRamTimerRecord& timer = BatteryRamTimer;
    if (!timer.Changed) return;
    if (timer.FramesLeft == 0) {
        timer.FramesLeft = EmuSettings.BatteryRamSaveDelay * MemoryMap.FramesPerSecond;
        if (timer.FramesLeft <= 0) {
            timer.FramesLeft = 0;
            timer.Changed = 0;
        }
    } else if (--timer.FramesLeft == 0) {
        Platform.SaveBatteryRamNow();
        timer.Changed = 0;
    }
}

uint32_t BatteryRamFileBytes(uint8_t sizeCode)
{
    if (sizeCode == 0) return 0;
    return sizeCode >= 7 ? BATTERY_RAM_BYTES : 1024u << sizeCode;
}

int LoadBatteryRamFromBytes(MemoryMapRecord& memory, const uint8_t* file, size_t fileBytes, bool found)
{
    const uint32_t ramBytes = BatteryRamFileBytes(memory.BatteryRamSizeCode);
    std::memset(memory.BatteryRam, GameFixes.SramFillValue, BATTERY_RAM_BYTES);
    // Also with battery RAM: every save writes the whole log, which would drop the file's entries.
    if (EmuSettings.Sdd1) KorSdd1LoadLog();
    // Without battery RAM an S-RTC cartridge's file still holds its clock.
    if (ramBytes == 0 && !EmuSettings.SRtc) return 1;
    if (!found) {
        KorSrtcReset();
        KorRtc4513Reset();
        return 0;
    }
    const uint32_t readBytes = static_cast<uint32_t>(std::min<size_t>(fileBytes, BATTERY_RAM_BYTES));
    if (readBytes) std::memcpy(memory.BatteryRam, file, readBytes);
    if (readBytes == ramBytes + FILE_HEADER_BYTES) {
        std::memmove(memory.BatteryRam, memory.BatteryRam + FILE_HEADER_BYTES, ramBytes);
        std::memset(memory.BatteryRam + ramBytes, GameFixes.SramFillValue, FILE_HEADER_BYTES);
    }
    if (readBytes == ramBytes + SRTC_STATE_BYTES) {
        KorSrtcLoadState();
        KorSrtcResetRegisters();
    } else {
        KorSrtcReset();
    }
    // The RTC-4513's clock follows the RAM the same way.
    // Older writers kept the image without its host time.
    if (EmuSettings.Rtc4513 && (readBytes == ramBytes + RTC4513_IMAGE_BYTES ||
                                readBytes == ramBytes + RTC4513_IMAGE_BYTES_WITHOUT_TIME)) {
        KorRtc4513LoadState();
        KorRtc4513ResetInterface();
    } else {
        KorRtc4513Reset();
    }
    return 1;
}

uint32_t PrepareBatteryRamFile(MemoryMapRecord& memory)
{
    uint32_t fileBytes = BatteryRamFileBytes(memory.BatteryRamSizeCode);
    // The clock goes directly after the RAM; with 128 KB of RAM there is no room for it in the
    // buffer, and it is left out rather than written past the end.
    if (EmuSettings.SRtc && fileBytes + SRTC_STATE_BYTES <= BATTERY_RAM_BYTES) {
        KorSrtcSaveState();
        fileBytes += SRTC_STATE_BYTES;
    }
    if (EmuSettings.Rtc4513 && fileBytes + RTC4513_IMAGE_BYTES <= BATTERY_RAM_BYTES) {
        KorRtc4513SaveState();
        fileBytes += RTC4513_IMAGE_BYTES;
    }
    if (EmuSettings.Sdd1) KorSdd1SaveLog();
    return memory.RomFileName.empty() ? 0 : fileBytes;
}

bool HasBatteryRamFile(const MemoryMapRecord& memory)
{
    return !memory.RomFileName.empty() && (memory.BatteryRamSizeCode != 0 || EmuSettings.SRtc);
}

int SaveBatteryRam(MemoryMapRecord& memory, const char* path)
{
    const uint32_t fileBytes = PrepareBatteryRamFile(memory);
    if (fileBytes == 0 || !path) return 0;
    return ReplaceFileWhole(path, memory.BatteryRam, fileBytes);
}
