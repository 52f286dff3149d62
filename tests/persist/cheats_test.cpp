// Cheat lists: ".cht" records, reading files of every length, and writing cheats into work RAM,
// ROM, battery RAM and registers, alone and as part of a cartridge load.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/cartridge_info.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/cheats.h"
#include "core/picture/ppu_state.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::array<uint8_t, CHEAT_RECORD_BYTES>;

// The image is 256 KB (0x40000), big enough for both candidate header pages at 0x7F00 and 0xFF00
// and for every ROM offset the cases reach, up to the HiROM case at 0x38765.
constexpr uint32_t IMAGE_BYTES = 0x40000;
constexpr uint8_t WORK_RAM_FILL = 0x55; // what a reset leaves in work RAM

// Builds one record in the layout these tests use: byte 0 holds the flags, byte 1 the value, bytes
// 2 to 4 the address low byte first, byte 5 the saved byte, bytes 6 and 7 are unused, and the name
// runs from byte 8. The record starts zeroed, so a name shorter than CHEAT_NAME_BYTES is padded
// with zero bytes.
Record MakeRecord(uint8_t flags, uint8_t value, uint32_t address, uint8_t savedByte = 0,
                  const char* name = "")
{
    Record record{};
    record[0] = flags;
    record[1] = value;
    // Only the low 24 bits of the address are stored; for example, 0x7E0010 becomes the bytes 10
    // 00 7E.
    record[2] = static_cast<uint8_t>(address);
    record[3] = static_cast<uint8_t>(address >> 8);
    record[4] = static_cast<uint8_t>(address >> 16);
    record[5] = savedByte;
    record[6] = record[7] = 0xEE; // unused bytes must not leak into anything
    // The name is copied without a terminator and cut at CHEAT_NAME_BYTES; an empty name copies
    // nothing and leaves the zeroed bytes as they were.
    std::memcpy(record.data() + 8, name, std::min<size_t>(std::strlen(name), CHEAT_NAME_BYTES));
    return record;
}

