// The S-RTC real-time clock.
//
// Hardware: a battery-backed calendar clock behind two registers. The game writes 4-bit values to
// $2801 ($D = start reading, $E = a command follows, $F = nothing, $0-$C = a command or a digit) and
// reads $2800: $0F, then thirteen decimal digits (seconds units first, day of the week last), then
// $0F again. Command 0 is followed by the twelve date and time digits; command 4 clears the clock.
//
// Simplifications: the clock does not run with time. Its date and time change only when the game
// writes them, or when a loaded battery RAM or freeze file carries a pending advance in TimeOffset;
// that advance is applied in whole seconds when a read sequence starts and when the state is saved
// or loaded. The calendar counts every fourth year as a leap year.
#include "core/coproc/srtc.h"

#include <cstring>

#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/settings.h"

SrtcStateRecord SrtcState;

namespace {

constexpr int SECONDS_PER_DAY = 86400;
constexpr int SECONDS_PER_HOUR = 3600;
constexpr int SECONDS_PER_MINUTE = 60;

// The value read in place of a digit before and after the thirteen digits.
constexpr uint8_t SEQUENCE_MARK = 0x0F;

// Day-of-the-week key of each month, January to December.
constexpr uint8_t MONTH_KEY[12] = {1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6};

// Offsets in the saved clock image.
constexpr int IMAGE_CLOCK_UNSET = 0;
constexpr int IMAGE_CLOCK_VALID = 1;
constexpr int IMAGE_DIGITS = 2;
constexpr int IMAGE_REG_INDEX = 15;
constexpr int IMAGE_REG_MODE = 16;
constexpr int IMAGE_TIME_OFFSET = 17; // 8 bytes, low byte first
static_assert(IMAGE_TIME_OFFSET + 8 == SRTC_IMAGE_BYTES);
static_assert(SRTC_IMAGE_BYTES == SRTC_STATE_BYTES);

int FullYear()
{
    const uint8_t* d = SrtcState.Digits;
    return 1000 + 100 * d[SRTC_YEAR_HUNDREDS] + 10 * d[SRTC_YEAR_TENS] + d[SRTC_YEAR_UNITS];
}

int TwoDigits(int unitsIndex) { return 10 * SrtcState.Digits[unitsIndex + 1] + SrtcState.Digits[unitsIndex]; }

void StoreTwoDigits(int unitsIndex, int value)
{
    SrtcState.Digits[unitsIndex] = static_cast<uint8_t>(value % 10);
    SrtcState.Digits[unitsIndex + 1] = static_cast<uint8_t>(value / 10);
}

bool ClockIsSet() { return SrtcState.ClockValid == 1 && SrtcState.ClockUnset == 0; }

// Where the image sits in BatteryRam (directly after the RAM), or nullptr when it does not fit.
uint8_t* ImageInBatteryRam()
{
    const uint32_t ramBytes = BatteryRamFileBytes(MemoryMap.BatteryRamSizeCode);
    if (!MemoryMap.BatteryRam || ramBytes + SRTC_IMAGE_BYTES > BATTERY_RAM_BYTES) return nullptr;
    return MemoryMap.BatteryRam + ramBytes;
}

} // namespace

void KorSrtcReset()
{
    std::memset(&SrtcState, 0, sizeof SrtcState);
    SrtcState.ClockUnset = 1;
    SrtcState.ClockValid = 0;
    SrtcState.RegIndex = -1;
    SrtcState.RegMode = SRTC_MODE_READ;
    SrtcState.TimeOffset = 0;
}

void KorSrtcResetRegisters()
{
    SrtcState.RegIndex = -1;
    SrtcState.RegMode = SRTC_MODE_READ;
}

int KorSrtcDaysInMonth(int month, int fullYear)
{
    if (month == 2) return fullYear % 4 == 0 ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    return 31;
}

