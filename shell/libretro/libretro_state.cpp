// Save states for the front end: a short header (the sound pacing the front end's frames depend
// on), the sound unit's run-time image (what a freeze file leaves out, so that play continues
// sample for sample), then the freeze file as plain bytes, padded to a size fixed for the loaded
// game, as rewind, run-ahead and netplay need.
#include <cstring>

#include "core/coproc/rtc4513.h"
#include "core/coproc/srtc.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/persist/freeze.h"
#include "core/settings.h"
#include "core/sound/sound_run_time.h"
#include "shell/libretro/libretro_core.h"
#include "shell/session.h"

namespace {

constexpr char IMAGE_MAGIC[4] = {'W', 'R', 'L', 'R'};
// Magic 4, freeze-file bytes 4, sound remainder 8; numbers big-endian as in the freeze file.
constexpr size_t IMAGE_HEADER_BYTES = 16;

size_t FixedImageBytes;

size_t FreezeOffset() { return IMAGE_HEADER_BYTES + KorSoundRunTimeBytes(); }

void PutBigEndian(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

uint64_t GetBigEndian(const uint8_t* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; i++)
        value = value << 8 | in[i];
    return value;
}

// The clock image's place: right after the battery RAM, where battery RAM files and freeze files
// keep it too; none when it does not fit. The S-RTC's image, or the RTC-4513's on the SPC7110 game.
uint32_t ClockBytes()
{
    return EmuSettings.SRtc ? SRTC_STATE_BYTES : EmuSettings.Rtc4513 ? RTC4513_IMAGE_BYTES : 0;
}

uint8_t* ClockPlace()
{
    const uint32_t ramBytes = BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode);
    const uint32_t clockBytes = ClockBytes();
    if (clockBytes == 0 || ramBytes + clockBytes > BATTERY_RAM_BYTES) return nullptr;
    return MemoryMap.BatteryRam + ramBytes;
}

// The image as the clock left it after the last frame; a difference means the front end wrote it.
uint8_t ClockSeen[SRTC_STATE_BYTES > RTC4513_IMAGE_BYTES ? SRTC_STATE_BYTES : RTC4513_IMAGE_BYTES];

} // namespace

void FixStateImageSize() { FixedImageBytes = FreezeOffset() + KorSavePositionToMemory(nullptr, 0); }

size_t StateImageBytes() { return FixedImageBytes; }

bool WriteStateImage(uint8_t* data, size_t size)
{
    if (size < FixedImageBytes) return false;
    const size_t offset = FreezeOffset();
    const size_t freezeBytes = KorSavePositionToMemory(data + offset, FixedImageBytes - offset);
    if (freezeBytes == 0) return false;
    std::memcpy(data, IMAGE_MAGIC, sizeof IMAGE_MAGIC);
    PutBigEndian(data + 4, freezeBytes, 4);
    PutBigEndian(data + 8, SoundPace.Remainder, 8);
    KorSaveSoundRunTime(data + IMAGE_HEADER_BYTES);
    std::memset(data + offset + freezeBytes, 0, size - offset - freezeBytes);
    return true;
}

bool ReadStateImage(const uint8_t* data, size_t size)
{
    const size_t offset = FreezeOffset();
    if (size < offset || std::memcmp(data, IMAGE_MAGIC, sizeof IMAGE_MAGIC) != 0) return false;
    const uint64_t freezeBytes = GetBigEndian(data + 4, 4);
    const uint64_t remainder = GetBigEndian(data + 8, 8);
    if (freezeBytes > size - offset || remainder >= SoundPace.Denominator) return false;
    if (!KorLoadPositionFromMemory(data + offset, freezeBytes)) return false;
    KorLoadSoundRunTime(data + IMAGE_HEADER_BYTES);
    SoundPace.Remainder = remainder;
    SoundPace.Owed = 0;
    FrameSound.Count = 0;
    ClockAfterFrame();
    return true;
}

uint8_t* ClockImage() { return ClockPlace(); }

size_t ClockImageBytes() { return ClockPlace() ? ClockBytes() : 0; }

void ClockBeforeFrame()
{
    uint8_t* place = ClockPlace();
    if (!place || std::memcmp(place, ClockSeen, ClockBytes()) == 0) return;
    if (EmuSettings.SRtc) {
        KorSrtcLoadState();
        KorSrtcResetRegisters();
    } else {
        KorRtc4513LoadState();
        KorRtc4513ResetInterface();
    }
}

void ClockAfterFrame()
{
    uint8_t* place = ClockPlace();
    if (!place) return;
    if (EmuSettings.SRtc)
        KorSrtcSaveState();
    else
        KorRtc4513SaveState();
    std::memcpy(ClockSeen, place, ClockBytes());
}