// Joins records back to back, the way a .cht file holds them; an empty list gives an empty file.
Bytes Concat(const std::vector<Record>& records)
{
    Bytes bytes;
    for (const Record& r : records)
        bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

// Copies the record into a plain byte array and decodes it with DecodeCheatRecord, the decoder the
// record tests check field by field.
CheatEntry Decode(const Record& record)
{
    uint8_t raw[CHEAT_RECORD_BYTES];
    std::memcpy(raw, record.data(), CHEAT_RECORD_BYTES);
    return DecodeCheatRecord(raw);
}

// The ROM byte at image offset i: distinct along every 4 KB block so moved or cheated bytes show.
uint8_t RomPattern(uint32_t i) { return static_cast<uint8_t>((i * 7) ^ (i >> 12)); }

// Header values for one test cartridge. MakeImage writes MapMode, ChipType and BatteryRamSizeCode
// into the header. HiRom picks which page holds that header, and it is also the layout LoadGame
// asserts the core detected.
struct CheatCartridge {
    const char* Label;
    uint8_t MapMode;
    uint8_t ChipType;
    uint8_t BatteryRamSizeCode;
    bool HiRom;
};

constexpr CheatCartridge LOROM = {"LoROM", 0x20, 0x02, 0x03, false};
constexpr CheatCartridge HIROM = {"HiROM", 0x21, 0x02, 0x03, true};
// A zero chip type and a zero battery RAM size code give the cartridge used to show that battery
// RAM cheats change nothing when the game has none.
constexpr CheatCartridge LOROM_NO_RAM = {"LoROM without RAM", 0x20, 0x00, 0x00, false};
// SA1_GAME and SUPERFX_GAME differ from the plain layouts in map mode, chip type or RAM size code;
// the layout test checks that loading them sets EmuSettings.Sa1 or EmuSettings.SuperFx.
constexpr CheatCartridge SA1_GAME = {"SA-1", 0x23, 0x35, 0x03, false};
constexpr CheatCartridge SUPERFX_GAME = {"SuperFX", 0x20, 0x15, 0x05, false};

// Fills the image with RomPattern and zeroes both header pages. It then writes one header, with a
// checksum that matches the image, into the page the layout calls for.
Bytes MakeImage(const CheatCartridge& cartridge)
{
    Bytes image(IMAGE_BYTES);
    for (uint32_t i = 0; i < IMAGE_BYTES; i++)
        image[i] = RomPattern(i);
    const bool hiRom = cartridge.HiRom;
    // Only the real header page looks like one.
    std::fill(image.begin() + 0x7F00, image.begin() + 0x8000, 0);
    std::fill(image.begin() + 0xFF00, image.begin() + 0x10000, 0);
    // HiROM puts the header at 0xFF00 and LoROM at 0x7F00; the other page stays zero, so it cannot
    // pass as a header.
    uint8_t* page = image.data() + (hiRom ? 0xFF00 : 0x7F00);
    std::memcpy(page + 0xC0, "CHEAT TEST           ", 21);
    page[0xD5] = cartridge.MapMode;
    page[0xD6] = cartridge.ChipType;
    page[0xD7] = 0x08;
    page[0xD8] = cartridge.BatteryRamSizeCode;
    page[0xD9] = 0x01;
    page[0xDA] = 0x33;
    page[0xFC] = 0x00;
    page[0xFD] = 0x80;
    // Before summing, the complement bytes are FF FF and the sum bytes 00 00, which add up to
    // 0x1FE. Any 16-bit sum and its complement also add up to 0x1FE (0xFF from the low bytes, 0xFF
    // from the high bytes). So writing them below keeps a byte sum of the image unchanged, and the
    // stored value stays right.
    page[0xDC] = page[0xDD] = 0xFF;
    page[0xDE] = page[0xDF] = 0x00;
    // Only the low 16 bits of the sum are kept. They are stored low byte first at 0xDE and 0xDF,
    // and their complement at 0xDC and 0xDD.
    const uint32_t sum = CartridgeImageSum(image.data(), static_cast<int32_t>(image.size()), false) & 0xFFFF;
    page[0xDE] = static_cast<uint8_t>(sum);
    page[0xDF] = static_cast<uint8_t>(sum >> 8);
    page[0xDC] = static_cast<uint8_t>(~sum);
    page[0xDD] = static_cast<uint8_t>(~sum >> 8);
    return image;
}

// Each test gets a started core and a fresh temporary folder. TearDown deletes the folder and
// clears CheatList.Count and EmuSettings.CheatsEnabled; these are globals and would otherwise
// carry over into the next test.
class CheatTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed to it and
        // then kept as Folder; a null result stops the test before its body runs.
        std::string pattern = (std::filesystem::temp_directory_path() / "wrenplayer-cheats-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(Folder);
        CheatList.Count = 0;
        EmuSettings.CheatsEnabled = 0;
    }

    std::string PathOf(const std::string& name) const { return Folder + "/" + name; }
    // Writes `bytes` to a file in Folder and returns its path. An empty vector still creates an
    // empty file. If opening fails, the failure is recorded and the path is returned anyway.
    std::string WriteFile(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = PathOf(name);
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (!file) return path;
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        std::fclose(file);
        return path;
    }
    // Loads the cartridge with `cheatFile` beside it (none when empty) and cheats switched as asked.
    void LoadGame(const CheatCartridge& cartridge, const Bytes& cheatFile, bool cheatsEnabled)
    {
        // The ROM is always written as game.sfc, and the cheat list as game.cht beside it. With an
        // empty cheatFile no list is written, but a list left by an earlier call stays in the
        // folder.
        const std::string rom = WriteFile("game.sfc", MakeImage(cartridge));
        if (!cheatFile.empty()) WriteFile("game.cht", cheatFile);
        // The switch is set before the load because the load itself writes the list's cheats only
        // when cheats are on.
        EmuSettings.CheatsEnabled = cheatsEnabled;
        ASSERT_EQ(KorLoadCartridge(rom.c_str()), 1);
        // Confirms the core took the header from the intended page; the label names the cartridge
        // if this fails.
        ASSERT_EQ(MemoryMap.IsHiRom, cartridge.HiRom ? 1 : 0) << cartridge.Label;
    }
    // Puts one cheat alone in the list.
    static void SetOnlyCheat(uint32_t address, uint8_t value)
    {
        // A count of 1 hides every other slot. The entry is enabled, has no saved byte and no
        // name, in the field order Address, Value, SavedByte, Enabled, Saved, Name.
        CheatList.Count = 1;
        CheatList.Entries[0] = CheatEntry{address, value, 0, 1, 0, {}};
    }

    std::string Folder;
};

