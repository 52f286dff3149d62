// The RTC-4513 real-time clock behind the SPC7110's ports $4840-$4842.
#pragma once
#include <cstdint>

constexpr int RTC4513_REGISTER_COUNT = 16;

// Register indexes of the clock (each register holds 4 bits).
enum Rtc4513Register : int {
    RTC4513_SECONDS_LOW = 0x0,
    RTC4513_SECONDS_HIGH = 0x1, // bit 3: time lost (battery failure)
    RTC4513_MINUTES_LOW = 0x2,
    RTC4513_MINUTES_HIGH = 0x3,
    RTC4513_HOURS_LOW = 0x4,
    RTC4513_HOURS_HIGH = 0x5,
    RTC4513_DAY_LOW = 0x6,
    RTC4513_DAY_HIGH = 0x7,
    RTC4513_MONTH_LOW = 0x8,
    RTC4513_MONTH_HIGH = 0x9,
    RTC4513_YEAR_LOW = 0xA,
    RTC4513_YEAR_HIGH = 0xB,
    RTC4513_DAY_OF_WEEK = 0xC,
    RTC4513_CONTROL_D = 0xD,
    RTC4513_CONTROL_E = 0xE,
    RTC4513_CONTROL_F = 0xF,
};

// Where the serial interface stands after the chip was selected.
enum Rtc4513Phase : uint8_t {
    RTC4513_IDLE = 0,    // not selected
    RTC4513_COMMAND = 1, // selected, the next unit is the command
    RTC4513_INDEX = 2,   // the next unit is the starting index
    RTC4513_DATA = 3,    // units read or write registers from the index on
};

struct Rtc4513StateRecord {
    uint8_t Registers[RTC4513_REGISTER_COUNT];
    uint8_t Phase;
    uint8_t Command; // $3 write, $C read; anything else ignores the data units
    uint8_t Index;
    uint8_t Selected;
    // Host time (seconds since 1970) the registers stand at; 0 = not known yet.
    int64_t HostSeconds;
};

extern Rtc4513StateRecord Rtc4513State;

// Bytes of the clock image kept directly after the battery RAM bytes: the registers and the
// interface (20 bytes, all that older writers kept), then "TIME" and the host time, 8 bytes
// big-endian.
constexpr uint32_t RTC4513_IMAGE_BYTES = 32;
constexpr uint32_t RTC4513_IMAGE_BYTES_WITHOUT_TIME = 20;

// A clock that lost its time (the flag set, everything else 0) and an idle interface.
void KorRtc4513Reset();
// The interface back to idle (the clock's registers stay).
void KorRtc4513ResetInterface();
// $4840 write (bit 0 selects the chip), $4841 read and write (4-bit units), $4842 read (ready).
void KorRtc4513Select(uint8_t value);
uint8_t KorRtc4513ReadData();
void KorRtc4513WriteData(uint8_t value);
uint8_t KorRtc4513Status();
// Brings the registers up to the host's clock (Platform.HostSeconds): the seconds passed since
// they were last brought up, when the clock runs. Without a host clock nothing moves.
void KorRtc4513CatchUp();
// Moves a running clock on by `seconds`, through its calendar.
void KorRtc4513Advance(int64_t seconds);
// The clock image as bytes, and back; loading accepts any bytes.
void KorRtc4513WriteImage(uint8_t* image);
void KorRtc4513ReadImage(const uint8_t* image);
// The image directly after the battery RAM bytes inside BatteryRam (the battery RAM file and
// freeze files carry it); both do nothing unless the cartridge has the clock.
void KorRtc4513SaveState();
void KorRtc4513LoadState();