int KorSrtcDayOfWeek()
{
    const uint8_t* d = SrtcState.Digits;
    // A month digit outside 1-12 (a game may write 0) counts as January.
    uint32_t month = d[SRTC_MONTH];
    if (month < 1 || month > 12) month = 1;
    // Unsigned: a year before 1900 wraps around instead of going negative.
    const uint32_t c = static_cast<uint32_t>(FullYear() - 1900);
    uint32_t day = c + c / 4 + MONTH_KEY[month - 1] + TwoDigits(SRTC_DAY_UNITS) - 1;
    if (c % 4 == 0 && month <= 2) day -= 1;
    return static_cast<int>(day % 7);
}

void KorSrtcAdvance()
{
    if (!ClockIsSet()) return;
    int64_t s = -static_cast<int64_t>(static_cast<int32_t>(SrtcState.TimeOffset));
    SrtcState.TimeOffset = 0;
    if (s <= 0) return;

    // Exactly a day, an hour or a minute stays in the smaller unit and is carried below.
    int64_t days = 0, hours = 0, minutes = 0;
    if (s > SECONDS_PER_DAY) days = s / SECONDS_PER_DAY, s %= SECONDS_PER_DAY;
    if (s > SECONDS_PER_HOUR) hours = s / SECONDS_PER_HOUR, s %= SECONDS_PER_HOUR;
    if (s > SECONDS_PER_MINUTE) minutes = s / SECONDS_PER_MINUTE, s %= SECONDS_PER_MINUTE;
    int64_t seconds = s < 1 ? 0 : s;

    // One carry is enough for valid digits; the loops also bring digits loaded from a bad file
    // back into range.
    seconds += TwoDigits(SRTC_SECONDS_UNITS);
    for (; seconds > 59; seconds -= 60)
        minutes++;
    minutes += TwoDigits(SRTC_MINUTES_UNITS);
    for (; minutes > 59; minutes -= 60)
        hours++;
    hours += TwoDigits(SRTC_HOURS_UNITS);
    for (; hours > 23; hours -= 24)
        days++;

    if (days > 0) {
        int month = SrtcState.Digits[SRTC_MONTH];
        int year = FullYear();
        int64_t day = days + TwoDigits(SRTC_DAY_UNITS);
        for (int length; (length = KorSrtcDaysInMonth(month, year)) < day;) {
            day -= length;
            if (++month > 12) month = 1, year++;
        }
        StoreTwoDigits(SRTC_DAY_UNITS, static_cast<int>(day));
        SrtcState.Digits[SRTC_MONTH] = static_cast<uint8_t>(month);
        const int fromThousand = year - 1000;
        SrtcState.Digits[SRTC_YEAR_UNITS] = static_cast<uint8_t>(fromThousand % 10);
        SrtcState.Digits[SRTC_YEAR_TENS] = static_cast<uint8_t>(fromThousand / 10 % 10);
        SrtcState.Digits[SRTC_YEAR_HUNDREDS] = static_cast<uint8_t>(fromThousand / 100);
        SrtcState.Digits[SRTC_DAY_OF_WEEK] = static_cast<uint8_t>(KorSrtcDayOfWeek());
    }
    StoreTwoDigits(SRTC_SECONDS_UNITS, static_cast<int>(seconds));
    StoreTwoDigits(SRTC_MINUTES_UNITS, static_cast<int>(minutes));
    StoreTwoDigits(SRTC_HOURS_UNITS, static_cast<int>(hours));
}

uint8_t KorSrtcRead()
{
    if (SrtcState.RegMode != SRTC_MODE_READ) return 0;
    if (SrtcState.RegIndex < 0) {
        KorSrtcAdvance();
        SrtcState.RegIndex = 0;
        return SEQUENCE_MARK;
    }
    if (SrtcState.RegIndex < SRTC_DIGIT_COUNT) return SrtcState.Digits[SrtcState.RegIndex++];
    SrtcState.RegIndex = -1;
    return SEQUENCE_MARK;
}

