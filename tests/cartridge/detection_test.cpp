// Choosing LoROM or HiROM: header scores, interleaved dumps and their order, the known images that
// are stored in another order.
#include <gtest/gtest.h>

#include <cstring>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/image_order.h"
#include "core/cartridge/image_score.h"
#include "core/machine.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

struct ScoreCase {
    const char* Name;
    HeaderFields Header;
    bool HiRom;
    int32_t RomSize;
    int Expected;
};

class ScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreTest, AddsUpTheHeaderTests)
{
    const ScoreCase& c = GetParam();
    Image image(128 * KB, 0);
    WriteHeader(image, c.HiRom, c.Header);
    EXPECT_EQ(ScoreHeader(image.data(), c.RomSize, c.HiRom, false), c.Expected);
}

HeaderFields With(void (*change)(HeaderFields&))
{
    HeaderFields header;
    change(header);
    return header;
}

// A good header scores 2 (checksum pair) + 2 ($33) + 2 (map mode low nibble < 4), and LoROM 2 more.
INSTANTIATE_TEST_SUITE_P(
    Headers, ScoreTest,
    ::testing::Values(
        ScoreCase{"GoodLoRom", HeaderFields(), false, 0, 8},
        ScoreCase{"GoodHiRom", HeaderFields(), true, 0, 6},
        ScoreCase{"HiRomAbove3Mb", HeaderFields(), true, 4 * MB, 10},
        ScoreCase{"LoRomAbove3Mb", HeaderFields(), false, 4 * MB, 8},
        ScoreCase{"NoChecksumPair", HeaderFields{.ValidChecksum = false}, false, 0, 6},
        ScoreCase{"NoExtendedHeader", HeaderFields{.OldMakerCode = 0x01}, false, 0, 6},
        ScoreCase{"MapModeNibble4", HeaderFields{.MapMode = 0x24}, false, 0, 6},
        ScoreCase{"ResetVectorBelow8000", HeaderFields{.ResetVector = 0x7FFF}, false, 0, 4},
        ScoreCase{"SizeCode6", HeaderFields{.RomSizeCode = 6}, false, 0, 8},
        ScoreCase{"SizeCode12", HeaderFields{.RomSizeCode = 12}, false, 0, 8},
        ScoreCase{"SizeCode13", HeaderFields{.RomSizeCode = 13}, false, 0, 7},
        ScoreCase{"SizeCode5", HeaderFields{.RomSizeCode = 5}, false, 0, 7},
        ScoreCase{"SizeCode38", HeaderFields{.RomSizeCode = 38}, false, 0, 8},
        ScoreCase{"UnprintableCode", With([](HeaderFields& h) { h.GameCode[1] = 0x7F; }), false, 0, 7},
        ScoreCase{"UnprintableTitle", With([](HeaderFields& h) { h.Title[3] = 0x1F; }), false, 0, 7},
        ScoreCase{"MapModeCountsAsTitleByte", HeaderFields{.MapMode = 0x80}, false, 0, 7}),
    [](const auto& info) { return info.param.Name; });

TEST_F(CartridgeTest, TiesGoToLoRomAndForcesWin)
{
    const std::string blank = WriteFile("blank.smc", Image(256 * KB, 0));
    ASSERT_TRUE(Load(blank));
    EXPECT_TRUE(MemoryMap.IsLoRom);
    EXPECT_FALSE(MemoryMap.IsHiRom);

    // Both pages score 6: LoROM without its checksum pair, HiROM with it.
    Image tie(256 * KB, 0);
    WriteHeader(tie, false, HeaderFields{.Title = "LOW", .ValidChecksum = false});
    WriteHeader(tie, true, HeaderFields{.Title = "HIGH", .MapMode = 0x21});
    ASSERT_TRUE(Load(WriteFile("tie.smc", tie)));
    EXPECT_TRUE(MemoryMap.IsLoRom);
    EXPECT_STREQ(MemoryMap.RomName, "LOW");

    const std::string hiRom = WriteFile("hirom.smc", MakeImage(MB, true, HeaderFields{.MapMode = 0x21}));
    ASSERT_TRUE(Load(hiRom));
    EXPECT_TRUE(MemoryMap.IsHiRom);
    EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0xC00000)], EntryFor(MemoryMap.RomImage));

    EmuSettings.AssumeLoRom = 1;
    ASSERT_TRUE(Load(hiRom));
    EXPECT_TRUE(MemoryMap.IsLoRom);
    EmuSettings.AssumeLoRom = 0;
    EmuSettings.AssumeHiRom = 1;
    ASSERT_TRUE(Load(blank));
    EXPECT_TRUE(MemoryMap.IsHiRom);
}

