// The RTC-4513, an Epson calendar clock on one SPC7110 cartridge. The game selects it ($4840 bit 0),
// sends a command unit ($3 write, $C read) and a starting index through $4841, then reads or writes
// 4-bit registers, the index stepping after each and wrapping from $F to $0. Deselecting ends the
// exchange and clears the WRAP flags (bit 3 of the minute, hour, day, month and day-of-week high
// registers) and the TEST and RESET bits.
// The clock runs with the host's time (Platform.HostSeconds): the image keeps the host time its
// registers stand at, and when the game selects the chip, or the image is saved, the registers move
// on by the seconds passed since, also across the time the program was closed (the battery file
// and freeze files carry the image). Without a host clock (0) the registers change only when the
// game writes them.
// Simplifications and choices where the documentation is open:
// - Time moves in whole seconds, between accesses only: a selected exchange sees a still clock, so
//   the WRAP flags are never set. The clock stands while STOP (register F bit 1) is 0, while HOLD
//   (D bit 0) or RESET (F bit 0) is set; a clock reset with the time lost starts stopped.
// - Writing 30ADJ or RESET is stored without acting on the time. The ready flag is always set.
// - The calendar counts every fourth year (BCD year 00, 04, ...) as a leap year; with the calendar
//   off (D bit 1 = 0) only seconds, minutes and hours count, the date bytes stay user RAM. In
//   12-hour mode (F bit 2 = 0) hours run 12, 1 ... 11 with the PM flag; in 24-hour mode the PM flag
//   is left as written. A value out of range is reduced at the next advance and its excess carried
//   (a minute of 75 becomes 15 and adds an hour).
// - An image from an older writer (20 bytes, no host time) starts counting from the first access.
#include "core/coproc/rtc4513.h"

#include <cstring>

#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/platform.h"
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
constexpr uint8_t CONTROL_D_HOLD = 0x1;
constexpr uint8_t CONTROL_D_CALENDAR = 0x2;
constexpr uint8_t CONTROL_F_STOP_CLEAR = 0x2; // 1 = the clock runs
constexpr uint8_t CONTROL_F_24_HOURS = 0x4;
constexpr uint8_t PM_BIT = 0x4;
// Longer gaps (a clock left for decades) are taken as this many seconds.
constexpr int64_t ADVANCE_SECONDS_MAX = int64_t(100) * 366 * 86400;

// Image layout: the 16 registers, then phase, command, index and selection.
constexpr int IMAGE_PHASE = 16;
constexpr int IMAGE_COMMAND = 17;
constexpr int IMAGE_INDEX = 18;
constexpr int IMAGE_SELECTED = 19;
constexpr int IMAGE_TIME_TAG = 20;
constexpr int IMAGE_HOST_SECONDS = 24;
constexpr uint8_t TIME_TAG[4] = {'T', 'I', 'M', 'E'};
static_assert(IMAGE_SELECTED + 1 == RTC4513_IMAGE_BYTES_WITHOUT_TIME);
static_assert(IMAGE_HOST_SECONDS + 8 == RTC4513_IMAGE_BYTES);

uint8_t* ImageInBatteryRam()
{
    const uint32_t ramBytes = BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode);
    if (!MemoryMap.BatteryRam || ramBytes + RTC4513_IMAGE_BYTES > BATTERY_RAM_BYTES) return nullptr;
    return MemoryMap.BatteryRam + ramBytes;
}

int Bcd(int index, uint8_t mask)
{
    const uint8_t* r = Rtc4513State.Registers;
    return (r[index] & 0xF) + 10 * (r[index + 1] & mask);
}

void SetBcd(int index, uint8_t mask, int value)
{
    uint8_t* r = Rtc4513State.Registers;
    r[index] = static_cast<uint8_t>(value % 10);
    r[index + 1] = static_cast<uint8_t>((r[index + 1] & ~mask) | ((value / 10) & mask));
}

bool ClockRuns()
{
    const uint8_t* r = Rtc4513State.Registers;
    return (r[RTC4513_CONTROL_F] & CONTROL_F_STOP_CLEAR) && !(r[RTC4513_CONTROL_F] & CONTROL_F_RESET) &&
           !(r[RTC4513_CONTROL_D] & CONTROL_D_HOLD);
}

int DaysInMonth(int month, int year)
{
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0) return 29;
    return month >= 1 && month <= 12 ? DAYS[month - 1] : 31;
}

