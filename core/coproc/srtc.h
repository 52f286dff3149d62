// The S-RTC real-time clock.
#pragma once
#include <cstdint>

// Decimal digits of the clock, in the order the chip sends them.
enum SrtcDigit : int {
    SRTC_SECONDS_UNITS = 0,
    SRTC_SECONDS_TENS = 1,
    SRTC_MINUTES_UNITS = 2,
    SRTC_MINUTES_TENS = 3,
    SRTC_HOURS_UNITS = 4,
    SRTC_HOURS_TENS = 5,
    SRTC_DAY_UNITS = 6,
    SRTC_DAY_TENS = 7,
    SRTC_MONTH = 8, // 1-12, one digit
    SRTC_YEAR_UNITS = 9,
    SRTC_YEAR_TENS = 10,
    SRTC_YEAR_HUNDREDS = 11, // hundreds counted from 1000: 9 = the 1900s, 10 = the 2000s
    SRTC_DAY_OF_WEEK = 12,   // 0 = Sunday
    SRTC_DIGIT_COUNT = 13,
};

// Modes of the serial interface.
enum SrtcMode : uint8_t {
    SRTC_MODE_READ = 0,
    SRTC_MODE_WRITE = 1,
    SRTC_MODE_COMMAND = 2,
    SRTC_MODE_IGNORE = 3,
};

struct SrtcStateRecord {
    int32_t ClockUnset; // 1 after a clock reset until the game has written a full date and time
    int32_t ClockValid; // 1 once the game has written all twelve date and time digits
    uint8_t Digits[SRTC_DIGIT_COUNT];
    int8_t RegIndex; // next digit to read or write; -1 = before the first digit
    uint8_t RegMode;
    // Seconds the clock still has to move on, as a negative number (-n = advance by n); only the
    // low 32 bits count. Only a loaded battery RAM or freeze file brings a non-zero value.
    int64_t TimeOffset;
};

extern SrtcStateRecord SrtcState;

// Bytes of the saved clock image: flags, digits, index, mode, 8-byte time-offset counter.
constexpr uint32_t SRTC_IMAGE_BYTES = 25;

// Clock reset: digits cleared, ClockUnset = 1, interface idle.
void KorSrtcReset();
// The 25-byte clock state kept directly after the battery RAM bytes inside BatteryRam (the battery
// RAM file and freeze files carry it); both do nothing unless the cartridge has the S-RTC.
void KorSrtcSaveState();
void KorSrtcLoadState();
// The clock image as bytes, and back; loading accepts any bytes.
void KorSrtcWriteImage(uint8_t* image);
void KorSrtcReadImage(const uint8_t* image);
// The serial interface back to its idle state: register index $FF, mode 0.
void KorSrtcResetRegisters();
// $2800 reads and $2801 writes.
uint8_t KorSrtcRead();
void KorSrtcWrite(uint8_t value);
// Moves the clock on by the seconds pending in TimeOffset (once the game has set it).
void KorSrtcAdvance();
// 0 (Sunday) to 6 from the date digits.
int KorSrtcDayOfWeek();
int KorSrtcDaysInMonth(int month, int fullYear);
