// The S-RTC: the serial interface at $2800/$2801, the calendar, advancing by the time-offset
// counter (and standing still otherwise), and the 25-byte image in battery RAM, its file and
// freeze files.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/cartridge/game_fixes.h"
#include "core/coproc/srtc.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/picture/ppu.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/persist/freeze_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Date and time as the game writes them: year, month, day, hours, minutes, seconds.
struct Moment {
    // Plain calendar values with the full year, such as 2003; DigitsOf and MomentOf convert
    // between these and the digit bytes the chip uses.
    int Year, Month, Day, Hours, Minutes, Seconds;
};

// The twelve digits in the order they are written, seconds units first.
std::array<uint8_t, 12> DigitsOf(const Moment& m)
{
    // The year goes out as an offset from 1000, split into three digits, with the hundreds digit
    // allowed above 9: 2003 gives 1003, so units 3, tens 0 and hundreds 10.
    const int fromThousand = m.Year - 1000;
    // Each field except the month is split into units then tens; the month goes out whole as one
    // digit. For 12:34:56 on 2003-08-09 this gives 6,5,4,3,2,1,9,0,8,3,0,10.
    return {static_cast<uint8_t>(m.Seconds % 10),
            static_cast<uint8_t>(m.Seconds / 10),
            static_cast<uint8_t>(m.Minutes % 10),
            static_cast<uint8_t>(m.Minutes / 10),
            static_cast<uint8_t>(m.Hours % 10),
            static_cast<uint8_t>(m.Hours / 10),
            static_cast<uint8_t>(m.Day % 10),
            static_cast<uint8_t>(m.Day / 10),
            static_cast<uint8_t>(m.Month),
            static_cast<uint8_t>(fromThousand % 10),
            static_cast<uint8_t>(fromThousand / 10 % 10),
            static_cast<uint8_t>(fromThousand / 100)};
}

// Reverses DigitsOf over the first twelve bytes only, so a weekday stored after them is not read.
// For example, year digits 3, 0, 10 give 1000 + 1000 + 0 + 3 = 2003.
Moment MomentOf(const uint8_t* d)
{
    return {1000 + 100 * d[11] + 10 * d[10] + d[9],
            d[8],
            10 * d[7] + d[6],
            10 * d[5] + d[4],
            10 * d[3] + d[2],
            10 * d[1] + d[0]};
}

// Renders a moment as one string so a single comparison checks all six fields and a failure prints
// the whole date.
std::string Text(const Moment& m)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", m.Year, m.Month, m.Day, m.Hours,
                  m.Minutes, m.Seconds);
    return text;
}

// Every test starts with the clock reset and the chip switched on in the settings. TearDown
// switches it off again so tests outside this suite see no clock.
class SrtcTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        // Reset after the core has started, so each test begins from the unset clock that
        // ResetLeavesAnUnsetClock checks.
        KorSrtcReset();
        EmuSettings.SRtc = 1;
    }
    void TearDown() override { EmuSettings.SRtc = 0; }

    // Through the register routing a game uses.
    static void Write(uint8_t value) { KorWritePpu(value, 0x2801); }
    // Commands and digits are written to $2801 and the sequence is read from $2800, both through
    // the same PPU register routing a game reaches.
    static uint8_t Read() { return KorReadPpu(0x2800); }

    // Command $E 0, then the twelve digits.
    static void SetClock(const Moment& m)
    {
        // $E selects command mode and $0 then enters writing mode with the index at 0, as the $0
        // entry of the SrtcCommand table checks.
        Write(0x0E);
        Write(0x00);
        // After the twelfth digit the chip works out the weekday itself. The index then stands at
        // 13, and further digits are ignored.
        for (uint8_t digit : DigitsOf(m))
            Write(digit);
    }
    // Places the date and time straight into the record, as a running clock.
    static void PlaceClock(const Moment& m)
    {
        // Bypasses the register interface, so RegIndex and RegMode stay as they were, while the
        // flags match what a completed SetClock leaves.
        const auto digits = DigitsOf(m);
        std::memcpy(SrtcState.Digits, digits.data(), digits.size());
        // KorSrtcDayOfWeek reads the digits in the record, so the copy above has to come first.
        SrtcState.Digits[SRTC_DAY_OF_WEEK] = static_cast<uint8_t>(KorSrtcDayOfWeek());
        SrtcState.ClockValid = 1;
        SrtcState.ClockUnset = 0;
    }
    // $D, then the mark, the thirteen digits and the closing mark.
    static std::vector<uint8_t> ReadSequence()
    {
        // A complete sequence is fifteen reads: the 0x0F mark, the thirteen digits with the
        // weekday last, and the closing 0x0F mark.
        Write(0x0D);
        std::vector<uint8_t> values;
        for (int i = 0; i < 15; i++)
            values.push_back(Read());
        return values;
    }
    static Moment ReadMoment()
    {
        const std::vector<uint8_t> values = ReadSequence();
        // Skips the opening mark, so the twelve date and time digits line up with MomentOf.
        return MomentOf(values.data() + 1);
    }
};