// What an interleaving copier does to a HiROM image of n 64 KB banks: the lower halves of the banks
// go to the second half of the file, the upper halves to the first.
Image Interleave(const Image& image)
{
    const uint32_t banks = static_cast<uint32_t>(image.size() / (64 * KB));
    Image file(image.size());
    for (uint32_t bank = 0; bank < banks; bank++) {
        std::memcpy(&file[(banks + bank) * 32 * KB], &image[(2 * bank) * 32 * KB], 32 * KB);
        std::memcpy(&file[bank * 32 * KB], &image[(2 * bank + 1) * 32 * KB], 32 * KB);
    }
    return file;
}

TEST_F(CartridgeTest, InterleavedHiRomIsPutInOrder)
{
    const Image image = MakeImage(MB, true, HeaderFields{.Title = "INTERLEAVED", .MapMode = 0x21});
    ASSERT_TRUE(Load(WriteFile("interleaved.smc", Interleave(image))));
    EXPECT_TRUE(MemoryMap.IsHiRom);
    EXPECT_FALSE(MemoryMap.IsLoRom);
    EXPECT_EQ(Image(MemoryMap.RomImage, MemoryMap.RomImage + MB), image);
    EXPECT_STREQ(MemoryMap.RomName, "INTERLEAVED");
    EXPECT_EQ(MessagesWithCode(3).size(), 1u);
    EXPECT_TRUE(MessagesWithCode(2).empty());
    EXPECT_EQ(ImageOrderRetry.Done, 1);

    // Told that nothing is interleaved, the loader takes the file as it is.
    EmuSettings.AssumeNotInterleaved = 1;
    ASSERT_TRUE(Load(PathOf("interleaved.smc")));
    EXPECT_TRUE(MemoryMap.IsLoRom);
    EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, 0), 1);
}

// A LoROM image whose map mode byte claims HiROM without being interleaved: the reordered image
// scores worse, so the loader says so, reads the file again and keeps it as it is.
TEST_F(CartridgeTest, ATypeThatLiedIsReadAgainUninterleaved)
{
    const Image image = MakeImage(
        MB, false,
        HeaderFields{.MapMode = 0x21, .OldMakerCode = 0, .ResetVector = 0x0000, .ValidChecksum = false});
    ASSERT_TRUE(Load(WriteFile("liar.smc", image)));
    EXPECT_TRUE(MemoryMap.IsLoRom);
    EXPECT_EQ(Image(MemoryMap.RomImage, MemoryMap.RomImage + MB), image);
    EXPECT_EQ(MessagesWithCode(2), std::vector<std::string>{"ROM lied about its type! Trying again."});
    EXPECT_EQ(MessagesWithCode(1).size(), 2u); // the file was read twice
    EXPECT_EQ(EmuSettings.AssumeNotInterleaved, 1);
    EXPECT_EQ(EmuSettings.AssumeInterleaved, 0);
}

TEST_F(CartridgeTest, TreasureHunterGKeepsItsMapMode)
{
    const Image image = MakeImage(MB, false, HeaderFields{.Title = "TREASURE HUNTER G", .MapMode = 0x21});
    ASSERT_TRUE(Load(WriteFile("thg.smc", image)));
    EXPECT_TRUE(MemoryMap.IsLoRom);
    EXPECT_TRUE(MessagesWithCode(3).empty());
}

