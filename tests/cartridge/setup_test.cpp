// Cartridge set-up from the internal header: names, checksum, coprocessors and layouts, timing,
// battery RAM size and the info line.
#include <gtest/gtest.h>

#include <cstring>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/cartridge_info.h"
#include "core/settings.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

// Puts an image straight into RomImage and runs cartridge set-up on it, so the header logic is
// tested without the file reader in front of it.
class SetupTest : public CartridgeTest {
  protected:
    // Places the image in RomImage as a load leaves it and sets the cartridge up.
    void SetUpImage(const Image& image, bool hiRom)
    {
        // Clearing the whole buffer first means bytes from an earlier, larger image in the same
        // test cannot show up past the new RomSize.
        std::memset(MemoryMap.RomImage, 0, ROM_IMAGE_BYTES);
        std::memcpy(MemoryMap.RomImage, image.data(), image.size());
        // A load would set the size and the two layout flags; here they are set by hand, with
        // IsLoRom always the opposite of IsHiRom.
        MemoryMap.RomSize = static_cast<int32_t>(image.size());
        MemoryMap.IsHiRom = hiRom;
        MemoryMap.IsLoRom = !hiRom;
        // A failed assertion here returns only from this helper, not from the test, so the caller
        // goes on to check whatever set-up left behind.
        ASSERT_EQ(KorSetupCartridge(MemoryMap, 0), 1);
    }
};

TEST_F(SetupTest, InfoLineDescribesTheCartridge)
{
    SetUpImage(MakeImage(MB, false, HeaderFields{.Title = "GAME", .MapMode = 0x30}), false);
    // 1 MB is 8 megabits, hence "8Mbits"; the other fields not given in HeaderFields come from
    // what MakeImage writes, and this line records them.
    const char* expected =
        "\"GAME\" [checksum ok] LoROM, 8Mbits, Type: ROM+RAM+BAT, Mode: 20, TV: NTSC, S-RAM: 8Kb, "
        "ROMId: ABCD Company: 01";
    EXPECT_EQ(CartridgeInfoLine, expected);
    // The same text also goes out once as the message with code 0.
    EXPECT_EQ(MessagesWithCode(0), std::vector<std::string>{expected});
    EXPECT_EQ(MemoryMap.FramesPerSecond, 60);
    // 8 Kb of S-RAM is 8192 bytes, so the address mask is 8192 - 1 = $1FFF.
    EXPECT_EQ(MemoryMap.BatteryRamMask, 0x1FFF);
}

// Chipset byte $F3 (fullsnes: "ROM+CustomChip", the Cx4 header of both Cx4 games) names the chip.
TEST_F(SetupTest, InfoLineNamesTheCx4)
{
    SetUpImage(MakeImage(MB, false, HeaderFields{.Title = "ANY TITLE", .ChipType = 0xF3}), false);
    EXPECT_NE(CartridgeInfoLine.find(", Type: ROM+Cx4, "), std::string::npos) << CartridgeInfoLine;
    // Set-up turned C4 on for chipset $F3 (see the C4 cases below), so it is cleared before the
    // test ends.
    EmuSettings.C4 = 0;
}

// A 3 MB image sums its first 2 MB and its last megabyte twice.
TEST_F(SetupTest, ThreeMegabyteChecksumCountsTheLastMegabyteTwice)
{
    Image image = MakeImage(3 * MB, false);
    // One $5A byte in every 4 KB of the last megabyte changes that megabyte's sum, so counting it
    // once or twice gives different totals.
    for (uint32_t i = 2 * MB; i < 3 * MB; i += 4 * KB)
        image[i + 100] = 0x5A;
    // The header is written again after the edits, and [checksum ok] is then expected, so the
    // stored sum must follow the 3 MB rule.
    WriteHeader(image, false, HeaderFields());
    SetUpImage(image, false);
    EXPECT_NE(CartridgeInfoLine.find("[checksum ok]"), std::string::npos) << CartridgeInfoLine;

    // The plain sum of all bytes is not what the cartridge holds.
    uint32_t plainSum = 0;
    for (uint8_t byte : image)
        plainSum += byte;
    // In a LoROM image the checksum pair sits at $7FDC-$7FDF, each half low byte first: the
    // complement at $DC-$DD and the sum at $DE-$DF.
    uint8_t* page = image.data() + 0x7F00;
    page[0xDE] = static_cast<uint8_t>(plainSum);
    page[0xDF] = static_cast<uint8_t>(plainSum >> 8);
    // Writing the complement as well keeps sum plus complement at $FFFF, so [bad checksum] can
    // come only from the sum not following the 3 MB rule.
    page[0xDC] = static_cast<uint8_t>(~plainSum);
    page[0xDD] = static_cast<uint8_t>(~plainSum >> 8);
    SetUpImage(image, false);
    EXPECT_NE(CartridgeInfoLine.find("[bad checksum]"), std::string::npos) << CartridgeInfoLine;
}

