// The NEC DSP family on a whole cartridge: the variant named by the header and the title, the
// program file found beside the cartridge or in the firmware folder and checked by size, the plain
// message when it is missing, the ports where each board puts them, and the OBC1's sprite table.
// The cartridges are small LoROM images made here; the chip programs are ours, in the chip's
// 24-bit format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/coproc/cart_chips.h"
#include "core/coproc/nec_dsp.h"
#include "core/cpu/cpu.h"
#include "core/memory/memory_map.h"
#include "shell/cart_media_files.h"
#include "shell/game_files.h"
#include "shell/headless/headless_runner.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A 128 KB LoROM image: a BRA-to-itself at $00:8000, the header at $7FC0 with a true checksum.
std::vector<uint8_t> ChipCartridge(const std::string& title, uint8_t chipType, uint8_t chipSubtype = 0)
{
    std::vector<uint8_t> rom(128 * 1024, 0);
    rom[0] = 0x80;
    rom[1] = 0xFE;
    for (size_t i = 0; i < 21; i++)
        rom[0x7FC0 + i] = i < title.size() ? static_cast<uint8_t>(title[i]) : ' ';
    if (chipSubtype) {
        rom[0x7FD4] = 0; // the early extended header
        rom[0x7FBF] = chipSubtype;
    }
    rom[0x7FD5] = 0x20;
    rom[0x7FD6] = chipType;
    rom[0x7FD7] = 0x07; // 128 KB
    rom[0x7FD9] = 0x01;
    for (int vector = 0x7FE4; vector < 0x8000; vector += 2) {
        rom[vector] = 0x00;
        rom[vector + 1] = 0x80;
    }
    rom[0x7FDC] = rom[0x7FDD] = 0xFF; // complement and checksum always add up to $1FE
    uint32_t sum = 0;
    for (uint8_t byte : rom)
        sum += byte;
    rom[0x7FDE] = static_cast<uint8_t>(sum);
    rom[0x7FDF] = static_cast<uint8_t>(sum >> 8);
    rom[0x7FDC] = static_cast<uint8_t>(~sum);
    rom[0x7FDD] = static_cast<uint8_t>(~sum >> 8);
    return rom;
}

// Instruction words (fields as in the interpreter's own test).
uint32_t Move(uint32_t src, uint32_t dst) { return src << 4 | dst; }
uint32_t Inc(bool accB) { return 0x9u << 16 | uint32_t{accB} << 15; }
uint32_t Jp(uint32_t branch, uint32_t target)
{
    return 2u << 22 | branch << 13 | (target & 0x7FF) << 2 | (target >> 11);
}
constexpr uint32_t SRC_A = 1, SRC_DR = 8, SRC_DRNF = 9;
constexpr uint32_t DST_NON = 0, DST_A = 1, DST_DR = 6, DST_MEM = 15;
constexpr uint32_t JMP = 0x100, JRQM = 0x0BE;

// Answers each 16-bit value the 65c816 writes with that value + 1.
const std::vector<uint32_t> EchoPlusOne = {
    Move(SRC_DR, DST_NON), // RQM = 1: ready for a value
    Jp(JRQM, 1),           // until the 65c816 has written both bytes
    Move(SRC_DRNF, DST_A),
    Inc(false),
    Move(SRC_A, DST_DR), // the answer, RQM = 1
    Jp(JRQM, 5),         // until it has been read
    Jp(JMP, 0),
};

