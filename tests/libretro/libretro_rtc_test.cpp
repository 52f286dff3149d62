// The RTC-4513 of the SPC7110 game through the libretro core: the front end keeps the clock's image
// (RETRO_MEMORY_RTC) beside the battery RAM, restores it before the first frame, and the clock runs
// with the host's time in between. The cartridge is made here: a 2 MB HiROM image with chipset byte
// $F9 (SPC7110 with RTC-4513) and 8 KB of battery RAM, whose program only loops.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tests/libretro/libretro_front_end.h"

namespace {

constexpr size_t RTC_RAM_BYTES = 8192;
constexpr size_t RTC_IMAGE_BYTES = 32; // 16 registers, interface 4, "TIME", host time 8

std::vector<uint8_t> MakeRtcCartridge()
{
    std::vector<uint8_t> rom(0x200000, 0);
    rom[0x8000] = 0x80; // bra -2
    rom[0x8001] = 0xFE;
    uint8_t* header = rom.data() + 0xFF00;
    std::memcpy(header + 0xB0, "01RTCJ", 6);
    std::memcpy(header + 0xC0, "RTC-4513 CLOCK TEST  ", 21);
    header[0xD5] = 0x3A; // fast HiROM, SPC7110 map
    header[0xD6] = 0xF9; // ROM, RAM, battery, SPC7110 with RTC-4513
    header[0xD7] = 0x0B; // 2 MB
    header[0xD8] = 0x03; // 8 KB battery RAM
    header[0xDA] = 0x33;
    header[0xDC] = 0xFF, header[0xDD] = 0xFF; // complement + checksum = $FFFF
    header[0xFC] = 0x00, header[0xFD] = 0x80; // reset at $8000
    return rom;
}

int64_t ImageHostSeconds(const uint8_t* image)
{
    int64_t value = 0;
    for (int i = 24; i < 32; i++)
        value = value << 8 | image[i];
    return value;
}

class LibretroRtc : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OpenCore(error)) << error;
        ASSERT_TRUE(LoadGameData(MakeRtcCartridge()));
    }
    void TearDown() override { Core.UnloadGame(); }
};

// The image sits directly after the battery RAM, as in the battery RAM file, and after a frame it
// holds the host time the registers stand at.
TEST_F(LibretroRtc, ClockImageFollowsTheBatteryRam)
{
    ASSERT_EQ(Core.GetMemorySize(RETRO_MEMORY_SAVE_RAM), RTC_RAM_BYTES);
    ASSERT_EQ(Core.GetMemorySize(RETRO_MEMORY_RTC), RTC_IMAGE_BYTES);
    const uint8_t* ram = static_cast<const uint8_t*>(Core.GetMemoryData(RETRO_MEMORY_SAVE_RAM));
    const uint8_t* image = static_cast<const uint8_t*>(Core.GetMemoryData(RETRO_MEMORY_RTC));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image, ram + RTC_RAM_BYTES);
    const int64_t before = std::time(nullptr);
    RunFrame();
    const int64_t after = std::time(nullptr);
    EXPECT_EQ(std::memcmp(image + 20, "TIME", 4), 0);
    EXPECT_GE(ImageHostSeconds(image), before);
    EXPECT_LE(ImageHostSeconds(image), after);
}

// The front end restores an image saved an hour ago at 12:00:00 (running, 24-hour mode, calendar
// on): after the next frame the image reads 13:00:00 plus the few seconds the test itself took.
TEST_F(LibretroRtc, RestoredImageCatchesUpWithTheHostTime)
{
    uint8_t* image = static_cast<uint8_t*>(Core.GetMemoryData(RETRO_MEMORY_RTC));
    ASSERT_NE(image, nullptr);
    RunFrame();
    const uint8_t registers[16] = {0, 0, 0, 0, 2, 1, 5, 1, 6, 0, 5, 9, 2, 2, 0, 6}; // 95-06-15 12:00:00
    const int64_t before = std::time(nullptr);
    std::memcpy(image, registers, 16);
    std::memset(image + 16, 0, 4); // interface idle
    std::memcpy(image + 20, "TIME", 4);
    const int64_t savedAt = before - 3600;
    for (int i = 0; i < 8; i++)
        image[24 + i] = static_cast<uint8_t>(static_cast<uint64_t>(savedAt) >> (56 - 8 * i));
    RunFrame();
    const int64_t after = std::time(nullptr);
    EXPECT_EQ(image[4], 3); // hours 13
    EXPECT_EQ(image[5] & 3, 1);
    EXPECT_EQ(image[2], 0); // minute 00
    EXPECT_EQ(image[3] & 7, 0);
    const int seconds = image[0] + 10 * (image[1] & 7);
    EXPECT_LE(seconds, after - before);
    EXPECT_EQ(image[6], 5); // still the 15th
    EXPECT_GE(ImageHostSeconds(image), before);
}

} // namespace
