// The RTC-4513 clock running with the host's time (fullsnes, "SNES Cart SPC7110 with RTC-4513":
// BCD seconds, minutes, hours with a PM flag in 12-hour mode, day, month, year, day of the week;
// control D bit 0 HOLD and bit 1 calendar, F bit 1 STOP clear (1 = runs), bit 2 24-hour mode). The
// game's view: the SPC7110's ports $4840 (select), $4841 (units), a clock the test sets.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "core/cartridge/layouts.h"
#include "core/coproc/rtc4513.h"
#include "core/io/cpu_registers.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/platform.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

namespace {

int64_t FakeHostSeconds;
int64_t FakeHostClock() { return FakeHostSeconds; }

// Sixteen units from index 0: seconds low/high, minutes, hours, day, month, year, day of week, D, E,
// F.
using ClockUnits = std::array<uint8_t, 16>;

class Rtc4513Clock : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        KorResetPlatformHooks();
        EmuSettings.Spc7110 = 1;
        EmuSettings.Rtc4513 = 1;
        MemoryMap.RomSize = 0x100000;
        MemoryMap.BatteryRamSizeCode = 3;
        MemoryMap.BatteryRamMask = 0x1FFF;
        KorBuildLayout(MemoryLayout::Spc7110, {});
        KorRtc4513Reset();
        FakeHostSeconds = 1'000'000'000; // 2001-09-09, any time will do
        Platform.HostSeconds = FakeHostClock;
    }
    void TearDown() override
    {
        EmuSettings.Spc7110 = EmuSettings.Rtc4513 = 0;
        MemoryMap.BatteryRamSizeCode = 0;
        MemoryMap.BatteryRamMask = 0;
        KorResetPlatformHooks();
    }

    static void SetClock(const ClockUnits& units)
    {
        KorWriteCpuReg(1, 0x4840);
        KorWriteCpuReg(0x3, 0x4841); // write
        KorWriteCpuReg(0x0, 0x4841); // from index 0
        for (uint8_t unit : units)
            KorWriteCpuReg(unit, 0x4841);
        KorWriteCpuReg(0, 0x4840);
    }
    static ClockUnits ReadClock()
    {
        ClockUnits units{};
        KorWriteCpuReg(1, 0x4840);
        KorWriteCpuReg(0xC, 0x4841); // read
        KorWriteCpuReg(0x0, 0x4841);
        for (uint8_t& unit : units)
            unit = KorReadCpuReg(0x4841);
        KorWriteCpuReg(0, 0x4840);
        return units;
    }
};

// Units: sec lo, sec hi, min lo, min hi, hour lo, hour hi (bit 2 PM), day lo, day hi, month lo,
// month hi, year lo, year hi, week, D, E, F.
struct AdvanceCase {
    const char* Name;
    ClockUnits Before;
    int64_t Seconds;
    ClockUnits After;
};

class Rtc4513Advance : public Rtc4513Clock, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(Rtc4513Advance, MovesOnWithTheHostClock)
{
    const AdvanceCase& c = GetParam();
    SetClock(c.Before);
    FakeHostSeconds += c.Seconds;
    EXPECT_EQ(ReadClock(), c.After);
    EXPECT_EQ(ReadClock(), c.After) << "no time passed between the two reads";
}