// ---- calendar ----

struct WeekdayCase {
    Moment Date;
    // Same numbering as the weekday digit the chip stores, from 0 for Sunday to 6 for Saturday.
    int DayOfWeek; // 0 = Sunday
};

class SrtcWeekday : public SrtcTest, public ::testing::WithParamInterface<WeekdayCase> {};

TEST_P(SrtcWeekday, FromTheDateDigits)
{
    const WeekdayCase& c = GetParam();
    // The weekday comes from the digits placed in the record, not from a register write.
    PlaceClock(c.Date);
    EXPECT_EQ(KorSrtcDayOfWeek(), c.DayOfWeek) << Text(c.Date);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, SrtcWeekday,
    ::testing::Values(WeekdayCase{{2003, 8, 9, 0, 0, 0}, 6},   // a Saturday
                      WeekdayCase{{2000, 1, 1, 0, 0, 0}, 6},   // leap year, before its leap day
                      WeekdayCase{{2000, 2, 29, 0, 0, 0}, 2},  // the leap day itself
                      WeekdayCase{{2000, 3, 1, 0, 0, 0}, 3},   // after it
                      WeekdayCase{{1999, 12, 31, 0, 0, 0}, 5}, // the 1900s
                      WeekdayCase{{2001, 1, 1, 0, 0, 0}, 1},   // not a leap year
                      WeekdayCase{{2024, 2, 29, 0, 0, 0}, 4}, WeekdayCase{{2004, 3, 1, 0, 0, 0}, 1},
                      // Months outside 1-12 count as January (month 0 must not reach before the
                      // key table).
                      WeekdayCase{{2001, 13, 1, 0, 0, 0}, 1}, WeekdayCase{{2001, 0, 1, 0, 0, 0}, 1}));

struct MonthCase {
    int Month, Year, Days;
};

// Needs no fixture, because KorSrtcDaysInMonth is given the month and year as arguments.
class SrtcMonthLength : public ::testing::TestWithParam<MonthCase> {};

TEST_P(SrtcMonthLength, Days)
{
    const MonthCase& c = GetParam();
    EXPECT_EQ(KorSrtcDaysInMonth(c.Month, c.Year), c.Days) << c.Month << "/" << c.Year;
}

INSTANTIATE_TEST_SUITE_P(
    Months, SrtcMonthLength,
    ::testing::Values(MonthCase{2, 2000, 29}, MonthCase{2, 2004, 29}, MonthCase{2, 2001, 28},
                      MonthCase{2, 2100, 29}, // every fourth year
                      MonthCase{1, 2001, 31}, MonthCase{3, 2001, 31}, MonthCase{4, 2001, 30},
                      MonthCase{6, 2001, 30}, MonthCase{9, 2001, 30}, MonthCase{11, 2001, 30},
                      MonthCase{12, 2001, 31}, MonthCase{0, 2001, 31}, MonthCase{13, 2001, 31}));

// ---- the serial interface ----

TEST_F(SrtcTest, ResetLeavesAnUnsetClock)
{
    // After a reset the clock is unset and invalid, no digit is selected (-1), the interface is in
    // reading mode and no seconds are pending.
    EXPECT_EQ(SrtcState.ClockUnset, 1);
    EXPECT_EQ(SrtcState.ClockValid, 0);
    EXPECT_EQ(SrtcState.RegIndex, -1);
    EXPECT_EQ(SrtcState.RegMode, SRTC_MODE_READ);
    EXPECT_EQ(SrtcState.TimeOffset, 0);
    // An unset clock still answers a read sequence, with thirteen zero digits between the marks.
    const std::vector<uint8_t> expected = {0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F};
    EXPECT_EQ(ReadSequence(), expected);
}

TEST_F(SrtcTest, WritingTheDateAndTime)
{
    const Moment set = {2003, 8, 9, 12, 34, 56};
    SetClock(set);
    EXPECT_EQ(SrtcState.ClockValid, 1);
    EXPECT_EQ(SrtcState.ClockUnset, 0);
    EXPECT_EQ(SrtcState.RegIndex, 13);
    // 2003-08-09 is a Saturday, so the computed weekday is 6.
    EXPECT_EQ(SrtcState.Digits[SRTC_DAY_OF_WEEK], 6);
    // A thirteenth digit is ignored.
    Write(0x03);
    EXPECT_EQ(SrtcState.Digits[SRTC_DAY_OF_WEEK], 6);
    EXPECT_EQ(SrtcState.RegIndex, 13);

    // Mark, seconds 6 5, minutes 4 3, hours 2 1, day 9 0, month 8, year 3 0 10, weekday 6, mark.
    const std::vector<uint8_t> expected = {0x0F, 6, 5, 4, 3, 2, 1, 9, 0, 8, 3, 0, 10, 6, 0x0F};
    EXPECT_EQ(ReadSequence(), expected);
}