// Program words then data ROM words, little-endian, padded to the chip's sizes.
std::vector<uint8_t> FirmwareBytes(const std::vector<uint32_t>& program, size_t programWords,
                                   size_t dataWords, bool bigEndian = false)
{
    std::vector<uint8_t> bytes(programWords * 3 + dataWords * 2, 0);
    for (size_t i = 0; i < program.size(); i++) {
        const uint8_t b[3] = {static_cast<uint8_t>(program[i]), static_cast<uint8_t>(program[i] >> 8),
                              static_cast<uint8_t>(program[i] >> 16)};
        for (int k = 0; k < 3; k++)
            bytes[i * 3 + k] = bigEndian ? b[2 - k] : b[k];
    }
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string TypeField(const std::string& infoLine)
{
    const size_t start = infoLine.find("Type: ");
    if (start == std::string::npos) return "";
    const size_t end = infoLine.find(',', start);
    return infoLine.substr(start + 6, end - start - 6);
}

class CartChipBoards : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        Folder = fs::temp_directory_path() / ("wrenplayer_cart_chips_" + std::to_string(getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "games");
        fs::create_directories(Folder / "data" / "wrenplayer" / "firmware");
        const char* old = std::getenv("XDG_DATA_HOME");
        OldDataHome = old ? old : "";
        HadDataHome = old != nullptr;
        setenv("XDG_DATA_HOME", (Folder / "data").c_str(), 1);
        InstallCartMediaFiles();
    }
    void TearDown() override
    {
        KorForgetCartridgeChips(); // other tests build layouts without the loader
        // The runner fills battery RAM; later tests of this program expect it as the process began.
        std::memset(MemoryMap.BatteryRam, 0, BATTERY_RAM_BYTES);
        if (HadDataHome)
            setenv("XDG_DATA_HOME", OldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(Folder);
    }
    std::string Cartridge(const std::vector<uint8_t>& image, const char* name = "game.sfc")
    {
        const fs::path path = Folder / "games" / name;
        WriteFile(path, image);
        return path.string();
    }
    fs::path Beside(const char* name) const { return Folder / "games" / name; }
    fs::path InFirmwareFolder(const char* name) const
    {
        return Folder / "data" / "wrenplayer" / "firmware" / name;
    }

    fs::path Folder;
    std::string OldDataHome;
    bool HadDataHome = false;
};

TEST_F(CartChipBoards, TypeFieldNamesEachChip)
{
    const std::vector<uint8_t> dsp = FirmwareBytes(EchoPlusOne, 2048, 1024);
    const std::vector<uint8_t> st01x = FirmwareBytes({Jp(JMP, 0)}, 16384, 2048);
    struct Case {
        const char* title;
        uint8_t chipType, subtype;
        const char* firmwareName; // beside the cartridge; "" none
        const std::vector<uint8_t>* firmware;
        bool msu;
        const char* typeEnd;
    };
    // The header's chip-set byte: $03-$05 a DSP-n (the variant by title), $25 the OBC1, $F6 with
    // sub-type 1 at $FFBF the ST010/ST011.
    const Case cases[] = {
        {"WREN DSP TEST", 0x03, 0, "", nullptr, false, "+DSP1"},
        {"DUNGEON MASTER", 0x05, 0, "dsp2.rom", &dsp, false, "+DSP2"},
        {"SD\xB6\xDE\xDD\xC0\xDE\xD1GX", 0x05, 0, "dsp3.rom", &dsp, false, "+DSP3"},
        {"TOP GEAR 3000", 0x03, 0, "dsp4.rom", &dsp, false, "+DSP4"},
        {"F1 ROC II", 0xF6, 0x01, "st010.rom", &st01x, false, "+ST010"},
        {"2DAN MORITA SHOUGI", 0xF6, 0x01, "st011.rom", &st01x, false, "+ST011"},
        {"WREN OBC TEST", 0x25, 0, "", nullptr, false, "+OBC1"},
        {"WREN MSU TEST", 0x00, 0, "", nullptr, true, "+MSU-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Folder / "games");
        fs::create_directories(Folder / "games");
        const std::string rom = Cartridge(ChipCartridge(c.title, c.chipType, c.subtype));
        if (c.firmware) WriteFile(Beside(c.firmwareName), *c.firmware);
        if (c.msu) WriteFile(Beside("game.msu"), {1, 2, 3});
        ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1) << CartridgeLoadProblem;
        const std::string type = TypeField(CartridgeInfoLine);
        EXPECT_TRUE(type.ends_with(c.typeEnd)) << type;
    }
}

TEST_F(CartChipBoards, MissingOrMisfitProgramRefusesTheCartridgePlainly)
{
    const std::string rom = Cartridge(ChipCartridge("DUNGEON MASTER", 0x05));
    StartCoreForTest();
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const char* argv[] = {"--frames", "1", rom.c_str()};
    EXPECT_EQ(HeadlessMain(3, argv, out, err), HEADLESS_NOT_LOADED);
    std::rewind(err);
    std::string text(4096, 0);
    text.resize(std::fread(text.data(), 1, text.size(), err));
    std::fclose(out);
    std::fclose(err);
    // 2048 x 3 program bytes + 1024 x 2 data bytes.
    EXPECT_NE(text.find("DSP2 chip of this cartridge needs its program file: dsp2.rom (8192 bytes)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("dsp2.program.rom (6144 bytes) with dsp2.data.rom (2048 bytes)"), std::string::npos);

    // A file of the wrong size is named with its size and refused.
    WriteFile(Beside("dsp2.rom"), std::vector<uint8_t>(1000, 0));
    EXPECT_EQ(KorLoadCartridge(rom.c_str()), 0);
    EXPECT_NE(CartridgeLoadProblem.find("dsp2.rom is 1000 bytes, not 8192"), std::string::npos)
        << CartridgeLoadProblem;

    // The DSP-1 without its file runs its high-level version.
    const std::string dsp1 = Cartridge(ChipCartridge("WREN DSP TEST", 0x03), "dsp1game.sfc");
    EXPECT_EQ(KorLoadCartridge(dsp1.c_str()), 1);
    EXPECT_FALSE(CartChips.NecFromFirmware);
}

// The 65c816 talks to the chip run from the file: status $80 (RQM) when it waits for a value, the
// 16-bit value written low byte first, the answer (value + 1) read back the same way.
void TalkToEcho(uint32_t data, uint32_t status)
{
    EXPECT_EQ(KorReadByte(status, CPU), 0x80);
    KorWriteByte(0x34, data, CPU);
    EXPECT_EQ(KorReadByte(status, CPU), 0x90) << "DRS: the high byte is due";
    KorWriteByte(0x12, data, CPU);
    EXPECT_EQ(KorReadByte(status, CPU), 0x80) << "the answer is ready";
    EXPECT_EQ(KorReadByte(data, CPU), 0x35);
    EXPECT_EQ(KorReadByte(data, CPU), 0x12);
    EXPECT_EQ(KorReadByte(status, CPU), 0x80) << "ready for the next value";
}

TEST_F(CartChipBoards, ProgramFileRunsBehindTheBoardsPorts)
{
    struct Case {
        const char* title;
        const char* where; // "beside", "folder" or "pair"
        bool bigEndian;
        uint32_t data, status;
    };
    // DSP-2/3 boards: DR at $20-$3F:8000-BFFF, SR at $C000-$FFFF (A14); DSP-1/4 LoROM at $30-$3F,
    // and $6000/$7000 of the system banks (A12).
    const Case cases[] = {
        {"DUNGEON MASTER", "beside", false, 0x208000, 0x20C000},
        {"DUNGEON MASTER", "folder", true, 0xBF9000, 0xBFD000},
        {"TOP GEAR 3000", "pair", false, 0x308000, 0x30C000},
        {"TOP GEAR 3000", "beside", true, 0x006000, 0x007000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.where);
        fs::remove_all(Folder / "games");
        fs::create_directories(Folder / "games");
        for (const auto& entry : fs::directory_iterator(Folder / "data" / "wrenplayer" / "firmware"))
            fs::remove(entry.path());
        const bool dsp2 = std::string(c.title) == "DUNGEON MASTER";
        const std::string stem = dsp2 ? "dsp2" : "dsp4";
        const std::vector<uint8_t> bytes = FirmwareBytes(EchoPlusOne, 2048, 1024, c.bigEndian);
        if (std::string(c.where) == "pair") {
            WriteFile(Beside((stem + ".program.rom").c_str()), {bytes.begin(), bytes.begin() + 6144});
            WriteFile(Beside((stem + ".data.rom").c_str()), {bytes.begin() + 6144, bytes.end()});
        } else if (std::string(c.where) == "folder") {
            WriteFile(InFirmwareFolder((stem + ".rom").c_str()), bytes);
        } else {
            WriteFile(Beside((stem + ".rom").c_str()), bytes);
        }
        const std::string rom = Cartridge(ChipCartridge(c.title, 0x05));
        ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1) << CartridgeLoadProblem;
        ASSERT_TRUE(CartChips.NecFromFirmware);
        TalkToEcho(c.data, c.status);
        TalkToEcho(c.data, c.status);
    }
}

TEST_F(CartChipBoards, St010RamIsSharedAndTheChipRunsAtItsOwnClock)
{
    // A counter: A + 1 stored to RAM word 0 every 3 instructions.
    const std::vector<uint32_t> program = {Inc(false), Move(SRC_A, DST_MEM), Jp(JMP, 0)};
    WriteFile(Beside("st010.rom"), FirmwareBytes(program, 16384, 2048));
    const std::string rom = Cartridge(ChipCartridge("F1 ROC II", 0xF6, 0x01));
    ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1) << CartridgeLoadProblem;
    // The chip's clock: 11 MHz against the 21.477 MHz master clock, 2 master cycles an instruction.
    // Each access of the slow bus costs 8 master cycles, and the chip catches up before it is
    // answered. First read: 8 cycles = 4 instructions, one store (the 2nd instruction): 1.
    EXPECT_EQ(KorReadByte(0x680000, CPU), 1);
    // 592 more cycles and this read's 8: 608 cycles = 304 instructions; the stores are the
    // instructions 2, 5, ..., 3k - 1 <= 304, so k = 101 ($65).
    CPU.CycleCount += 592;
    EXPECT_EQ(KorReadByte(0x680000, CPU), 0x65);
    // The 65c816 sees the 2K x 16-bit RAM as bytes, even address the low byte, also at $E8.
    KorWriteByte(0x34, 0xE80002, CPU);
    KorWriteByte(0x12, 0x680003, CPU);
    EXPECT_EQ(NecChip.Regs.Ram[1], 0x1234);
    // Data and status at $60:0000/$0001: the counter never touches DR, so RQM reads 0.
    EXPECT_EQ(KorReadByte(0x600001, CPU), 0x00);
}

TEST_F(CartChipBoards, Obc1BuildsTheSpriteTable)
{
    const std::string rom = Cartridge(ChipCartridge("WREN OBC TEST", 0x25));
    ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1);
    auto write = [](uint32_t address, uint8_t value) { KorWriteByte(value, address, CPU); };
    auto read = [](uint32_t address) { return KorReadByte(address, CPU); };
    // Battery RAM holds what earlier runs left: the bytes of the upper bits start cleared.
    write(0x7E01, 0x00);
    write(0x7A1F, 0x00);
    // $7FF5 bit 0 = 0: the table at $7C00. Sprite 5: bytes at $7C00 + 5 x 4 = $7C14-$7C17.
    write(0x7FF5, 0x00);
    write(0x7FF6, 5);
    write(0x7FF0, 0x11);
    write(0x7FF1, 0x22);
    write(0x7FF2, 0x33);
    write(0x7FF3, 0x44);
    EXPECT_EQ(read(0x7C14), 0x11);
    EXPECT_EQ(read(0x7C15), 0x22);
    EXPECT_EQ(read(0x7C16), 0x33);
    EXPECT_EQ(read(0x7C17), 0x44);
    // Its two upper bits: byte $7C00 + $200 + 5 / 4 = $7E01, bits (5 AND 3) x 2 = 2-3: %10 -> $08.
    write(0x7FF4, 0x02);
    EXPECT_EQ(read(0x7E01), 0x08);
    // Sprite 6 shares the byte at bits 4-5: %11 -> $08 | $30 = $38; bits above 1 of the value are dropped.
    write(0x7FF6, 6);
    write(0x7FF4, 0xFF);
    EXPECT_EQ(read(0x7E01), 0x38);
    EXPECT_EQ(read(0x7FF4), 0x38) << "the whole byte reads back";
    // Back to sprite 5: the ports show its bytes.
    write(0x7FF6, 5);
    EXPECT_EQ(read(0x7FF0), 0x11);
    EXPECT_EQ(read(0x7FF3), 0x44);
    // Bit 0 of $7FF5 = 1: the table at $7800; sprite 127's bytes at $7800 + 508 = $79FC-$79FF and
    // its bits at $7800 + $200 + 31 = $7A1F, bits 6-7.
    write(0x7FF5, 0x01);
    write(0x7FF6, 127);
    write(0x7FF2, 0x5A);
    write(0x7FF4, 0x01);
    EXPECT_EQ(read(0x79FE), 0x5A);
    EXPECT_EQ(read(0x7A1F), 0x40);
    // The rest of $6000-$7FFF is battery RAM, also in the $80 mirror.
    write(0x806123, 0x77);
    EXPECT_EQ(read(0x006123), 0x77);
    EXPECT_EQ(MemoryMap.BatteryRam[0x0123], 0x77);
}

} // namespace