// --- Records --------------------------------------------------------------------------------------

TEST(CheatRecordTest, FieldsComeFromTheirBytes)
{
    struct Case {
        uint8_t Flags;
        uint8_t Value;
        uint32_t Address;
        uint8_t SavedByte;
        uint8_t Enabled;
        uint8_t Saved;
    };
    // Only bit 0x04 (disabled) and bit 0x08 (saved byte valid) matter, as the 0xF3 case shows.
    // SavedByte is decoded whatever the flags say: the first case reads back 0x34 with Saved 0.
    const Case cases[] = {
        {0x00, 0x12, 0x7E0010, 0x34, 1, 0}, // enabled, nothing saved
        {0x04, 0x99, 0x008000, 0x00, 0, 0}, // disabled
        {0x08, 0x01, 0x123456, 0xA7, 1, 1}, // saved byte valid
        {0x0C, 0xFF, 0xFFFFFF, 0xFF, 0, 1}, // both
        {0xF3, 0x00, 0x000000, 0x5A, 1, 0}, // other flag bits mean nothing
        {0xFF, 0x80, 0xC0FFEE, 0x11, 0, 1},
    };
    for (const Case& c : cases) {
        const CheatEntry entry = Decode(MakeRecord(c.Flags, c.Value, c.Address, c.SavedByte));
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(entry.Address, c.Address);
        EXPECT_EQ(entry.Value, c.Value);
        EXPECT_EQ(entry.SavedByte, c.SavedByte);
        EXPECT_EQ(entry.Enabled, c.Enabled);
        EXPECT_EQ(entry.Saved, c.Saved);
    }
}

TEST(CheatRecordTest, NameKeepsAllTwentyBytesWithoutTerminator)
{
    // A 20-character name fills every name byte. Byte 27 is the record's last, so replacing it
    // shows the decoder keeps the last name byte rather than dropping it for a terminator.
    Record record = MakeRecord(0, 1, 0x7E0000, 0, "INFINITE LIVES P1 ++");
    record[27] = 'X';
    const CheatEntry entry = Decode(record);
    EXPECT_EQ(std::string(entry.Name, CHEAT_NAME_BYTES), "INFINITE LIVES P1 +X");

    // A short name comes back with the record's zero padding, still twenty bytes long.
    const CheatEntry shortName = Decode(MakeRecord(0, 1, 0x7E0000, 0, "HP"));
    EXPECT_EQ(std::string(shortName.Name, CHEAT_NAME_BYTES), std::string("HP") + std::string(18, '\0'));
}

// --- Reading files --------------------------------------------------------------------------------

TEST_F(CheatTest, WholeRecordsAreReadUpToTheTableSize)
{
    struct Case {
        size_t FileBytes;
        int Entries;
    };
    // Records are 28 bytes and the table holds 75, so a file gives its size / 28 whole records,
    // capped at 75. For example, 60 bytes give 2 entries and 200 * 28 + 3 bytes give 75.
    const Case cases[] = {
        {0, 0},
        {1, 0},
        {27, 0},
        {28, 1},
        {56, 2},
        {60, 2}, // trailing partial record ignored
        {75 * 28, 75},
        {75 * 28 + 27, 75},
        {76 * 28, 75}, // records past the table are ignored
        {200 * 28 + 3, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FileBytes);
        std::vector<Record> records;
        // Builds one record more than the file needs, then cuts the bytes down to FileBytes. For
        // 60 bytes, i runs from 0 to 3 (while i * 28 < 88), giving 112 bytes cut to 60: two whole
        // records and four bytes of a third.
        for (size_t i = 0; i * CHEAT_RECORD_BYTES < c.FileBytes + CHEAT_RECORD_BYTES; i++)
            records.push_back(MakeRecord(static_cast<uint8_t>(i & 4), static_cast<uint8_t>(i), 0x7E0000 + i));
        Bytes bytes = Concat(records);
        bytes.resize(c.FileBytes);
        // A stale count shows the reader replaces the list, down to zero entries for a file too
        // short to hold a record.
        CheatList.Count = 9; // a previous game's list
        // The reader returns 1 whenever the file opens, even when it holds no whole record.
        EXPECT_EQ(ReadCheatFile(WriteFile("list.cht", bytes).c_str()), 1);
        ASSERT_EQ(CheatList.Count, c.Entries);
        for (int i = 0; i < c.Entries; i++) {
            EXPECT_EQ(CheatList.Entries[i].Value, i);
            EXPECT_EQ(CheatList.Entries[i].Address, 0x7E0000u + i);
            EXPECT_EQ(CheatList.Entries[i].Enabled, (i & 4) ? 0 : 1);
        }
    }
}

