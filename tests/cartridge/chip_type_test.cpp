// The decompression chips as the header names them: `--info`'s Type field from the chipset byte
// whatever the title (S-DD1 $43/$45, SPC7110 $F5, with the RTC-4513 $F9), and the SPC7110's set-up
// from a loaded image.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/cartridge/cartridge_info.h"
#include "core/settings.h"
#include "shell/headless/headless_runner.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

class ChipTypeTest : public CartridgeTest {
  protected:
    std::string InfoOf(const std::string& name, const Image& image)
    {
        const std::string rom = WriteFile(name, image);
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        const char* arguments[] = {"--info", rom.c_str()};
        EXPECT_EQ(HeadlessMain(2, arguments, out, err), HEADLESS_DONE);
        std::rewind(out);
        std::string text;
        for (int c; (c = std::fgetc(out)) != EOF;)
            text.push_back(static_cast<char>(c));
        std::fclose(out);
        std::fclose(err);
        return text;
    }
};

TEST_F(ChipTypeTest, InfoNamesTheChipFromTheChipsetByte)
{
    // The x5/x9 low nibbles: ROM + coprocessor + RAM + battery (+ RTC-4513 for x9).
    const struct {
        const char* name;
        uint32_t bytes;
        bool hiRom;
        HeaderFields header;
        const char* type;
    } cases[] = {
        {"sdd1 $43", 4 * MB, false,
         HeaderFields{.Title = "A FIGHTING GAME", .MapMode = 0x32, .ChipType = 0x43}, "Type: ROM+S-DD1,"},
        {"sdd1 $45", 4 * MB, false, HeaderFields{.Title = "SOME RPG", .MapMode = 0x32, .ChipType = 0x45},
         "Type: ROM+RAM+BAT+S-DD1,"},
        {"spc7110 $F5", 3 * MB, true,
         HeaderFields{.Title = "TRAIN GAME", .MapMode = 0x3A, .ChipType = 0xF5, .RomSizeCode = 0x0C},
         "Type: ROM+RAM+BAT+SPC7110,"},
        {"spc7110 $F9", 5 * MB, true,
         HeaderFields{.Title = "NOT THE REAL NAME", .MapMode = 0x3A, .ChipType = 0xF9, .RomSizeCode = 0x0D},
         "Type: ROM+RAM+BAT+SPC7110+RTC-4513,"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string info =
            InfoOf("game" + std::to_string(n++) + ".sfc", MakeImage(c.bytes, c.hiRom, c.header));
        EXPECT_NE(info.find(c.type), std::string::npos) << info;
    }
}

TEST_F(ChipTypeTest, Spc7110ImageSetsTheChipUp)
{
    const struct {
        uint8_t chipType;
        int spc7110, rtc;
    } cases[] = {{0xF5, 1, 0}, {0xF9, 1, 1}, {0xF6, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.chipType));
        const std::string rom = WriteFile(
            "spc.sfc", MakeImage(3 * MB, true,
                                 HeaderFields{.MapMode = 0x3A, .ChipType = c.chipType, .RomSizeCode = 0x0C}));
        ASSERT_TRUE(Load(rom));
        EXPECT_TRUE(MemoryMap.IsHiRom);
        EXPECT_EQ(EmuSettings.Spc7110, c.spc7110);
        EXPECT_EQ(EmuSettings.Rtc4513, c.rtc);
        // Program ROM at $C0:0000 either way; the 32 KB unit marks tell the image's units apart.
        EXPECT_EQ(MemoryMap.ReadMap[BlockOf(0xC00000)], EntryFor(MemoryMap.RomImage));
    }
}

TEST_F(ChipTypeTest, Spc7110ChecksumSumsTheImageAsItIs)
{
    // 3 MB: the plain sum taken twice; 2 and 5 MB: the plain sum. The usual rule (the part past the
    // largest power of two repeated up to the next one) does not fit these cartridges.
    const struct {
        uint32_t bytes;
        int plainSumTimes; // 0: the usual rule's sum
        bool good;
    } cases[] = {
        {3 * MB, 2, true}, {3 * MB, 0, false}, {2 * MB, 1, true}, {5 * MB, 1, true}, {5 * MB, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " x" << c.plainSumTimes);
        Image image =
            MakeImage(c.bytes, true, HeaderFields{.MapMode = 0x3A, .ChipType = 0xF5, .ValidChecksum = false});
        for (uint32_t i = MB; i < c.bytes; i += 4 * KB)
            image[i + 7] = 0xC3; // the data ROM part differs from a repeat of the first part
        uint8_t* page = image.data() + 0xFF00;
        // Checksum and complement sum to $1FE whatever their value: take the sum with them set.
        page[0xDC] = page[0xDD] = 0xFF;
        page[0xDE] = page[0xDF] = 0x00;
        uint32_t plain = 0, usual = 0;
        for (uint8_t b : image)
            plain += b;
        // The usual rule: the first 2 or 4 MB, then the rest repeated up to that size again.
        const uint32_t power = c.bytes >= 4 * MB ? 4 * MB : 2 * MB;
        for (uint32_t i = 0; i < c.bytes; i++)
            usual += image[i] * (i < power ? 1u : power / (c.bytes - power));
        const uint32_t sum = c.plainSumTimes ? plain * c.plainSumTimes : usual;
        page[0xDE] = static_cast<uint8_t>(sum);
        page[0xDF] = static_cast<uint8_t>(sum >> 8);
        page[0xDC] = static_cast<uint8_t>(~sum);
        page[0xDD] = static_cast<uint8_t>(~sum >> 8);
        const std::string info = InfoOf("sum.sfc", image);
        EXPECT_NE(info.find(c.good ? "[checksum ok]" : "[bad checksum]"), std::string::npos) << info;
    }
}

} // namespace