struct TitleCase {
    const char* Name;
    std::string Title; // the 21 title bytes (padded with spaces when shorter)
    // The four game-code bytes; ExpectedId is what RomId should read after set-up.
    std::string GameCode;
    const char* ExpectedName;
    const char* ExpectedId;
};

class TitleTest : public SetupTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, NamesAreTrimmedAndPrintable)
{
    const TitleCase& c = GetParam();
    HeaderFields header{.Title = c.Title};
    header.GameCode = c.GameCode;
    SetUpImage(MakeImage(MB, false, header), false);
    EXPECT_STREQ(MemoryMap.RomName, c.ExpectedName);
    EXPECT_STREQ(MemoryMap.RomId, c.ExpectedId);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTest,
    ::testing::Values(TitleCase{"TrailingSpaces", "GAME" + std::string(17, ' '), "ABCD", "GAME", "ABCD"},
                      TitleCase{"FullLength", "ABCDEFGHIJKLMNOPQRSTU", "ABCD", "ABCDEFGHIJKLMNOPQRSTU",
                                "ABCD"},
                      TitleCase{"EndsAtZero", std::string("AB\0CD", 5), "ABCD", "AB", "ABCD"},
                      TitleCase{"InnerSpacesKept", "A B  C", "ABCD", "A B  C", "ABCD"},
                      TitleCase{"ControlCharacters", "A\001B\177", "AB\037 ", "A?B?", "AB? "},
                      TitleCase{"NoGameCode", "OLD", std::string(4, '\0'), "OLD", "????"},
                      TitleCase{"KatakanaBytesKept", "\xBD\xB0\xCA", "ABCD", "\xBD\xB0\xCA", "ABCD"}),
    [](const auto& info) { return info.param.Name; });

struct TextCase {
    uint8_t Byte;
    const char* Expected;
};

TEST(CartridgeTextTest, SizeAndContents)
{
    // Byte n gives 2^(n-7) Mbits: 7 gives 1, 12 gives 32 and 30 gives 2^23 = 8388608. Anything
    // below 7 or above 30 reads "Corrupt".
    for (const TextCase& c : {TextCase{6, "Corrupt"}, TextCase{7, "1Mbits"}, TextCase{12, "32Mbits"},
                              TextCase{30, "8388608Mbits"}, TextCase{31, "Corrupt"}})
        EXPECT_EQ(CartridgeSizeText(c.Byte), c.Expected) << int(c.Byte);
    // In these cases the low digit picks ROM, RAM and battery and, from 3 up, adds a chip, and the
    // high digit picks which chip. $00 reads "ROM only" while $10 reads just "ROM", and an unnamed
    // chip shows its digit, as in "CoPro#9".
    for (const TextCase& c :
         {TextCase{0x00, "ROM only"}, TextCase{0x01, "ROM+RAM"}, TextCase{0x02, "ROM+RAM+BAT"},
          TextCase{0x10, "ROM"}, TextCase{0x03, "ROM+DSP1"}, TextCase{0x13, "ROM+SuperFX"},
          TextCase{0x35, "ROM+RAM+BAT+SA-1"}, TextCase{0x54, "ROM+RAM+S-RTC"},
          TextCase{0xF6, "ROM+CoPro-Custom"}, TextCase{0x9F, "ROM+CoPro#9"}})
        EXPECT_EQ(CartridgeContentsText(c.Byte), c.Expected) << int(c.Byte);
}

struct BatteryRamCase {
    uint8_t SizeCode;
    uint8_t ChipType;
    uint16_t ExpectedMask;
    const char* ExpectedText;
};