TEST_F(CheatTest, UnopenableFileGivesEmptyList)
{
    // A folder with a list's name cannot be read as a file; together with a missing file and an
    // empty path, it must return 0 and leave an empty list.
    std::filesystem::create_directory(PathOf("folder.cht"));
    for (const std::string& path : {PathOf("missing.cht"), PathOf("folder.cht"), std::string()}) {
        SCOPED_TRACE(path);
        CheatList.Count = 3;
        EXPECT_EQ(ReadCheatFile(path.c_str()), 0);
        EXPECT_EQ(CheatList.Count, 0);
    }
}

TEST_F(CheatTest, GarbageFileGivesTwentyFourBitAddressesAndPlainFlags)
{
    // A fixed seed gives the same bytes on every run; 4096 bytes hold 146 whole records, so the
    // list fills to capacity.
    std::mt19937 random(1234);
    Bytes garbage(4096);
    for (uint8_t& b : garbage)
        b = static_cast<uint8_t>(random());
    EXPECT_EQ(ReadCheatFile(WriteFile("garbage.cht", garbage).c_str()), 1);
    ASSERT_EQ(CheatList.Count, CHEAT_CAPACITY);
    for (int i = 0; i < CheatList.Count; i++) {
        const CheatEntry& e = CheatList.Entries[i];
        // Whatever the bytes are, a decoded address fits in 24 bits and both flags are 0 or 1.
        EXPECT_LE(e.Address, 0xFFFFFFu);
        EXPECT_LE(e.Enabled, 1);
        EXPECT_LE(e.Saved, 1);
    }
}

// --- Writing into memory --------------------------------------------------------------------------