TEST_F(SrtcTest, OnlyTheLowNibbleCounts)
{
    // 0x5E and 0xA0 act as $E and $0 because the high nibble is dropped.
    for (uint8_t value : {0x5E, 0xA0})
        Write(value);
    for (uint8_t digit : DigitsOf({2003, 8, 9, 12, 34, 56}))
        Write(static_cast<uint8_t>(0xF0 | digit));
    EXPECT_EQ(SrtcState.ClockValid, 1);
    // 0x3D acts as $D. The first read is the mark, and the second is the seconds units digit, 6.
    Write(0x3D);
    EXPECT_EQ(Read(), 0x0F);
    EXPECT_EQ(Read(), 6);
}

TEST_F(SrtcTest, ReadSequenceRepeats)
{
    SetClock({1995, 12, 31, 23, 59, 58});
    const std::vector<uint8_t> first = ReadSequence();
    ASSERT_EQ(first.front(), 0x0F);
    ASSERT_EQ(first.back(), 0x0F);
    // Without a new $D the next read starts over with the mark and the same digits.
    std::vector<uint8_t> again;
    // Fifteen reads end one sequence, and the sixteenth read starts the next one without a new $D.
    for (int i = 0; i < 15; i++)
        again.push_back(Read());
    EXPECT_EQ(again, first);
    // A $D in the middle of a sequence starts it again.
    Write(0x0D);
    // Two reads move the interface to the first digit, and the $D inside ReadSequence must then
    // start again from the mark.
    Read();
    Read();
    EXPECT_EQ(ReadSequence(), first);
}

TEST_F(SrtcTest, ClearCommand)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    // $E followed by $4 clears the clock: valid drops to 0, the index goes to -1 and the mode
    // becomes ignoring (see the $4 entry of the SrtcCommand table).
    Write(0x0E);
    Write(0x04);
    EXPECT_EQ(SrtcState.ClockValid, 0);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(Read(), 0) << "read " << i; // not reading until $D
    // Digits written now are ignored.
    Write(0x05);
    const std::vector<uint8_t> expected = {0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F};
    EXPECT_EQ(ReadSequence(), expected);
}

struct CommandCase {
    uint8_t Command;
    uint8_t Mode;
    // Expected RegIndex after the command; int8_t so that -1 can be written in the table.
    int8_t Index;
    int32_t Valid;
};

class SrtcCommand : public SrtcTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SrtcCommand, AfterE)
{
    const CommandCase& c = GetParam();
    SetClock({2003, 8, 9, 12, 34, 56});
    // Two reads leave the index at 1, so the table can show which commands keep it and which reset
    // it.
    Write(0x0D);
    Read();
    Read(); // index 1
    Write(0x0E);
    Write(c.Command);
    EXPECT_EQ(SrtcState.RegMode, c.Mode) << int(c.Command);
    EXPECT_EQ(SrtcState.RegIndex, c.Index) << int(c.Command);
    EXPECT_EQ(SrtcState.ClockValid, c.Valid) << int(c.Command);
    // Outside reading mode the data register reads 0.
    EXPECT_EQ(Read(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SrtcCommand,
    ::testing::Values(CommandCase{0x0, SRTC_MODE_WRITE, 0, 0}, CommandCase{0x4, SRTC_MODE_IGNORE, -1, 0},
                      CommandCase{0x1, SRTC_MODE_IGNORE, 1, 1}, CommandCase{0x3, SRTC_MODE_IGNORE, 1, 1},
                      CommandCase{0x5, SRTC_MODE_IGNORE, 1, 1}, CommandCase{0xC, SRTC_MODE_IGNORE, 1, 1},
                      CommandCase{0xE, SRTC_MODE_COMMAND, 1, 1},   // still waiting for a command
                      CommandCase{0xF, SRTC_MODE_COMMAND, 1, 1})); // $F does nothing

TEST_F(SrtcTest, DigitsOutsideWritingModeAreIgnored)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    const std::vector<uint8_t> before = ReadSequence();
    Write(0x0D); // reading mode
    // The loop stops at 0x0C because $D and $E are commands, not digits.
    for (uint8_t digit = 0; digit < 0x0D; digit++)
        Write(digit);
    Write(0x0E);
    Write(0x07); // ignoring mode
    for (uint8_t digit = 0; digit < 0x0D; digit++)
        Write(digit);
    EXPECT_EQ(ReadSequence(), before);
}

TEST_F(SrtcTest, StartingAWriteInvalidatesUntilComplete)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    Write(0x0E);
    Write(0x00);
    // Eleven of the twelve digits: the clock stays invalid until the last one arrives.
    for (int i = 0; i < 11; i++)
        Write(1);
    EXPECT_EQ(SrtcState.ClockValid, 0);
    // ClockUnset stays 0 because a clock was set once before.
    EXPECT_EQ(SrtcState.ClockUnset, 0); // stays clear once a clock was set
    Write(1);
    EXPECT_EQ(SrtcState.ClockValid, 1);
}