void KorSrtcWrite(uint8_t value)
{
    const uint8_t n = value & 0x0F;
    if (n == 0x0D) {
        SrtcState.RegMode = SRTC_MODE_READ;
        SrtcState.RegIndex = -1;
        return;
    }
    if (n == 0x0E) {
        SrtcState.RegMode = SRTC_MODE_COMMAND;
        return;
    }
    if (n == 0x0F) return;

    if (SrtcState.RegMode == SRTC_MODE_WRITE) {
        if (SrtcState.RegIndex < 0 || SrtcState.RegIndex > 11) return;
        SrtcState.Digits[SrtcState.RegIndex++] = n;
        if (SrtcState.RegIndex == 12) {
            // The game has set the clock: nothing older is pending.
            SrtcState.TimeOffset = 0;
            SrtcState.Digits[SRTC_DAY_OF_WEEK] = static_cast<uint8_t>(KorSrtcDayOfWeek());
            SrtcState.RegIndex = 13;
            SrtcState.ClockValid = 1;
            SrtcState.ClockUnset = 0;
        }
    } else if (SrtcState.RegMode == SRTC_MODE_COMMAND) {
        if (n == 0) {
            SrtcState.ClockValid = 0;
            SrtcState.RegMode = SRTC_MODE_WRITE;
            SrtcState.RegIndex = 0;
        } else if (n == 4) {
            SrtcState.ClockValid = 0;
            std::memset(SrtcState.Digits, 0, sizeof SrtcState.Digits);
            SrtcState.RegMode = SRTC_MODE_IGNORE;
            SrtcState.RegIndex = -1;
        } else {
            SrtcState.RegMode = SRTC_MODE_IGNORE;
        }
    }
}

void KorSrtcWriteImage(uint8_t* image)
{
    image[IMAGE_CLOCK_UNSET] = static_cast<uint8_t>(SrtcState.ClockUnset);
    image[IMAGE_CLOCK_VALID] = static_cast<uint8_t>(SrtcState.ClockValid);
    std::memcpy(image + IMAGE_DIGITS, SrtcState.Digits, SRTC_DIGIT_COUNT);
    image[IMAGE_REG_INDEX] = static_cast<uint8_t>(SrtcState.RegIndex);
    image[IMAGE_REG_MODE] = SrtcState.RegMode;
    const uint64_t counter = static_cast<uint64_t>(SrtcState.TimeOffset);
    for (int i = 0; i < 8; i++)
        image[IMAGE_TIME_OFFSET + i] = static_cast<uint8_t>(counter >> (8 * i));
}

void KorSrtcReadImage(const uint8_t* image)
{
    SrtcState.ClockUnset = image[IMAGE_CLOCK_UNSET];
    SrtcState.ClockValid = image[IMAGE_CLOCK_VALID];
    std::memcpy(SrtcState.Digits, image + IMAGE_DIGITS, SRTC_DIGIT_COUNT);
    SrtcState.RegIndex = static_cast<int8_t>(image[IMAGE_REG_INDEX]);
    SrtcState.RegMode = image[IMAGE_REG_MODE];
    uint64_t counter = 0;
    for (int i = 0; i < 8; i++)
        counter |= static_cast<uint64_t>(image[IMAGE_TIME_OFFSET + i]) << (8 * i);
    // Kept whole; only its low 32 bits count when the clock advances.
    SrtcState.TimeOffset = static_cast<int64_t>(counter);
}

void KorSrtcSaveState()
{
    if (!EmuSettings.SRtc) return;
    KorSrtcAdvance();
    if (uint8_t* image = ImageInBatteryRam()) KorSrtcWriteImage(image);
}

void KorSrtcLoadState()
{
    if (!EmuSettings.SRtc) return;
    const uint8_t* image = ImageInBatteryRam();
    if (!image) return;
    KorSrtcReadImage(image);
    KorSrtcAdvance();
}