TEST_F(CheatTest, LoadWritesEnabledCheatsIntoRamRomAndBatteryRam)
{
    // Target is a function because MemoryMap's pointers are set by the load; each lambda is called
    // only after LoadGame.
    struct Case {
        const CheatCartridge& Game;
        uint32_t Address;
        uint8_t* (*Target)();
        uint8_t ByteBefore; // what the cheat finds there after the reset
    };
    // Expected mappings, traced: LoROM 0x818123 lands at ROM offset 1 * 0x8000 + 0x123 = 0x8123,
    // and HiROM 0x438765 at 3 * 0x10000 + 0x8765 = 0x38765. For battery RAM, 0x700002 is byte 2 in
    // LoROM and 0x306001 is byte 1 in HiROM.
    const Case cases[] = {
        {LOROM, 0x7E0010, [] { return MemoryMap.WorkRam + 0x10; }, WORK_RAM_FILL},
        {LOROM, 0x000123, [] { return MemoryMap.WorkRam + 0x123; }, WORK_RAM_FILL}, // low mirror
        {LOROM, 0x7F0042, [] { return MemoryMap.WorkRam + 0x10042; }, WORK_RAM_FILL},
        {LOROM, 0x008005, [] { return MemoryMap.RomImage + 5; }, RomPattern(5)},
        {LOROM, 0x818123, [] { return MemoryMap.RomImage + 0x8123; }, RomPattern(0x8123)},
        {LOROM, 0x700002, [] { return MemoryMap.BatteryRam + 2; }, 0},
        {HIROM, 0xC01234, [] { return MemoryMap.RomImage + 0x1234; }, RomPattern(0x1234)},
        {HIROM, 0x438765, [] { return MemoryMap.RomImage + 0x38765; }, RomPattern(0x38765)},
        {HIROM, 0x7E0010, [] { return MemoryMap.WorkRam + 0x10; }, WORK_RAM_FILL},
        {HIROM, 0x306001, [] { return MemoryMap.BatteryRam + 1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Game.Label << " $" << std::hex << c.Address);
        // The second cheat is disabled and aims at 0x7E0011 with a different value, so any write
        // of it would show in work RAM or in its Saved flag.
        const Bytes file = Concat({MakeRecord(0, 0xA7, c.Address, 0, "ON"),
                                   MakeRecord(CHEAT_FLAG_DISABLED, 0xC3, 0x7E0011, 0, "OFF")});
        std::memset(MemoryMap.BatteryRam, 0, 0x100); // a load leaves battery RAM as it was
        LoadGame(c.Game, file, true);
        EXPECT_EQ(*c.Target(), 0xA7);
        EXPECT_EQ(MemoryMap.WorkRam[0x11], WORK_RAM_FILL) << "a disabled cheat is not written";
        ASSERT_EQ(CheatList.Count, 2);
        // Saved is set, and SavedByte is what the cheat found at its address after the reset: the
        // fill in work RAM, the pattern in ROM, or zero in the cleared battery RAM.
        EXPECT_EQ(CheatList.Entries[0].Saved, 1);
        EXPECT_EQ(CheatList.Entries[0].SavedByte, c.ByteBefore);
        EXPECT_EQ(CheatList.Entries[1].Saved, 0);
        // The writes belong to the load: line 0 starts as after any reset.
        EXPECT_EQ(CPU.CycleCount, 0);
        EXPECT_EQ(CPU.IdleLoopAddress, nullptr);
    }
}

// With cheats switched off at load, the list is still read but no entry is written. Saved stays
// set only where the file set it, and the third record's 0x66 comes from the file.
TEST_F(CheatTest, CheatsSwitchedOffAreReadButNotWritten)
{
    const Bytes file = Concat({MakeRecord(0, 0xA7, 0x7E0010), MakeRecord(0, 0x3C, 0x008000),
                               MakeRecord(CHEAT_FLAG_SAVED_BYTE_VALID, 0x01, 0x700000, 0x66)});
    LoadGame(LOROM, file, false);
    ASSERT_EQ(CheatList.Count, 3);
    EXPECT_EQ(MemoryMap.WorkRam[0x10], WORK_RAM_FILL);
    EXPECT_EQ(MemoryMap.RomImage[0], RomPattern(0));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(CheatList.Entries[i].Saved, i == 2 ? 1 : 0);
    EXPECT_EQ(CheatList.Entries[2].SavedByte, 0x66);
}

// The second load finds no game.cht. The first list must not survive it, and that list's cheat at
// 0x7E0000 must not be written even though cheats are on.
TEST_F(CheatTest, NextLoadReplacesTheList)
{
    LoadGame(LOROM, Concat({MakeRecord(0, 1, 0x7E0000), MakeRecord(0, 2, 0x7E0001)}), false);
    ASSERT_EQ(CheatList.Count, 2);
    std::filesystem::remove(PathOf("game.cht"));
    LoadGame(LOROM, {}, true);
    EXPECT_EQ(CheatList.Count, 0);
    EXPECT_EQ(MemoryMap.WorkRam[0], WORK_RAM_FILL);
}

TEST_F(CheatTest, RegisterCheatsGoThroughTheRegisterLogic)
{
    // The list is read and written by hand after a load without cheats, so the results come only
    // from the writes into the registers.
    LoadGame(LOROM, {}, false);
    // Order matters: 0x2115 sets the step before the address is written, and the low address byte
    // goes first. Bank 0x80 reaches the same registers as bank 0.
    const std::vector<Record> records = {
        MakeRecord(0, 200, 0x004202),  MakeRecord(0, 3, 0x004203),    // multiplier: 600 = $0258
        MakeRecord(0, 0x80, 0x002115),                                // step after the high byte
        MakeRecord(0, 0x34, 0x002116), MakeRecord(0, 0x12, 0x802117), // VRAM word address $1234
        MakeRecord(0, 0xAB, 0x002118), MakeRecord(0, 0xCD, 0x002119),
        MakeRecord(0, 0x0F, 0x002100), // full brightness
    };
    WriteFile("regs.cht", Concat(records));
    ASSERT_EQ(ReadCheatFile(PathOf("regs.cht").c_str()), 1);
    EmuSettings.CheatsEnabled = 1;
    WriteAllCheats();
    // 200 * 3 = 600 = 0x0258, so the product reads back as 0x58 in the low byte and 0x02 in the
    // high byte.
    EXPECT_EQ(MemoryMap.RegisterShadow[0x4216], 0x58);
    EXPECT_EQ(MemoryMap.RegisterShadow[0x4217], 0x02);
    // Word address 0x1234 is byte 0x2468. Writing the high data byte steps the address by one
    // word, to 0x1235.
    EXPECT_EQ(MemoryMap.VideoRam[0x2468], 0xAB);
    EXPECT_EQ(MemoryMap.VideoRam[0x2469], 0xCD);
    EXPECT_EQ(PPU.VramAddr, 0x1235);
    EXPECT_EQ(PPU.MasterLevel, 0x0F);
}

// Registers set by the load's cheats still hold their values once the load is done, so the load's
// reset does not undo them.
TEST_F(CheatTest, RegisterCheatsOfALoadOutlastTheReset)
{
    LoadGame(
        LOROM,
        Concat({MakeRecord(0, 0x0F, 0x002100), MakeRecord(0, 200, 0x004202), MakeRecord(0, 3, 0x004203)}),
        true);
    EXPECT_EQ(PPU.MasterLevel, 0x0F);
    EXPECT_EQ(MemoryMap.RegisterShadow[0x4216], 0x58);
    EXPECT_EQ(MemoryMap.RegisterShadow[0x4217], 0x02);
}

TEST_F(CheatTest, SavedByteIsReadOnlyWhenTheFileHasNone)
{
    LoadGame(LOROM, {}, false);
    struct Case {
        uint8_t Saved;
        uint8_t SavedInFile;
        uint8_t SavedAfter;
        int ReadCycles; // a work RAM read costs 8; the direct store costs nothing
    };
    // With Saved 0, WriteCheat reads the current byte and keeps it, and the read is where the 8
    // cycles go. With Saved 1, the file's 0x77 is kept and the byte is never read.
    const Case cases[] = {{0, 0x00, WORK_RAM_FILL, 8}, {1, 0x77, 0x77, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Saved);
        // Put back on each pass, since the previous case left 0x99 there.
        MemoryMap.WorkRam[0x20] = WORK_RAM_FILL;
        CheatList.Count = 1;
        CheatList.Entries[0] = CheatEntry{0x7E0020, 0x99, c.SavedInFile, 1, c.Saved, {}};
        const int32_t before = CPU.CycleCount;
        WriteCheat(0);
        EXPECT_EQ(CPU.CycleCount - before, c.ReadCycles);
        EXPECT_EQ(CheatList.Entries[0].SavedByte, c.SavedAfter);
        EXPECT_EQ(CheatList.Entries[0].Saved, 1);
        EXPECT_EQ(MemoryMap.WorkRam[0x20], 0x99);
    }
}

// Once Saved is set, a later write neither reads nor replaces SavedByte, so the first value, 0x42,
// survives the game's change to 0x13.
TEST_F(CheatTest, SecondWriteKeepsTheFirstSavedByte)
{
    LoadGame(LOROM, {}, false);
    MemoryMap.WorkRam[0x30] = 0x42;
    SetOnlyCheat(0x7E0030, 0x99);
    WriteCheat(0);
    MemoryMap.WorkRam[0x30] = 0x13; // the game changes it
    WriteCheat(0);
    EXPECT_EQ(MemoryMap.WorkRam[0x30], 0x99);
    EXPECT_EQ(CheatList.Entries[0].SavedByte, 0x42);
}

TEST_F(CheatTest, IndexOutsideTheListWritesNothing)
{
    LoadGame(LOROM, {}, false);
    // Every slot holds a writable cheat, so only the index check can keep a write from happening;
    // with Count at 2, only 0 and 1 are valid indices.
    for (int i = 0; i < CHEAT_CAPACITY; i++)
        CheatList.Entries[i] = CheatEntry{0x7E0000 + uint32_t(i), 0x99, 0, 1, 0, {}};
    CheatList.Count = 2;
    const Bytes ramBefore(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES);
    // Negative, past-count, last-slot, past-table and extreme indices. Both 2 and CHEAT_CAPACITY -
    // 1 lie inside the table but beyond Count.
    for (int index : {-1, 2, CHEAT_CAPACITY - 1, CHEAT_CAPACITY, INT_MAX, INT_MIN})
        WriteCheat(index);
    EXPECT_EQ(Bytes(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES), ramBefore);

    // A count past the table (set by no reader, but kept safe) stops at the table's end.
    CheatList.Count = INT_MAX;
    WriteCheat(CHEAT_CAPACITY);
    EmuSettings.CheatsEnabled = 1;
    // With Count at INT_MAX, WriteAllCheats writes slots 0 to CHEAT_CAPACITY - 1, each into work
    // RAM byte i, and goes no further.
    WriteAllCheats();
    EXPECT_EQ(MemoryMap.WorkRam[CHEAT_CAPACITY - 1], 0x99);
    EXPECT_EQ(MemoryMap.WorkRam[CHEAT_CAPACITY], ramBefore[CHEAT_CAPACITY]);
}

TEST_F(CheatTest, BatteryRamCheatWithoutBatteryRamIsDropped)
{
    LoadGame(LOROM_NO_RAM, {}, false);
    const Bytes batteryBefore(MemoryMap.BatteryRam, MemoryMap.BatteryRam + BATTERY_RAM_BYTES);
    // Addresses at both ends of bank 0x70, high in bank 0x7D and in bank 0xF0; none of them may
    // change the battery RAM buffer.
    for (uint32_t address : {0x700000u, 0x70FFFFu, 0x7D7FFFu, 0xF00000u}) {
        SetOnlyCheat(address, 0x5A);
        WriteCheat(0);
    }
    EXPECT_EQ(Bytes(MemoryMap.BatteryRam, MemoryMap.BatteryRam + BATTERY_RAM_BYTES), batteryBefore);
}

// Every block of every layout, at its first and last byte: whatever a block holds, a cheat there
// lands inside the machine's buffers (the sanitizer build checks the "inside").
TEST_F(CheatTest, CheatsOnEveryBlockOfEveryLayoutStayInMemory)
{
    for (const CheatCartridge* game : {&LOROM, &HIROM, &LOROM_NO_RAM, &SA1_GAME, &SUPERFX_GAME}) {
        SCOPED_TRACE(game->Label);
        LoadGame(*game, {}, false);
        // BLOCK_COUNT blocks of 4 KB each. block << 12 is a block's first byte, and OR-ing in
        // 0xFFF gives its last.
        for (uint32_t block = 0; block < BLOCK_COUNT; block++) {
            for (uint32_t address : {block << 12, (block << 12) | 0xFFF}) {
                SetOnlyCheat(address, static_cast<uint8_t>(block));
                WriteCheat(0);
                // Saved becomes 1 for every block, so each write got as far as recording the byte
                // it found.
                ASSERT_EQ(CheatList.Entries[0].Saved, 1);
            }
        }
        // The headers set the coprocessor flags: only SA1_GAME turns on Sa1, and only SUPERFX_GAME
        // turns on SuperFx.
        EXPECT_EQ(EmuSettings.Sa1, game == &SA1_GAME ? 1 : 0);
        EXPECT_EQ(EmuSettings.SuperFx, game == &SUPERFX_GAME ? 1 : 0);
        // The entries the list carries are 24-bit: a wider value in the field is masked, not used.
        SetOnlyCheat(0xFF7E0050, 0x31);
        WriteCheat(0);
        EXPECT_EQ(MemoryMap.WorkRam[0x50], 0x31);
    }
}

} // namespace