TEST(UnitOrderTest, EveryOrderIsUndoneExactly)
{
    struct OrderCase {
        const char* Name;
        UnitOrder Order;
    };
    const OrderCase cases[] = {
        {"Interleaved", InterleavedOrder(16)},
        {"Gd24", Gd24Order(64)},
        {"ExtendedHiRom", ExtendedHiRomOrder()},
    };
    std::vector<uint8_t> rom(6 * MB + 64 * KB);
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (size_t unit = 0; unit < c.Order.size(); unit++)
            rom[unit * 32 * KB] = static_cast<uint8_t>(unit);
        ASSERT_TRUE(ApplyUnitOrder(rom.data(), c.Order));
        for (size_t unit = 0; unit < c.Order.size(); unit++)
            EXPECT_EQ(rom[unit * 32 * KB], c.Order[unit]) << "unit " << unit;
    }
}

// The GD24 order of fewer than 32 units names units beyond the table; those stay where they are
// and nothing outside the table is touched.
TEST(UnitOrderTest, PartialGd24TableStaysInside)
{
    std::vector<uint8_t> rom(64 * 32 * KB, 0);
    for (int unit = 0; unit < 64; unit++)
        rom[unit * 32 * KB] = static_cast<uint8_t>(unit);
    ASSERT_TRUE(ApplyUnitOrder(rom.data(), Gd24Order(16)));
    for (int unit = 16; unit < 64; unit++)
        EXPECT_EQ(rom[unit * 32 * KB], unit);
    EXPECT_EQ(rom[0], 0);
    EXPECT_EQ(rom[1 * 32 * KB], 1);
    EXPECT_EQ(rom[8 * 32 * KB], 2); // unit 8 wants unit 2 (bit 1 moved to bit 3), and gets it
}

TEST_F(CartridgeTest, RotatedFiveMegabyteImageIsTurnedBack)
{
    Image image = MakeImage(5 * MB, true, HeaderFields{.Title = "ROTATED", .MapMode = 0x25});
    std::memcpy(&image[0x40FFC0], "DAIKAIJYUMONOGATARI2", 20);
    std::memcpy(&image[0x40FFB0], "18AE6J", 6);
    ASSERT_TRUE(Load(WriteFile("rotated.smc", image)));
    // The last megabyte comes first, then the first four.
    EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, 0), 128);
    EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, 32), 0);
    EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, 159), 127);
}

TEST_F(CartridgeTest, WwfImageIsReorderedAsLoRom)
{
    // The 22-character title runs into the map mode byte.
    Image image = MakeImage(MB, true, HeaderFields{.Title = "WWF SUPER WRESTLEMANIA", .MapMode = 'A'});
    ASSERT_TRUE(Load(WriteFile("wwf.smc", image)));
    EXPECT_TRUE(MemoryMap.IsLoRom);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, i), 2 * i + 1);
        EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, 16 + i), 2 * i);
    }
    EXPECT_EQ(MemoryMap.RomImage[MB], 0); // the working copy above the image is cleared again
}

// A whole load ends with the machine reset: the CPU starts at the cartridge's reset vector.
TEST_F(CartridgeTest, LoadingResetsTheMachine)
{
    const std::string rom = WriteFile("reset.smc", MakeImage(MB, false, HeaderFields{.ResetVector = 0x8123}));
    ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1);
    EXPECT_EQ(CPU.PC, MemoryMap.RomImage + 0x0123);
    EXPECT_EQ(KorLoadCartridge(PathOf("missing.smc").c_str()), 0);
}

// The SuperFX retry takes the image as a GD24 dump: units reordered within each 1 MB, then the
// cartridge is set up again.
TEST_F(CartridgeTest, Gd24RetryReordersTheUnits)
{
    const std::string rom = WriteFile("gsu.smc", MakeImage(MB, false, HeaderFields{.ChipType = 0x13}));
    ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1);
    Messages.clear();
    KorRetryGd24Order();
    const UnitOrder order = Gd24Order(32);
    for (uint32_t unit = 0; unit < 32; unit++)
        EXPECT_EQ(UnitMarkAt(MemoryMap.RomImage, unit), order[unit]);
    EXPECT_EQ(MessagesWithCode(3).size(), 1u);
    EXPECT_EQ(MessagesWithCode(0).size(), 1u);
}

} // namespace