// D = 2: calendar on; F = 6: runs, 24-hour mode; F = 2: runs, 12-hour mode.
INSTANTIATE_TEST_SUITE_P(
    Table, Rtc4513Advance,
    ::testing::Values(
        // 95-12-31 23:59:59, week 6, + 1 s = 96-01-01 00:00:00, week (6 + 1) mod 7 = 0.
        AdvanceCase{"new_year",
                    {9, 5, 9, 5, 3, 2, 1, 3, 2, 1, 5, 9, 6, 2, 0, 6},
                    1,
                    {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 6, 9, 0, 2, 0, 6}},
        // 96-02-28 12:00:00 + 86400 s: 1996 is a leap year, 96-02-29, week 3 -> 4.
        AdvanceCase{"leap_day",
                    {0, 0, 0, 0, 2, 1, 8, 2, 2, 0, 6, 9, 3, 2, 0, 6},
                    86400,
                    {0, 0, 0, 0, 2, 1, 9, 2, 2, 0, 6, 9, 4, 2, 0, 6}},
        // 95-02-28 12:00:00 + 86400 s: no 29th in 1995, 95-03-01.
        AdvanceCase{"march_first",
                    {0, 0, 0, 0, 2, 1, 8, 2, 2, 0, 5, 9, 3, 2, 0, 6},
                    86400,
                    {0, 0, 0, 0, 2, 1, 1, 0, 3, 0, 5, 9, 4, 2, 0, 6}},
        // 10:20:30 on 95-04-10 + 3 x 86400 + 4 x 3600 + 5 x 60 + 6 = 273906 s: 14:25:36 on the 13th,
        // week 1 -> 4.
        AdvanceCase{"days_hours_minutes",
                    {0, 3, 0, 2, 0, 1, 0, 1, 4, 0, 5, 9, 1, 2, 0, 6},
                    273906,
                    {6, 3, 5, 2, 4, 1, 3, 1, 4, 0, 5, 9, 4, 2, 0, 6}},
        // 12-hour mode: 11:59:59 AM + 1 s = 12:00:00 PM, same day.
        AdvanceCase{"noon",
                    {9, 5, 9, 5, 1, 1, 5, 1, 6, 0, 5, 9, 2, 2, 0, 2},
                    1,
                    {0, 0, 0, 0, 2, 1 | 4, 5, 1, 6, 0, 5, 9, 2, 2, 0, 2}},
        // 12:59:59 PM + 1 s = 1:00:00 PM.
        AdvanceCase{"one_pm",
                    {9, 5, 9, 5, 2, 1 | 4, 5, 1, 6, 0, 5, 9, 2, 2, 0, 2},
                    1,
                    {0, 0, 0, 0, 1, 0 | 4, 5, 1, 6, 0, 5, 9, 2, 2, 0, 2}},
        // 11:59:30 PM on 95-06-15 + 45 s = 12:00:15 AM on the 16th, week 2 -> 3.
        AdvanceCase{"midnight_12_hour",
                    {0, 3, 9, 5, 1, 1 | 4, 5, 1, 6, 0, 5, 9, 2, 2, 0, 2},
                    45,
                    {5, 1, 0, 0, 2, 1, 6, 1, 6, 0, 5, 9, 3, 2, 0, 2}},
        // STOP clear (F = 4): the clock stands.
        AdvanceCase{"stopped",
                    {9, 5, 9, 5, 3, 2, 1, 3, 2, 1, 5, 9, 6, 2, 0, 4},
                    1000,
                    {9, 5, 9, 5, 3, 2, 1, 3, 2, 1, 5, 9, 6, 2, 0, 4}},
        // HOLD (D = 3): the clock stands.
        AdvanceCase{"hold",
                    {9, 5, 9, 5, 3, 2, 1, 3, 2, 1, 5, 9, 6, 3, 0, 6},
                    1000,
                    {9, 5, 9, 5, 3, 2, 1, 3, 2, 1, 5, 9, 6, 3, 0, 6}},
        // Calendar off (D = 0): 23:59:59 + 2 s = 00:00:01; the date units (user RAM) and week stay.
        AdvanceCase{"calendar_off",
                    {9, 5, 9, 5, 3, 2, 1, 3, 2, 1, 5, 9, 6, 0, 0, 6},
                    2,
                    {1, 0, 0, 0, 0, 0, 1, 3, 2, 1, 5, 9, 6, 0, 0, 6}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without a host clock (the core alone, as in every other test) the registers only change when the
// game writes them.
TEST_F(Rtc4513Clock, WithoutAHostClockTheRegistersStand)
{
    const ClockUnits units = {9, 5, 9, 5, 3, 2, 1, 3, 2, 1, 5, 9, 6, 2, 0, 6};
    KorResetPlatformHooks();
    SetClock(units);
    EXPECT_EQ(ReadClock(), units);
}

// The battery RAM file keeps the host time with the registers: loaded an hour, a minute and a
// second later (3661 s), 12:00:00 reads 13:01:01. A file of an older writer (the 20-byte image)
// loads its registers and starts counting from then.
TEST_F(Rtc4513Clock, BatteryFileCarriesTheHostTime)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "wrenplayer-rtc4513-clock").string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/game.srm";
    MemoryMap.RomFileName = folder + "/game.sfc";
    const ClockUnits noon = {0, 0, 0, 0, 2, 1, 5, 1, 6, 0, 5, 9, 2, 2, 0, 6};
    SetClock(noon);
    ASSERT_EQ(SaveBatteryRam(MemoryMap, path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path).size(), 8192u + 32);
    KorRtc4513Reset();

    FakeHostSeconds += 3661;
    ASSERT_EQ(LoadBatteryRam(MemoryMap, path.c_str()), 1);
    ClockUnits later = noon;
    later[0] = 1, later[2] = 1, later[4] = 3; // 13:01:01
    EXPECT_EQ(ReadClock(), later);

    SetClock(noon);
    ASSERT_EQ(SaveBatteryRam(MemoryMap, path.c_str()), 1);
    std::filesystem::resize_file(path, 8192 + 20);
    FakeHostSeconds += 3661;
    ASSERT_EQ(LoadBatteryRam(MemoryMap, path.c_str()), 1);
    EXPECT_EQ(ReadClock(), noon);
    FakeHostSeconds += 61;
    ClockUnits minuteOn = noon;
    minuteOn[0] = 1, minuteOn[2] = 1; // 12:01:01
    EXPECT_EQ(ReadClock(), minuteOn);
    MemoryMap.RomFileName.clear();
    std::filesystem::remove_all(folder);
}

// An image whose host time lies ahead of the host's clock (a clock set back, a damaged file) moves
// nothing and counts from now on.
TEST_F(Rtc4513Clock, HostTimeBehindTheImageMovesNothing)
{
    const ClockUnits noon = {0, 0, 0, 0, 2, 1, 5, 1, 6, 0, 5, 9, 2, 2, 0, 6};
    SetClock(noon);
    FakeHostSeconds -= 5000;
    EXPECT_EQ(ReadClock(), noon);
    FakeHostSeconds += 2;
    ClockUnits twoOn = noon;
    twoOn[0] = 2;
    EXPECT_EQ(ReadClock(), twoOn);
}

} // namespace
