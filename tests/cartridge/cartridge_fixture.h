// Shared pieces of the cartridge tests: a temporary folder for image and side files, small images
// with an internal header where the test wants one, and the loader's messages as they were sent.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/memory/memory_map.h"

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * KB;

// The fields of an internal header; a title shorter than 21 characters is padded with spaces.
struct HeaderFields {
    std::string Title = "TEST CARTRIDGE";
    uint8_t MapMode = 0x20;
    uint8_t ChipType = 0x02;
    uint8_t RomSizeCode = 0x0A;
    uint8_t BatteryRamSizeCode = 0x03;
    uint8_t Country = 0x01;
    uint8_t OldMakerCode = 0x33;
    std::string MakerCode = "01";
    std::string GameCode = "ABCD";
    uint16_t ResetVector = 0x8000;
    bool ValidChecksum = true;
};

using Image = std::vector<uint8_t>;

// An image of `bytes` zero bytes with the first bytes of every 32 KB unit marked (unit number, then
// $A5) so that moved units can be told apart, and the header at $7FC0 (LoROM) or $FFC0 (HiROM).
Image MakeImage(uint32_t bytes, bool hiRom, const HeaderFields& header = HeaderFields());
// Writes the header (and, when asked, a checksum that matches the image as it stands).
void WriteHeader(Image& image, bool hiRom, const HeaderFields& header);
// The unit number marked at the start of 32 KB unit `unit` of RomImage (-1 when unmarked).
int UnitMarkAt(const uint8_t* rom, uint32_t unit);

struct Message {
    int Kind;
    int Code;
    std::string Text;
};

class CartridgeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const { return Folder + "/" + name; }
    std::string WriteFile(const std::string& name, const Image& bytes) const;
    // Reads the image and sets the cartridge up as a load does, without the machine reset.
    bool Load(const std::string& path);
    // Messages with this code, in order.
    std::vector<std::string> MessagesWithCode(int code) const;

    std::string Folder;

  public:
    // Every message the core sent since the test started.
    static std::vector<Message> Messages;
};