TEST_F(SrtcTest, MachineResetKeepsTheClock)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    Write(0x0E);
    Write(0x07);
    // Resets only the interface registers, not the digits or flags, so the clock set before the
    // reset still reads back.
    KorSrtcResetRegisters();
    EXPECT_EQ(SrtcState.RegIndex, -1);
    EXPECT_EQ(SrtcState.RegMode, SRTC_MODE_READ);
    EXPECT_EQ(Text(ReadMoment()), "2003-08-09 12:34:56");
}

// ---- advancing ----

struct AdvanceCase {
    const char* Name;
    Moment Start;
    int64_t TimeOffset;
    Moment Expected;
    // A negative value means the test expects the weekday stored before the advance.
    int DayOfWeek; // -1: unchanged
};

class SrtcAdvance : public SrtcTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(SrtcAdvance, MovesTheClockOn)
{
    const AdvanceCase& c = GetParam();
    // The clock is placed directly so the weekday before the advance is the one computed from the
    // start date.
    PlaceClock(c.Start);
    const uint8_t weekdayBefore = SrtcState.Digits[SRTC_DAY_OF_WEEK];
    SrtcState.TimeOffset = c.TimeOffset;
    KorSrtcAdvance();
    EXPECT_EQ(Text(MomentOf(SrtcState.Digits)), Text(c.Expected));
    EXPECT_EQ(SrtcState.Digits[SRTC_DAY_OF_WEEK], c.DayOfWeek < 0 ? weekdayBefore : c.DayOfWeek);
    // The counter is emptied by every advance, including the zero and positive cases in the table.
    EXPECT_EQ(SrtcState.TimeOffset, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, SrtcAdvance,
    ::testing::Values(
        AdvanceCase{
            "DayHourMinuteSecondIntoMarch", {2004, 2, 28, 23, 59, 59}, -90061, {2004, 3, 1, 1, 1, 0}, 1},
        AdvanceCase{"NotALeapYear", {2003, 2, 28, 23, 59, 59}, -1, {2003, 3, 1, 0, 0, 0}, 6},
        AdvanceCase{"ExactlyAMinute", {2003, 8, 9, 10, 0, 0}, -60, {2003, 8, 9, 10, 1, 0}, -1},
        AdvanceCase{"ExactlyAnHour", {2003, 8, 9, 10, 59, 59}, -3600, {2003, 8, 9, 11, 59, 59}, -1},
        AdvanceCase{"ExactlyADayIntoANewYear", {2003, 12, 31, 23, 0, 0}, -86400, {2004, 1, 1, 23, 0, 0}, 4},
        AdvanceCase{"IntoANewCentury", {1999, 12, 31, 23, 59, 59}, -1, {2000, 1, 1, 0, 0, 0}, 6},
        AdvanceCase{"SeveralMonths", {2003, 1, 31, 0, 0, 0}, -86400LL * 60, {2003, 4, 1, 0, 0, 0}, 2},
        AdvanceCase{"NothingPending", {2003, 8, 9, 10, 0, 0}, 0, {2003, 8, 9, 10, 0, 0}, -1},
        AdvanceCase{"PositiveMeansNothing", {2003, 8, 9, 10, 0, 0}, 100, {2003, 8, 9, 10, 0, 0}, -1},
        // Only the low 32 bits count.
        AdvanceCase{
            "UpperHalfIgnored", {2003, 8, 9, 10, 0, 0}, 0x00000005FFFFFFF6LL, {2003, 8, 9, 10, 0, 10}, -1},
        // The most negative low half: 2^31 seconds, without overflow.
        AdvanceCase{"MostNegative", {2000, 1, 1, 0, 0, 0}, 0x80000000LL, {2068, 1, 19, 3, 14, 8}, 4}),
    [](const auto& info) { return info.param.Name; });

TEST_F(SrtcTest, UnsetClockKeepsItsOffset)
{
    // A clock that was never set does not apply its pending seconds, so both the counter and the
    // zero digits stay as they were.
    SrtcState.TimeOffset = -100;
    KorSrtcAdvance();
    EXPECT_EQ(SrtcState.TimeOffset, -100);
    EXPECT_EQ(SrtcState.Digits[SRTC_SECONDS_UNITS], 0);
}

// ---- the saved image ----

class SrtcImageTest : public SrtcTest {
  protected:
    // Size code 1 gives 2048 bytes of battery RAM, and the 25-byte clock image is stored directly
    // after them.
    static constexpr uint32_t RAM_BYTES = 2048;
    void SetUp() override
    {
        SrtcTest::SetUp();
        MemoryMap.BatteryRamSizeCode = 1;
        // Filling with 0x60 makes any write outside the image visible as a change to the
        // neighbouring bytes.
        std::memset(MemoryMap.BatteryRam, 0x60, BATTERY_RAM_BYTES);
    }
    static std::vector<uint8_t> Image()
    {
        return {MemoryMap.BatteryRam + RAM_BYTES, MemoryMap.BatteryRam + RAM_BYTES + SRTC_IMAGE_BYTES};
    }
    static void PutImage(const std::vector<uint8_t>& image)
    {
        std::memcpy(MemoryMap.BatteryRam + RAM_BYTES, image.data(), SRTC_IMAGE_BYTES);
    }
};

TEST_F(SrtcImageTest, ResetImage)
{
    // Byte 0 is ClockUnset and byte 1 is ClockValid. Bytes 2 to 14 hold the thirteen digits, byte
    // 15 the index (-1 stored as 0xFF) and byte 16 the mode. Bytes 17 to 24 hold the counter,
    // lowest byte first.
    KorSrtcSaveState();
    std::vector<uint8_t> expected(SRTC_IMAGE_BYTES, 0);
    expected[0] = 1;
    expected[15] = 0xFF;
    EXPECT_EQ(Image(), expected);
    // The bytes just before and just after the image must still hold the fill value.
    EXPECT_EQ(MemoryMap.BatteryRam[RAM_BYTES - 1], 0x60);
    EXPECT_EQ(MemoryMap.BatteryRam[RAM_BYTES + SRTC_IMAGE_BYTES], 0x60);
}

TEST_F(SrtcImageTest, SetClockImage)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    KorSrtcSaveState();
    // Flags, digits, index 13 and mode 1 as the write left them, and an empty time-offset counter.
    const std::vector<uint8_t> expected = {0,  1, 6,  5, 4, 3, 2, 1, 9, 0, 8, 3, 0,
                                           10, 6, 13, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Image(), expected);
}