class BatteryRamSizeTest : public SetupTest, public ::testing::WithParamInterface<BatteryRamCase> {};

// The mask is 16 bits wide: 64 KB and everything above mask to $FFFF.
TEST_P(BatteryRamSizeTest, MaskAndText)
{
    const BatteryRamCase& c = GetParam();
    SetUpImage(MakeImage(MB, false, HeaderFields{.ChipType = c.ChipType, .BatteryRamSizeCode = c.SizeCode}),
               false);
    EXPECT_EQ(MemoryMap.BatteryRamMask, c.ExpectedMask);
    EXPECT_NE(CartridgeInfoLine.find(std::string("S-RAM: ") + c.ExpectedText + ","), std::string::npos)
        << CartridgeInfoLine;
}

// Code n gives 2^n Kb and a mask of 1024 << n minus 1: code 1 gives $07FF and code 5 gives $7FFF.
// Codes 6 to 16 all read 64Kb with mask $FFFF, and codes above 16 read "Corrupt". With SuperFX
// chipset $13, code 0 still gives 64 KB.
INSTANTIATE_TEST_SUITE_P(
    Codes, BatteryRamSizeTest,
    ::testing::Values(BatteryRamCase{0, 0x02, 0x0000, "0Kb"}, BatteryRamCase{1, 0x02, 0x07FF, "2Kb"},
                      BatteryRamCase{5, 0x02, 0x7FFF, "32Kb"}, BatteryRamCase{6, 0x02, 0xFFFF, "64Kb"},
                      BatteryRamCase{7, 0x02, 0xFFFF, "64Kb"}, BatteryRamCase{16, 0x02, 0xFFFF, "64Kb"},
                      BatteryRamCase{17, 0x02, 0xFFFF, "Corrupt"},
                      BatteryRamCase{255, 0x02, 0xFFFF, "Corrupt"},
                      BatteryRamCase{0, 0x13, 0xFFFF, "64Kb"})); // SuperFX: 64 KB

// Stand for the pointers that $6000-$7FFF can hold.
constexpr BlockEntry SPARE = MAP_TYPE_COUNT;
// Both lie past MAP_TYPE_COUNT, so they cannot clash with a real map type. The test swaps them for
// entries built from this run's buffers, whose addresses no case table can hold.
constexpr BlockEntry SUPERFX_RAM = MAP_TYPE_COUNT + 1;

struct ChipCase {
    const char* Name;
    HeaderFields Header;
    bool HiRom;
    int SuperFx, Sa1, Dsp1, Sdd1, C4;
    BlockEntry Expected6000; // entry of $00:6000
};

class ChipTest : public SetupTest, public ::testing::WithParamInterface<ChipCase> {};

TEST_P(ChipTest, DetectsCoprocessorsAndPicksTheLayout)
{
    const ChipCase& c = GetParam();
    // The same flag builds the image layout and tells set-up which layout it is.
    SetUpImage(MakeImage(MB, c.HiRom, c.Header), c.HiRom);
    const EmuSettingsRecord& s = EmuSettings;
    EXPECT_EQ(s.SuperFx, c.SuperFx);
    EXPECT_EQ(s.Sa1, c.Sa1);
    EXPECT_EQ(s.Dsp1, c.Dsp1);
    EXPECT_EQ(s.Sdd1, c.Sdd1);
    EXPECT_EQ(s.C4, c.C4);
    BlockEntry expected = c.Expected6000;
    // The expected entry is built from the buffer's address less $6000, the first address of the
    // block being checked.
    if (expected == SPARE) expected = EntryFor(MemoryMap.SpareArea - 0x6000);
    if (expected == SUPERFX_RAM) expected = EntryFor(MemoryMap.BatteryRam - 0x6000);
    // BlockOf(0x006000) is the block holding bank $00, address $6000.
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0x006000)], expected);
}

