// Images that are not what they claim: cut short, too long, random bytes, random headers under
// every format switch. Loading them must stay inside the buffers and leave a consistent cartridge.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/cartridge/cartridge.h"
#include "core/settings.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

Image RandomBytes(std::mt19937& random, uint32_t bytes)
{
    Image image(bytes);
    for (uint8_t& byte : image)
        byte = static_cast<uint8_t>(random());
    return image;
}

void ExpectConsistentCartridge()
{
    EXPECT_GE(MemoryMap.RomSize, static_cast<int32_t>(8 * KB));
    EXPECT_LE(MemoryMap.RomSize, static_cast<int32_t>(6 * MB));
    EXPECT_EQ(MemoryMap.RomSize % (8 * KB), 0);
    EXPECT_NE(MemoryMap.IsHiRom, MemoryMap.IsLoRom);
    EXPECT_LE(std::strlen(MemoryMap.RomName), 21u);
    for (const char* text : {MemoryMap.RomName, MemoryMap.RomId, MemoryMap.MakerCode})
        for (const char* c = text; *c; c++)
            EXPECT_TRUE(static_cast<uint8_t>(*c) >= 32 && *c != 127);
    EXPECT_FALSE(CartridgeInfoLine.empty());
}

TEST_F(CartridgeTest, RandomImagesOfEverySizeLoad)
{
    std::mt19937 random(1234);
    const uint32_t sizes[] = {8 * KB,       8 * KB + 512, 32 * KB + 1, 64 * KB - 1,  96 * KB,
                              1 * MB + 512, 3 * MB + 100, 5 * MB,      6 * MB + 512, 6 * MB + 8 * KB + 3};
    for (uint32_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(Load(WriteFile("random.smc", RandomBytes(random, bytes))));
        ExpectConsistentCartridge();
    }
}

// Random headers on a small image under each of the switches that change how it is read.
TEST_F(CartridgeTest, RandomHeadersUnderEverySwitch)
{
    int32_t EmuSettingsRecord::*const switches[] = {
        nullptr,
        &EmuSettingsRecord::AssumeInterleaved,
        &EmuSettingsRecord::AssumeInterleaveGd24,
        &EmuSettingsRecord::AssumeHeader,
        &EmuSettingsRecord::AssumeHiRom,
        &EmuSettingsRecord::AssumeSuperFx,
        &EmuSettingsRecord::AssumeSa1,
        &EmuSettingsRecord::AssumeSdd1,
    };
    std::mt19937 random(99);
    for (auto flag : switches) {
        for (int round = 0; round < 12; round++) {
            SCOPED_TRACE(round);
            KorInitSettings(0, 1, 1);
            if (flag) EmuSettings.*flag = 1;
            const uint32_t bytes = (1 + random() % 40) * 32 * KB;
            Image image = MakeImage(bytes, round & 1);
            // Map modes and chip types that pick the special layouts, then random bytes.
            const uint8_t mapModes[] = {0x20, 0x21, 0x22, 0x23, 0x25, 0x31, 0x35, 0x3A};
            const uint32_t page = (round & 1) && bytes >= 64 * KB ? 0xFF00 : 0x7F00;
            for (uint32_t i = 0xB0; i < 0x100; i++)
                image[page + i] = static_cast<uint8_t>(random());
            image[page + 0xD5] = mapModes[random() % 8];
            image[page + 0xFD] |= 0x80;
            ASSERT_TRUE(Load(WriteFile("header.smc", image)));
            ExpectConsistentCartridge();
        }
    }
}

} // namespace