TEST_F(SrtcImageTest, RoundTrip)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    KorSrtcSaveState();
    // The reset clears the record, so every field checked below must come from the image.
    KorSrtcReset();
    KorSrtcLoadState();
    EXPECT_EQ(SrtcState.ClockValid, 1);
    EXPECT_EQ(SrtcState.ClockUnset, 0);
    EXPECT_EQ(SrtcState.RegIndex, 13);
    // The interface state is restored along with the clock, including writing mode at index 13.
    EXPECT_EQ(SrtcState.RegMode, SRTC_MODE_WRITE);
    EXPECT_EQ(Text(MomentOf(SrtcState.Digits)), "2003-08-09 12:34:56");
    EXPECT_EQ(SrtcState.Digits[SRTC_DAY_OF_WEEK], 6);
}

// A loaded image applies its time-offset counter (low 32 bits, signed) at once and saves it back
// cleared; a clock the game has not set keeps its counter whole.
struct LoadedOffsetCase {
    const char* Name;
    bool ClockSet;
    Moment Start;
    uint64_t TimeOffset; // as the 8 bytes of the image read
    Moment Expected;
    int DayOfWeek; // -1: unchanged
    uint64_t SavedTimeOffset;
};

class SrtcLoadedOffset : public SrtcImageTest, public ::testing::WithParamInterface<LoadedOffsetCase> {};

TEST_P(SrtcLoadedOffset, AppliedOnLoad)
{
    const LoadedOffsetCase& c = GetParam();
    PlaceClock(c.Start);
    const uint8_t weekdayBefore = SrtcState.Digits[SRTC_DAY_OF_WEEK];
    std::vector<uint8_t> image(SRTC_IMAGE_BYTES);
    // A real image of the placed clock is made first, then its flags and counter bytes are
    // overwritten.
    KorSrtcWriteImage(image.data());
    image[0] = c.ClockSet ? 0 : 1;
    image[1] = c.ClockSet ? 1 : 0;
    for (int i = 0; i < 8; i++)
        image[17 + i] = static_cast<uint8_t>(c.TimeOffset >> (8 * i));
    PutImage(image);
    // Clears the record so that only the image supplies the clock and its counter.
    KorSrtcReset();

    KorSrtcLoadState();
    EXPECT_EQ(Text(MomentOf(SrtcState.Digits)), Text(c.Expected));
    EXPECT_EQ(SrtcState.Digits[SRTC_DAY_OF_WEEK], c.DayOfWeek < 0 ? weekdayBefore : c.DayOfWeek);
    // A read sequence and saving move nothing further.
    EXPECT_EQ(Text(ReadMoment()), Text(c.Expected));
    KorSrtcSaveState();
    uint64_t saved = 0;
    for (int i = 0; i < 8; i++)
        saved |= static_cast<uint64_t>(Image()[17 + i]) << (8 * i);
    EXPECT_EQ(saved, c.SavedTimeOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Images, SrtcLoadedOffset,
    ::testing::Values(
        // -90061 = 1 day, 1 hour, 1 minute, 1 second.
        LoadedOffsetCase{"DayHourMinuteSecondIntoMarch",
                         true,
                         {2004, 2, 28, 23, 59, 59},
                         static_cast<uint64_t>(-90061LL),
                         {2004, 3, 1, 1, 1, 0},
                         1,
                         0},
        LoadedOffsetCase{
            "NothingPending", true, {2003, 8, 9, 12, 34, 56}, 0, {2003, 8, 9, 12, 34, 56}, -1, 0},
        LoadedOffsetCase{"LowHalfOnly",
                         true,
                         {2003, 8, 9, 12, 34, 56},
                         0x00000000FFFFFFF6ULL,
                         {2003, 8, 9, 12, 35, 6},
                         -1,
                         0},
        LoadedOffsetCase{"UpperHalfIgnored",
                         true,
                         {2003, 8, 9, 12, 34, 56},
                         0x1234567800000000ULL,
                         {2003, 8, 9, 12, 34, 56},
                         -1,
                         0},
        LoadedOffsetCase{"ClockNotSetKeepsItsCounter",
                         false,
                         {2003, 8, 9, 12, 34, 56},
                         0x11223344FFFFFFF6ULL,
                         {2003, 8, 9, 12, 34, 56},
                         -1,
                         0x11223344FFFFFFF6ULL}),
    [](const auto& info) { return info.param.Name; });

TEST_F(SrtcImageTest, NothingWithoutTheChip)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    // With the chip switched off, saving leaves the fill bytes untouched and loading a zero image
    // leaves the clock set.
    EmuSettings.SRtc = 0;
    KorSrtcSaveState();
    EXPECT_EQ(Image(), std::vector<uint8_t>(SRTC_IMAGE_BYTES, 0x60));
    PutImage(std::vector<uint8_t>(SRTC_IMAGE_BYTES, 0));
    KorSrtcLoadState();
    EXPECT_EQ(SrtcState.ClockValid, 1);
}

