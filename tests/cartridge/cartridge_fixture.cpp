/*
 * Builds synthetic cartridge images and runs each cartridge test in its own temporary folder, with
 * platform messages captured. MakeImage stamps every 32 KB unit with its index and the mark $A5,
 * so UnitMarkAt can tell which unit landed where after loading. WriteHeader fills the header page
 * at $7F00 or $FF00 with a checksum that is either right or deliberately wrong. SetUp routes
 * Platform.Notify into the shared Messages list, which MessagesWithCode filters. Load takes a
 * written file through reading, preparing and setting up the cartridge, in that order.
 */
#include "tests/cartridge/cartridge_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/cartridge_info.h"
#include "core/platform.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/support/test_support.h"

std::vector<Message> CartridgeTest::Messages;

namespace {
void KeepMessage(int kind, int code, const char* text)
{
    CartridgeTest::Messages.push_back({kind, code, text});
}
} // namespace

// A title longer than 21 characters is cut and a shorter one is padded with spaces. With a valid
// checksum, a 16-bit sum of $1234 stores $34 $12 at $DE-$DF and its complement $CB $ED at $DC-$DD.
void WriteHeader(Image& image, bool hiRom, const HeaderFields& header)
{
    uint8_t* page = image.data() + (hiRom ? 0xFF00 : 0x7F00);
    std::string title = header.Title;
    title.resize(21, ' ');
    std::copy(title.begin(), title.end(), page + 0xC0);
    std::copy(header.MakerCode.begin(), header.MakerCode.end(), page + 0xB0);
    std::copy(header.GameCode.begin(), header.GameCode.end(), page + 0xB2);
    page[0xD5] = header.MapMode;
    page[0xD6] = header.ChipType;
    page[0xD7] = header.RomSizeCode;
    page[0xD8] = header.BatteryRamSizeCode;
    page[0xD9] = header.Country;
    page[0xDA] = header.OldMakerCode;
    page[0xFC] = static_cast<uint8_t>(header.ResetVector);
    page[0xFD] = static_cast<uint8_t>(header.ResetVector >> 8);
    // Checksum and complement always add up to bytes summing to $1FE, so the sum can be taken with
    // any such pair in place and stays right once the real pair is written.
    page[0xDC] = page[0xDD] = 0xFF;
    page[0xDE] = page[0xDF] = 0x00;
    if (!header.ValidChecksum) {
        page[0xDC] = page[0xDD] = 0x00;
        return;
    }
    const uint32_t sum = CartridgeImageSum(image.data(), static_cast<int32_t>(image.size()), false) & 0xFFFF;
    page[0xDE] = static_cast<uint8_t>(sum);
    page[0xDF] = static_cast<uint8_t>(sum >> 8);
    page[0xDC] = static_cast<uint8_t>(~sum);
    page[0xDD] = static_cast<uint8_t>(~sum >> 8);
}

Image MakeImage(uint32_t bytes, bool hiRom, const HeaderFields& header)
{
    Image image(bytes, 0);
    for (uint32_t unit = 0; unit * 32 * KB < bytes; unit++) {
        image[unit * 32 * KB] = static_cast<uint8_t>(unit);
        image[unit * 32 * KB + 1] = 0xA5;
    }
    // The header page ends at $7FFF or $FFFF, so only an image that reaches it gets a header: 32
    // KB for LoRom, 64 KB for HiRom.
    if (bytes >= (hiRom ? 64 * KB : 32 * KB)) WriteHeader(image, hiRom, header);
    return image;
}

int UnitMarkAt(const uint8_t* rom, uint32_t unit)
{
    const uint8_t* start = rom + unit * 32 * KB;
    return start[1] == 0xA5 ? start[0] : -1;
}

void CartridgeTest::SetUp()
{
    StartCoreForTest();
    KorResetPlatformHooks();
    Platform.Notify = KeepMessage;
    Messages.clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "wrenplayer-cartridge-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place; if it fails, the test ends here.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
}

void CartridgeTest::TearDown()
{
    KorResetPlatformHooks();
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
}

std::string CartridgeTest::WriteFile(const std::string& name, const Image& bytes) const
{
    const std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

bool CartridgeTest::Load(const std::string& path)
{
    int extendedHiRomInterleaved = 0;
    CartridgeFileSet files;
    if (!ReadCartridgeFiles(path.c_str(), files)) return false;
    // The interleave flag found while preparing the image must reach the setup step, and the load
    // counts only when setup returns 1.
    if (!KorPrepareCartridgeImage(MemoryMap, files.Files, &extendedHiRomInterleaved)) return false;
    return KorSetupCartridge(MemoryMap, extendedHiRomInterleaved) == 1;
}

std::vector<std::string> CartridgeTest::MessagesWithCode(int code) const
{
    std::vector<std::string> texts;
    for (const Message& message : Messages)
        if (message.Code == code) texts.push_back(message.Text);
    return texts;
}