void AdvanceOneDay()
{
    uint8_t* r = Rtc4513State.Registers;
    r[RTC4513_DAY_OF_WEEK] =
        static_cast<uint8_t>((r[RTC4513_DAY_OF_WEEK] & WRAP_BIT) | (((r[RTC4513_DAY_OF_WEEK] & 7) + 1) % 7));
    int day = Bcd(RTC4513_DAY_LOW, 0x3) + 1;
    int month = Bcd(RTC4513_MONTH_LOW, 0x1);
    int year = Bcd(RTC4513_YEAR_LOW, 0xF);
    if (day > DaysInMonth(month, year)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            year = (year + 1) % 100;
        }
    }
    SetBcd(RTC4513_DAY_LOW, 0x3, day);
    SetBcd(RTC4513_MONTH_LOW, 0x1, month);
    SetBcd(RTC4513_YEAR_LOW, 0xF, year);
}

void PutBigEndian64(uint8_t* out, int64_t value)
{
    for (int i = 0; i < 8; i++)
        out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (56 - 8 * i));
}

int64_t GetBigEndian64(const uint8_t* in)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; i++)
        value = value << 8 | in[i];
    return static_cast<int64_t>(value);
}

} // namespace

void KorRtc4513Advance(int64_t seconds)
{
    if (seconds <= 0 || !ClockRuns()) return;
    if (seconds > ADVANCE_SECONDS_MAX) seconds = ADVANCE_SECONDS_MAX;
    uint8_t* r = Rtc4513State.Registers;
    const bool hours24 = r[RTC4513_CONTROL_F] & CONTROL_F_24_HOURS;
    int64_t total = Bcd(RTC4513_SECONDS_LOW, 0x7) + seconds;
    SetBcd(RTC4513_SECONDS_LOW, 0x7, static_cast<int>(total % 60));
    total = Bcd(RTC4513_MINUTES_LOW, 0x7) + total / 60;
    SetBcd(RTC4513_MINUTES_LOW, 0x7, static_cast<int>(total % 60));
    int hour = Bcd(RTC4513_HOURS_LOW, 0x3);
    if (!hours24) hour = hour % 12 + (r[RTC4513_HOURS_HIGH] & PM_BIT ? 12 : 0);
    total = hour + total / 60;
    hour = static_cast<int>(total % 24);
    if (hours24) {
        SetBcd(RTC4513_HOURS_LOW, 0x3, hour);
    } else {
        SetBcd(RTC4513_HOURS_LOW, 0x3, hour % 12 == 0 ? 12 : hour % 12);
        r[RTC4513_HOURS_HIGH] =
            static_cast<uint8_t>((r[RTC4513_HOURS_HIGH] & ~PM_BIT) | (hour >= 12 ? PM_BIT : 0));
    }
    if (!(r[RTC4513_CONTROL_D] & CONTROL_D_CALENDAR)) return;
    for (int64_t days = total / 24; days > 0; days--)
        AdvanceOneDay();
}

void KorRtc4513CatchUp()
{
    const int64_t now = Platform.HostSeconds();
    if (now <= 0) return;
    const int64_t then = Rtc4513State.HostSeconds;
    if (then > 0 && now > then) KorRtc4513Advance(now - then);
    Rtc4513State.HostSeconds = now;
}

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
        KorRtc4513CatchUp();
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
    std::memcpy(image + IMAGE_TIME_TAG, TIME_TAG, sizeof TIME_TAG);
    PutBigEndian64(image + IMAGE_HOST_SECONDS, r.HostSeconds);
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
    const bool timed = std::memcmp(image + IMAGE_TIME_TAG, TIME_TAG, sizeof TIME_TAG) == 0;
    const int64_t then = timed ? GetBigEndian64(image + IMAGE_HOST_SECONDS) : 0;
    r.HostSeconds = then > 0 ? then : 0;
}

void KorRtc4513SaveState()
{
    if (!EmuSettings.Rtc4513) return;
    if (uint8_t* image = ImageInBatteryRam()) {
        KorRtc4513CatchUp();
        KorRtc4513WriteImage(image);
    }
}

void KorRtc4513LoadState()
{
    if (!EmuSettings.Rtc4513) return;
    if (const uint8_t* image = ImageInBatteryRam()) KorRtc4513ReadImage(image);
}