// With 128 KB of battery RAM there is no room after it: nothing is written past the buffer and
// loading keeps the clock.
TEST_F(SrtcImageTest, NoRoomAfterFullSizeRam)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    // For size codes 7, 8 and 15, a save followed by a load must keep the clock exactly as it was.
    for (uint8_t code : {7, 8, 15}) {
        MemoryMap.BatteryRamSizeCode = code;
        KorSrtcSaveState();
        KorSrtcLoadState();
        EXPECT_EQ(Text(MomentOf(SrtcState.Digits)), "2003-08-09 12:34:56");
    }
    MemoryMap.BatteryRamSizeCode = 6; // 64 KB: fits
    KorSrtcSaveState();
    // 64 KB is 0x10000 bytes, and byte 1 of the image at that offset is ClockValid, which is 1
    // after SetClock.
    EXPECT_EQ(MemoryMap.BatteryRam[0x10000 + 1], 1);
}

// Bytes from a file are taken as they come; whatever they hold, reading, writing and advancing
// stay inside the record (the sanitizer build checks the accesses).
TEST_F(SrtcImageTest, AnyBytesAreSafe)
{
    std::vector<std::vector<uint8_t>> images = {
        std::vector<uint8_t>(SRTC_IMAGE_BYTES, 0xFF), std::vector<uint8_t>(SRTC_IMAGE_BYTES, 0x80),
        std::vector<uint8_t>(SRTC_IMAGE_BYTES, 0x7F), std::vector<uint8_t>(SRTC_IMAGE_BYTES, 0x00)};
    // Valid flags with out-of-range digits and the most negative offset.
    std::vector<uint8_t> extreme(SRTC_IMAGE_BYTES, 0xFF);
    extreme[0] = 0;
    extreme[1] = 1;
    // Sets the index byte to 0x80, which is -128 as a signed index.
    extreme[15] = 0x80;
    // The counter bytes give a low half of 0x80000000, the most negative offset, with the upper
    // bytes left at 0xFF.
    extreme[17] = extreme[18] = extreme[19] = 0;
    extreme[20] = 0x80;
    images.push_back(extreme);
    // The same image again but with month 0, which counts as January for the calendar.
    extreme[2 + SRTC_MONTH] = 0;
    images.push_back(extreme);
    uint32_t seed = 12345;
    for (int n = 0; n < 2000; n++) {
        std::vector<uint8_t> image(SRTC_IMAGE_BYTES);
        for (uint8_t& byte : image) {
            // A fixed seed gives the same 2000 images on every run.
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<uint8_t>(seed >> 16);
        }
        // Forces the unset flag to 0 on odd images and the valid flag to 1 on every other pair, so
        // a quarter of the images look like a set clock and take the offset-on-load path.
        image[0] = n & 1 ? 0 : image[0];
        image[1] = n & 2 ? 1 : image[1];
        images.push_back(image);
    }
    for (const std::vector<uint8_t>& image : images) {
        PutImage(image);
        KorSrtcLoadState();
        // Forty reads without a $D, then a full sequence with one extra read, then a write of two
        // digits ended by $D.
        for (int i = 0; i < 40; i++)
            Read();
        Write(0x0D);
        for (int i = 0; i < 16; i++)
            Read();
        for (uint8_t value : {0x0E, 0x00, 0x01, 0x02, 0x0D})
            Write(value);
        KorSrtcSaveState();
        // Whatever the image held, the index after all of this stays between -1 and 13.
        ASSERT_GE(SrtcState.RegIndex, -1);
        ASSERT_LE(SrtcState.RegIndex, 13);
    }
}