// Some chips are only taken up under the right layout. SuperFX and Cx4 are dropped on HiRom, where
// $6000 is left unmapped. SA-1 needs map mode $23. A title-chosen layout drops DSP1 and unmaps
// $6000.
INSTANTIATE_TEST_SUITE_P(
    Chips, ChipTest,
    ::testing::Values(
        ChipCase{"PlainLoRom", HeaderFields{.ChipType = 0x02}, false, 0, 0, 0, 0, 0, SPARE},
        ChipCase{"Dsp1", HeaderFields{.ChipType = 0x03}, false, 0, 0, 1, 0, 0, MAP_DSP},
        ChipCase{"Dsp1OnHiRom", HeaderFields{.MapMode = 0x21, .ChipType = 0x05}, true, 0, 0, 1, 0, 0,
                 MAP_DSP},
        ChipCase{"SuperFx", HeaderFields{.ChipType = 0x13}, false, 1, 0, 0, 0, 0, SUPERFX_RAM},
        ChipCase{"NoSuperFxOnHiRom", HeaderFields{.MapMode = 0x21, .ChipType = 0x13}, true, 0, 0, 0, 0, 0,
                 MAP_UNMAPPED},
        ChipCase{"Sa1", HeaderFields{.MapMode = 0x23, .ChipType = 0x35}, false, 0, 1, 0, 0, 0, MAP_BWRAM},
        ChipCase{"Sa1NeedsMapMode23", HeaderFields{.MapMode = 0x20, .ChipType = 0x35}, false, 0, 0, 0, 0, 0,
                 SPARE},
        ChipCase{"Sdd1", HeaderFields{.MapMode = 0x32, .ChipType = 0x43}, false, 0, 0, 0, 1, 0, SPARE},
        ChipCase{"C4", HeaderFields{.Title = "MEGAMAN X2", .ChipType = 0xF3}, false, 0, 0, 0, 0, 1,
                 MAP_C4_REGS},
        // The chipset byte alone names the Cx4, whatever the title.
        ChipCase{"C4WhateverTheTitle", HeaderFields{.Title = "OTHER GAME", .ChipType = 0xF3}, false, 0, 0, 0,
                 0, 1, MAP_C4_REGS},
        ChipCase{"C4NotOnHiRom", HeaderFields{.MapMode = 0x21, .ChipType = 0xF3}, true, 0, 0, 0, 0, 0,
                 MAP_UNMAPPED},
        ChipCase{"TitleLayoutDropsDsp1", HeaderFields{.Title = "DERBY STALLION 96", .ChipType = 0x03}, false,
                 0, 0, 0, 0, 0, MAP_UNMAPPED}),
    [](const auto& info) { return info.param.Name; });

TEST_F(SetupTest, ForcesAndPalTiming)
{
    // The forces override the header: chipset $03 would otherwise turn DSP1 on, and nothing in the
    // header asks for SA-1.
    EmuSettings.AssumeNoDsp1 = 1;
    EmuSettings.AssumeSa1 = 1;
    SetUpImage(MakeImage(MB, false, HeaderFields{.ChipType = 0x03, .Country = 2}), false);
    EXPECT_EQ(EmuSettings.Dsp1, 0);
    EXPECT_EQ(EmuSettings.Sa1, 1);
    EXPECT_EQ(EmuSettings.Pal, 1);
    EXPECT_EQ(EmuSettings.FrameMicros, 19997); // 1e6 / 50.00698, the console's PAL frame rate
    EXPECT_EQ(MemoryMap.FramesPerSecond, 50);
    EXPECT_NE(CartridgeInfoLine.find("TV: PAL"), std::string::npos);

    // The earlier forces stay set for this second set-up; AssumeNtsc wins over country code 2,
    // which alone gave PAL above.
    EmuSettings.AssumeNtsc = 1;
    SetUpImage(MakeImage(MB, false, HeaderFields{.Country = 2}), false);
    EXPECT_EQ(EmuSettings.Pal, 0);
    EXPECT_EQ(MemoryMap.FramesPerSecond, 60);
}

TEST_F(SetupTest, SufamiBaseHas8KbOfBatteryRam)
{
    // The title alone sets battery-RAM code 3 (8 KB, mask $1FFF) although the header's code is 0,
    // and maps $60:0000 as LoROM S-RAM.
    SetUpImage(MakeImage(MB, false, HeaderFields{.Title = "ADD-ON BASE CASSETE", .BatteryRamSizeCode = 0}),
               false);
    EXPECT_EQ(MemoryMap.BatteryRamSizeCode, 3);
    EXPECT_EQ(MemoryMap.BatteryRamMask, 0x1FFF);
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0x600000)], static_cast<BlockEntry>(MAP_LOROM_SRAM));
}

} // namespace
