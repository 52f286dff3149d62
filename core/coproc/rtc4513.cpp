// The RTC-4513, an Epson calendar clock on one SPC7110 cartridge. The game selects it ($4840 bit 0),
// sends a command unit ($3 write, $C read) and a starting index through $4841, then reads or writes
// 4-bit registers, the index stepping after each and wrapping from $F to $0. Deselecting ends the
// exchange and clears the WRAP flags (bit 3 of the minute, hour, day, month and day-of-week high
// registers) and the TEST and RESET bits.
// Simplifications, as for the S-RTC: the clock does not run with time; its registers change only
// when the game writes them, and they are kept with the battery RAM. Writing a control register's
// 30ADJ or RESET bit is stored without acting on the time. The ready flag is always set.
#include "core/coproc/rtc4513.h"

#include <cstring>

#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/settings.h"

Rtc4513StateRecord Rtc4513State;

namespace {

constexpr uint8_t COMMAND_WRITE = 0x3;
constexpr uint8_t COMMAND_READ = 0xC;
constexpr uint8_t TIME_LOST = 0x8;
constexpr uint8_t WRAP_BIT = 0x8;
constexpr uint8_t CONTROL_F_TEST = 0x8;
constexpr uint8_t CONTROL_F_RESET = 0x1;
constexpr uint8_t READY = 0x80;

// Image layout: the 16 registers, then phase, command, index and selection.
constexpr int IMAGE_PHASE = 16;
constexpr int IMAGE_COMMAND = 17;
constexpr int IMAGE_INDEX = 18;
constexpr int IMAGE_SELECTED = 19;
static_assert(IMAGE_SELECTED + 1 == RTC4513_IMAGE_BYTES);

uint8_t* ImageInBatteryRam()
{
    const uint32_t ramBytes = BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode);
    if (!MemoryMap.BatteryRam || ramBytes + RTC4513_IMAGE_BYTES > BATTERY_RAM_BYTES) return nullptr;
    return MemoryMap.BatteryRam + ramBytes;
}

} // namespace

void KorRtc4513Reset()
{
    std::memset(&Rtc4513State, 0, sizeof Rtc4513State);
    Rtc4513State.Registers[RTC4513_SECONDS_HIGH] = TIME_LOST;
}

void KorRtc4513ResetInterface()
{
    Rtc4513State.Phase = RTC4513_IDLE;
    Rtc4513State.Command = 0;
    Rtc4513State.Index = 0;
    Rtc4513State.Selected = 0;
}

void KorRtc4513Select(uint8_t value)
{
    Rtc4513StateRecord& r = Rtc4513State;
    const bool select = value & 1;
    if (select && !r.Selected) {
        r.Phase = RTC4513_COMMAND;
    } else if (!select && r.Selected) {
        for (int index : {RTC4513_MINUTES_HIGH, RTC4513_HOURS_HIGH, RTC4513_DAY_HIGH, RTC4513_MONTH_HIGH,
                          RTC4513_DAY_OF_WEEK})
            r.Registers[index] &= static_cast<uint8_t>(~WRAP_BIT);
        r.Registers[RTC4513_CONTROL_F] &= static_cast<uint8_t>(~(CONTROL_F_TEST | CONTROL_F_RESET));
        r.Phase = RTC4513_IDLE;
    }
    r.Selected = select;
}

uint8_t KorRtc4513ReadData()
{
    Rtc4513StateRecord& r = Rtc4513State;
    if (r.Phase != RTC4513_DATA || r.Command != COMMAND_READ) return 0;
    const uint8_t value = r.Registers[r.Index & 0xF] & 0xF;
    r.Index = static_cast<uint8_t>((r.Index + 1) & 0xF);
    return value;
}

void KorRtc4513WriteData(uint8_t value)
{
    Rtc4513StateRecord& r = Rtc4513State;
    value &= 0xF;
    switch (r.Phase) {
    case RTC4513_COMMAND:
        r.Command = value;
        r.Phase = RTC4513_INDEX;
        break;
    case RTC4513_INDEX:
        r.Index = value;
        r.Phase = RTC4513_DATA;
        break;
    case RTC4513_DATA:
        if (r.Command != COMMAND_WRITE) break;
        r.Registers[r.Index & 0xF] = value;
        r.Index = static_cast<uint8_t>((r.Index + 1) & 0xF);
        break;
    default: break; // not selected
    }
}

uint8_t KorRtc4513Status() { return READY; }

void KorRtc4513WriteImage(uint8_t* image)
{
    const Rtc4513StateRecord& r = Rtc4513State;
    std::memcpy(image, r.Registers, RTC4513_REGISTER_COUNT);
    image[IMAGE_PHASE] = r.Phase;
    image[IMAGE_COMMAND] = r.Command;
    image[IMAGE_INDEX] = r.Index;
    image[IMAGE_SELECTED] = r.Selected;
}

void KorRtc4513ReadImage(const uint8_t* image)
{
    Rtc4513StateRecord& r = Rtc4513State;
    for (int i = 0; i < RTC4513_REGISTER_COUNT; i++)
        r.Registers[i] = image[i] & 0xF;
    r.Phase = image[IMAGE_PHASE] <= RTC4513_DATA ? image[IMAGE_PHASE] : static_cast<uint8_t>(RTC4513_IDLE);
    r.Command = image[IMAGE_COMMAND] & 0xF;
    r.Index = image[IMAGE_INDEX] & 0xF;
    r.Selected = image[IMAGE_SELECTED] & 1;
    if (!r.Selected) r.Phase = RTC4513_IDLE;
}

void KorRtc4513SaveState()
{
    if (!EmuSettings.Rtc4513) return;
    if (uint8_t* image = ImageInBatteryRam()) KorRtc4513WriteImage(image);
}

void KorRtc4513LoadState()
{
    if (!EmuSettings.Rtc4513) return;
    if (const uint8_t* image = ImageInBatteryRam()) KorRtc4513ReadImage(image);
}