// ---- the battery RAM file ----

class SrtcFileTest : public SrtcTest {
  protected:
    void SetUp() override
    {
        SrtcTest::SetUp();
        // Game fixes are cleared so that loading and saving the file follow only the rules these
        // tests check.
        KorClearGameFixes();
        // A folder named after the process id keeps parallel test processes from sharing files.
        Folder =
            (std::filesystem::temp_directory_path() / ("srtc_test_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(Folder);
        Path = Folder + "/game.srm";
        // The ROM name is pointed into the same folder for any code that derives file names from
        // it.
        MemoryMap.RomFileName = Folder + "/game.smc";
        MemoryMap.BatteryRamSizeCode = 1;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(Folder);
        MemoryMap.RomFileName.clear();
        SrtcTest::TearDown();
    }
    std::string Folder, Path;
};

TEST_F(SrtcFileTest, SavedClockComesBack)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    Write(0x0D);
    Read(); // leave the interface mid-sequence
    // The file is the 2048 bytes of RAM followed by the 25-byte image.
    ASSERT_EQ(SaveBatteryRam(MemoryMap, Path.c_str()), 1);
    ASSERT_EQ(ReadWholeFile(Path).size(), 2048u + 25u);

    KorSrtcReset();
    ASSERT_EQ(LoadBatteryRam(MemoryMap, Path.c_str()), 1);
    // Although the save was made partway through a sequence, loading the file leaves the interface
    // at rest, in reading mode with no digit selected.
    EXPECT_EQ(SrtcState.RegIndex, -1);
    EXPECT_EQ(SrtcState.RegMode, SRTC_MODE_READ);
    EXPECT_EQ(Text(ReadMoment()), "2003-08-09 12:34:56");
    EXPECT_EQ(SrtcState.Digits[SRTC_DAY_OF_WEEK], 6);
}

// A cartridge with the clock but no battery RAM keeps a file of the 25 clock bytes alone.
TEST_F(SrtcFileTest, ClockWithoutBatteryRam)
{
    MemoryMap.BatteryRamSizeCode = 0;
    SetClock({2003, 8, 9, 12, 34, 56});
    ASSERT_EQ(SaveBatteryRam(MemoryMap, Path.c_str()), 1);
    // With size code 0 the file holds only the image.
    ASSERT_EQ(ReadWholeFile(Path).size(), 25u);
    KorSrtcReset();
    ASSERT_EQ(LoadBatteryRam(MemoryMap, Path.c_str()), 1);
    EXPECT_EQ(Text(ReadMoment()), "2003-08-09 12:34:56");
    // No file: the clock is reset rather than kept from the previous cartridge.
    EXPECT_EQ(LoadBatteryRam(MemoryMap, (Folder + "/none.srm").c_str()), 0);
    EXPECT_EQ(SrtcState.ClockUnset, 1);
}

TEST_F(SrtcFileTest, FileWithoutClockResetsIt)
{
    SetClock({2003, 8, 9, 12, 34, 56});
    // None of these sizes is exactly 2048 + 25, so each load has to reset the clock instead of
    // keeping the clock placed beforehand.
    for (size_t bytes : {size_t(2048), size_t(2048 + 24), size_t(2048 + 26), size_t(2048 + 512)}) {
        PlaceClock({2003, 8, 9, 12, 34, 56});
        std::FILE* file = std::fopen(Path.c_str(), "wb");
        ASSERT_TRUE(file);
        const std::vector<uint8_t> bytesOfFile(bytes, 0x11);
        std::fwrite(bytesOfFile.data(), 1, bytes, file);
        std::fclose(file);
        ASSERT_EQ(LoadBatteryRam(MemoryMap, Path.c_str()), 1);
        EXPECT_EQ(SrtcState.ClockUnset, 1) << bytes;
        EXPECT_EQ(SrtcState.Digits[SRTC_HOURS_TENS], 0) << bytes;
    }
    PlaceClock({2003, 8, 9, 12, 34, 56});
    EXPECT_EQ(LoadBatteryRam(MemoryMap, (Folder + "/none.srm").c_str()), 0);
    EXPECT_EQ(SrtcState.ClockUnset, 1);
}

TEST_F(SrtcFileTest, GarbageClockBytesLoadSafely)
{
    uint32_t seed = 777;
    for (int n = 0; n < 200; n++) {
        std::vector<uint8_t> bytes(2048 + 25);
        for (uint8_t& byte : bytes) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        // Byte 1 of the image is ClockValid. Forcing it on makes the random digits and counter go
        // through the set-clock load path.
        bytes[2048 + 1] = 1;
        std::FILE* file = std::fopen(Path.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        ASSERT_EQ(LoadBatteryRam(MemoryMap, Path.c_str()), 1);
        // Whatever the file held, loading it leaves no digit selected, and a read sequence is
        // still framed by the two marks.
        EXPECT_EQ(SrtcState.RegIndex, -1);
        const std::vector<uint8_t> sequence = ReadSequence();
        EXPECT_EQ(sequence.front(), 0x0F);
        EXPECT_EQ(sequence.back(), 0x0F);
        ASSERT_EQ(SaveBatteryRam(MemoryMap, Path.c_str()), 1);
    }
}

// ---- freeze files and a running machine ----

class SrtcFreezeTest : public FreezeTest {
  protected:
    void TearDown() override
    {
        EmuSettings.SRtc = 0;
        FreezeTest::TearDown();
    }
    // Our cartridge with the clock set through its registers.
    bool LoadWithClock(const Moment& m)
    {
        // The game is loaded first, then the chip is switched on and reset, so the clock is set on
        // the running machine through the same registers a game writes.
        if (!Load("pad_colour", 0)) return false;
        EmuSettings.SRtc = 1;
        KorSrtcReset();
        for (uint8_t value : {0x0E, 0x00})
            KorWritePpu(value, 0x2801);
        for (uint8_t digit : DigitsOf(m))
            KorWritePpu(digit, 0x2801);
        return true;
    }
    static std::vector<uint8_t> ReadSequence()
    {
        KorWritePpu(0x0D, 0x2801);
        std::vector<uint8_t> values;
        for (int i = 0; i < 15; i++)
            values.push_back(KorReadPpu(0x2800));
        return values;
    }
};

// The clock travels inside the battery RAM block of a freeze file.
TEST_F(SrtcFreezeTest, ClockComesBackWithThePosition)
{
    REQUIRE_ROM("pad_colour");
    ASSERT_TRUE(LoadWithClock({2003, 8, 9, 12, 34, 56}));
    // Frames run before the position is saved, so the clock is saved from a running machine.
    Run(2);
    const std::string path = PathOf("game.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);

    KorSrtcReset();
    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    EXPECT_EQ(SrtcState.ClockValid, 1);
    EXPECT_EQ(Text(MomentOf(SrtcState.Digits)), "2003-08-09 12:34:56");
}

// The clock never moves by itself: not with frames run, not with read sequences, not across a
// saved and loaded position, not when the host's clock ticks over a second.
class SrtcStandsStill;

struct StandStillCase {
    const char* Name;
    // A function pointer, so each case is a lambda without captures that receives the running
    // test.
    void (*Between)(SrtcStandsStill& test);
};

class SrtcStandsStill : public SrtcFreezeTest, public ::testing::WithParamInterface<StandStillCase> {
  public:
    using SrtcFreezeTest::ReadSequence;
    using SrtcFreezeTest::Run;
    // The stand-still cases use a different file name from the one ClockComesBackWithThePosition
    // saves to.
    std::string SavePath() const { return PathOf("game.001"); }
};

TEST_P(SrtcStandsStill, SameDigits)
{
    REQUIRE_ROM("pad_colour");
    ASSERT_TRUE(LoadWithClock({1999, 12, 31, 23, 59, 59}));
    // Every case compares the full read sequence, weekday and marks included, before and after.
    const std::vector<uint8_t> before = ReadSequence();
    GetParam().Between(*this);
    EXPECT_EQ(ReadSequence(), before);
    EXPECT_EQ(Text(MomentOf(SrtcState.Digits)), "1999-12-31 23:59:59");
}

INSTANTIATE_TEST_SUITE_P(
    Between, SrtcStandsStill,
    ::testing::Values(StandStillCase{"FramesRun", [](SrtcStandsStill&) { SrtcStandsStill::Run(300); }},
                      StandStillCase{"ReadSequencesBetweenFrames",
                                     [](SrtcStandsStill&) {
                                         for (int i = 0; i < 60; i++) {
                                             SrtcStandsStill::Run(1);
                                             SrtcStandsStill::ReadSequence();
                                         }
                                     }},
                      StandStillCase{"PositionSavedAndLoaded",
                                     [](SrtcStandsStill& t) {
                                         const std::string path = t.SavePath();
                                         // The position is saved, 60 frames run, and then the
                                         // saved position is loaded back.
                                         ASSERT_EQ(KorSavePosition(path.c_str()), 1);
                                         SrtcStandsStill::Run(60);
                                         ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
                                     }},
                      // Waits until the host's clock has counted one more second (about a second
                      // at most), running frames meanwhile.
                      StandStillCase{"HostSecondTicks",
                                     [](SrtcStandsStill&) {
                                         // std::time has whole-second resolution, so the loop ends
                                         // at the first change of second, running a frame and
                                         // sleeping 20 ms each turn.
                                         const std::time_t start = std::time(nullptr);
                                         while (std::time(nullptr) == start) {
                                             SrtcStandsStill::Run(1);
                                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         }
                                     }}),
    [](const auto& info) { return info.param.Name; });

} // namespace
