// Per-game adjustments: each kind of adjustment reaches the game it is meant for and no game whose
// title, game code or maker code differs slightly; map changes, ROM byte patches and SA-1 wait
// hints land where they should; a later cartridge inherits nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/game_fixes.h"
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/machine.h"
#include "core/memory/bus_watch.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "shell/game_files.h"
#include "tests/memory/memory_sizes.h"
#include "tests/support/test_support.h"

namespace {

// Header fields that the tests vary. The defaults, code ABCD and maker 01, are what the rows below
// use as the plain, unadjusted game.
struct Header {
    // WriteHeader cuts the title to 21 bytes or pads it with spaces, so a short title is stored as
    // that title followed by spaces.
    std::string Title;
    std::string GameCode = "ABCD";
    std::string Maker = "01";
    uint8_t MapMode = 0x20;
    uint8_t ChipType = 0x02;
    uint8_t Country = 0x01;
    uint8_t BatteryRamSizeCode = 0x03;
};

// Writes the internal header at $7FC0 (LoROM) or $FFC0 (HiROM) of `image`.
void WriteHeader(uint8_t* image, bool hiRom, const Header& h)
{
    // `page` points 256 bytes before the end of the first 32 KB (LoROM) or 64 KB (HiROM). Each
    // offset below is then the low byte of the header address, so 0xC0 lands at $7FC0 or $FFC0.
    uint8_t* page = image + (hiRom ? 0xFF00 : 0x7F00);
    std::string title = h.Title;
    title.resize(21, ' ');
    std::memcpy(page + 0xC0, title.data(), 21);
    // Copies exactly 2 maker bytes and 4 game-code bytes, so those strings must hold at least that
    // many characters. "CQ  " keeps its trailing spaces for this reason.
    std::memcpy(page + 0xB0, h.Maker.data(), 2);
    std::memcpy(page + 0xB2, h.GameCode.data(), 4);
    page[0xD5] = h.MapMode;
    page[0xD6] = h.ChipType;
    page[0xD7] = 0x0B;
    page[0xD8] = h.BatteryRamSizeCode;
    page[0xD9] = h.Country;
    page[0xDA] = 0x33;
    page[0xFD] = 0x80;
}

// The table-driven tests call SetUp themselves between rows, so every row starts from the same
// settings and peripheral requests.
class GameFixesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        // Peripherals asked for, so that switching them off shows.
        EmuSettings.MultiTapRequest = EmuSettings.MouseRequest = EmuSettings.SuperScopeRequest = 1;
    }

    // Places an image of `bytes` bytes with the header, as a load leaves it, and sets it up.
    static void SetUpCartridge(const Header& h, uint32_t bytes = 4 * MB, bool hiRom = false,
                               const std::vector<std::pair<uint32_t, uint8_t>>& pokes = {})
    {
        // Clears the whole buffer first, so no header or patched byte from an earlier row
        // survives. The pokes go in after the header, so a row can plant the byte a ROM patch
        // looks for.
        std::memset(MemoryMap.RomImage, 0, ROM_IMAGE_BYTES);
        WriteHeader(MemoryMap.RomImage, hiRom, h);
        for (const auto& [offset, value] : pokes)
            MemoryMap.RomImage[offset] = value;
        // RomSize, IsHiRom and IsLoRom are set as a load leaves them. BatmanIsTakenAsLoRom checks
        // that setup can flip the two flags.
        MemoryMap.RomSize = static_cast<int32_t>(bytes);
        MemoryMap.IsHiRom = hiRom;
        MemoryMap.IsLoRom = !hiRom;
        // Clears the fix bytes and the retry flag before setup, so the values read afterwards come
        // from this header alone. The near-miss row for YOSHI'S ISLAND expects Mode2RetryDone to
        // be 0.
        KorClearGameFixes();
        ImageOrderRetry.Done = 0;
        // A failed ASSERT returns only from this helper. The calling test goes on, and its EXPECT
        // reports the same row again.
        ASSERT_EQ(KorSetupCartridge(MemoryMap, 0), 1);
    }
};

// ------------------------------------------------------------------------------------------------
// Settings, timing and fix bytes

enum class Value {
    // Each member names one adjusted value. Read maps the member to wherever the code keeps that
    // value.
    SRtc,
    OffsetPerTileBias,
    NmiDelay,
    Peripherals, // multi-tap, mouse and Super Scope all still on
    IdleLoopSkip,
    ApuCycleUnit,
    SuperFxSpeedFix,
    Mode7WrapFix,
    Mode2WithoutOffsets,
    Mode2RetryDone,
    ApuRamFillByte,
    LatchResetsVToggle,
    IgnoreLateVIrq,
    ApuPortFix,
    Read4200AsStatus,
    Ppu213EValue,
    PadHighBits,
    EnvelopeReadFix,
    SramFillValue,
    BatteryRamMask,
    Pal,
    FramesPerSecond,
};

// Gathers values from the settings record, the CPU, the sound core, the fix bytes and the memory
// map, widened to int so one table can compare them all. Peripherals gives 1 only while all three
// of its flags are still set.
int Read(Value v)
{
    // A reference, so every read sees the state the last setup left.
    const EmuSettingsRecord& s = EmuSettings;
    switch (v) {
    case Value::SRtc: return s.SRtc;
    case Value::OffsetPerTileBias: return s.OffsetPerTileBias;
    case Value::NmiDelay: return CPU.NmiDelay;
    case Value::Peripherals: return s.MultiTapActive && s.MouseActive && s.SuperScopeActive;
    case Value::IdleLoopSkip: return s.IdleLoopSkip;
    case Value::ApuCycleUnit: return SpcCore.CycleUnit;
    case Value::SuperFxSpeedFix: return s.SuperFxSpeedFix;
    case Value::Mode7WrapFix: return s.Mode7WrapFix;
    case Value::Mode2WithoutOffsets: return s.Mode2WithoutOffsets;
    case Value::Mode2RetryDone: return ImageOrderRetry.Done;
    case Value::ApuRamFillByte: return s.ApuRamFillByte;
    case Value::LatchResetsVToggle: return GameFixes.LatchResetsVToggle;
    case Value::IgnoreLateVIrq: return GameFixes.IgnoreLateVIrq;
    case Value::ApuPortFix: return GameFixes.ApuPortFix;
    case Value::Read4200AsStatus: return GameFixes.Read4200AsStatus;
    case Value::Ppu213EValue: return GameFixes.Ppu213EValue;
    case Value::PadHighBits: return GameFixes.PadHighBits;
    case Value::EnvelopeReadFix: return GameFixes.EnvelopeReadFix;
    case Value::SramFillValue: return GameFixes.SramFillValue;
    case Value::BatteryRamMask: return MemoryMap.BatteryRamMask;
    case Value::Pal: return s.Pal;
    case Value::FramesPerSecond: return MemoryMap.FramesPerSecond;
    }
    // Reached only for a value outside the enum. No row expects -1.
    return -1;
}

// One table row: the header to set up, the value to read afterwards, and what that value must
// hold.
struct ValueCase {
    Header Cartridge;
    Value Checked;
    int Expected;
};

// Titled keeps code ABCD and maker 01. Coded fixes the title to SOME GAME, so only the code
// decides. Made sets both maker and title.
Header Titled(const char* title) { return Header{.Title = title}; }
Header Coded(const char* code) { return Header{.Title = "SOME GAME", .GameCode = code}; }
Header Made(const char* maker, const char* title) { return Header{.Title = title, .Maker = maker}; }

TEST_F(GameFixesTest, EachAdjustmentReachesItsGameAndNoNearMiss)
{
    // Rows expecting something other than 0 or 1 show the unadjusted value for a near miss:
    // NmiDelay 4, ApuCycleUnit 21, ApuRamFillByte 0xFF, SramFillValue 0x60 and BatteryRamMask
    // 0x1FFF. Matching is case-sensitive: lowercase "goemon 4" gets fill 0, while "GOEMON 4" keeps
    // 0x60.
    const ValueCase cases[] = {
        // The real-time clock comes from the chip type, not from a name.
        {Header{.Title = "CLOCK GAME", .ChipType = 0x55}, Value::SRtc, 1},
        {Header{.Title = "CLOCK GAME", .ChipType = 0x45}, Value::SRtc, 0},

        // Exact titles: more characters, or one character changed, are another game.
        {Titled("STRIKE GUNNER"), Value::OffsetPerTileBias, 7},
        {Titled("STRIKE GUNNER STG"), Value::OffsetPerTileBias, 0},
        {Titled("STRIKE GUNNEr"), Value::OffsetPerTileBias, 0},
        {Titled("CACOMA KNIGHT"), Value::NmiDelay, 25},
        {Titled("CACOMA KNIGHTS"), Value::NmiDelay, 4},

        // Peripherals off, by title, title start and game code.
        {Titled("TETRIS&Dr.MARIO"), Value::Peripherals, 0},
        {Titled("SUPER BOMBLISS DX"), Value::Peripherals, 0},
        {Titled("SUPER BOMBLIS"), Value::Peripherals, 1},
        {Titled("BLOCK"), Value::Peripherals, 0},
        {Titled("BLOCKS"), Value::Peripherals, 1},
        {Coded("ABOJ"), Value::Peripherals, 0},
        {Coded("ABOE"), Value::Peripherals, 1},

        {Titled("EARTHWORM JIM 2"), Value::IdleLoopSkip, 0},
        {Titled("MADDEN NFL 95"), Value::IdleLoopSkip, 0},
        {Titled("NHLPA HOCKEY 93"), Value::IdleLoopSkip, 0},
        {Titled("CLAY FIGHTER 2"), Value::IdleLoopSkip, 1},
        {Titled("EARTHWORM JIM"), Value::IdleLoopSkip, 1},

        // The sound CPU's clock: 21 normally, 13 or 15 for some games.
        {Titled("PLAIN GAME"), Value::ApuCycleUnit, 21},
        {Coded("CQ  "), Value::ApuCycleUnit, 13},
        {Coded("CQ A"), Value::ApuCycleUnit, 21},
        {Coded("JGXE"), Value::ApuCycleUnit, 13},
        {Coded("AJGE"), Value::ApuCycleUnit, 21},
        {Titled("GAIA GENSOUKI 1 JPN"), Value::ApuCycleUnit, 13},
        {Coded("AVCJ"), Value::ApuCycleUnit, 15},
        {Coded("AVCE"), Value::ApuCycleUnit, 21},
        {Coded("E9 J"), Value::ApuCycleUnit, 15},
        {Coded("E9XJ"), Value::ApuCycleUnit, 21},
        {Coded("APBJ"), Value::ApuCycleUnit, 15},
        {Titled("ActRaiser-2 USA"), Value::ApuCycleUnit, 15},
        {Titled("SOULBLAZER - 1 USA"), Value::ApuCycleUnit, 15},
        {Titled("SOULBLAZER - 1 US"), Value::ApuCycleUnit, 21},
        {Titled("\xC3\xDD\xBC\xC9\xB3\xC0"), Value::ApuCycleUnit, 15},
        {Titled("\xC3\xDD\xBC\xC9\xB3\xC1"), Value::ApuCycleUnit, 21},
        {Titled("TokyoDome '95Battle 7"), Value::ApuCycleUnit, 15},
        // The pachinko titles count only from maker A0.
        {Made("A0", "Parlor!Parlor!2"), Value::ApuCycleUnit, 15},
        {Made("A1", "Parlor!Parlor!2"), Value::ApuCycleUnit, 21},
        {Made("A0", "HEIWA Parlor!Mini8"), Value::ApuCycleUnit, 15},
        {Made("A0", "HEIWA Parlor!Mini"), Value::ApuCycleUnit, 21},
        {Made("A0", "SANKYO Fever! \xCC\xA8\xB0\xCA\xDE\xB0!2"), Value::ApuCycleUnit, 15},
        {Made("B0", "SANKYO Fever! \xCC\xA8\xB0\xCA\xDE\xB0!2"), Value::ApuCycleUnit, 21},
        {Titled("SWORD WORLD SFC2"), Value::ApuCycleUnit, 15},
        {Titled("LETs PACHINKO(NTSC)"), Value::ApuCycleUnit, 15},

        {Titled("STAR FOX"), Value::SuperFxSpeedFix, 1},
        {Titled("STAR FOX 2"), Value::SuperFxSpeedFix, 0},
        {Titled("DEZAEMON"), Value::Mode7WrapFix, 1},
        {Titled("DEZAEMON2"), Value::Mode7WrapFix, 0},
        {Coded("AWVE"), Value::Mode2WithoutOffsets, 1},
        {Coded("AWVF"), Value::Mode2WithoutOffsets, 0},
        {Titled("YOSHI'S ISLAND"), Value::Mode2RetryDone, 1},
        {Titled("YOSHI'S ISLANDS"), Value::Mode2RetryDone, 0},

        {Titled("PLAIN GAME"), Value::ApuRamFillByte, 0xFF},
        {Titled("\xB7\xAD\xB3\xD4\xB8\xA5\xD2\xB6\xDE\xD0\xC3\xDD\xBE\xB2"), Value::ApuRamFillByte, 0},
        {Titled("TKO SUPER CHAMPIONSHI"), Value::ApuRamFillByte, 0},
        {Coded("APBE"), Value::ApuRamFillByte, 0},
        {Coded("AAPB"), Value::ApuRamFillByte, 0xFF},

        // The fix bytes read by the I/O, picture and sound code.
        {Titled("SWORD WORLD SFC2"), Value::LatchResetsVToggle, 1},
        {Titled("SFC \xB6\xD2\xDD\xD7\xB2\xC0\xDE\xB0"), Value::LatchResetsVToggle, 1},
        {Titled("\xBA\xDE\xBC\xDE\xD7 \xB6\xB2\xBC\xDE\xAD\xB3\xC0\xDE\xB2\xB9\xAF\xBE\xDD"),
         Value::LatchResetsVToggle, 1},
        {Titled("SWORD WORLD SF"), Value::LatchResetsVToggle, 0},
        {Titled("UMIHARAKAWASE"), Value::IgnoreLateVIrq, 1},
        {Titled("UMIHARAKAWASE2"), Value::IgnoreLateVIrq, 0},
        {Titled("\xBD\xB0\xCA\xDF\xB0\xCC\xA7\xD0\xBD\xC0"), Value::ApuPortFix, 1},
        {Titled("\xBD\xB0\xCA\xDF\xB0\xCC\xA7\xD0\xBD\xC0 2"), Value::ApuPortFix, 1},
        {Titled("\xBD\xB0\xCA\xDF\xB0\xCC\xA7\xD0\xBD\xC0 3"), Value::ApuPortFix, 0},
        {Titled("GANBA LEAGUE"), Value::ApuPortFix, 1},
        {Titled("SHIEN THE BLADE CHASER"), Value::Read4200AsStatus, 1},
        {Titled("SHIEN THE BLADE"), Value::Read4200AsStatus, 0},
        {Titled("PACHISLO \xB9\xDD\xB7\xAD\xB3"), Value::Ppu213EValue, 1},
        {Titled("PACHISLO \xB9\xDD\xB7\xAD"), Value::Ppu213EValue, 0},
        {Titled("\xBB\xDE \xCF\xB0\xBC\xDE\xAC\xDD \xC4\xB3\xCA\xB2\xC3\xDE\xDD"), Value::PadHighBits, 1},
        {Titled("FURAI NO SIREN"), Value::EnvelopeReadFix, 1},
        {Titled("FURAI NO SIREN 2"), Value::EnvelopeReadFix, 0},

        // Battery RAM.
        {Titled("goemon 4"), Value::SramFillValue, 0},
        {Titled("GOEMON 4"), Value::SramFillValue, 0x60},
        {Titled("HITOMI3"), Value::BatteryRamMask, 0x7FF},
        {Titled("HITOMI"), Value::BatteryRamMask, 0x1FFF},

        // A PAL header is overruled for one series.
        {Header{.Title = "LETs PACHINKO(NTSC)", .Country = 2}, Value::Pal, 0},
        {Header{.Title = "LETs PACHINKO(NTSC)", .Country = 2}, Value::FramesPerSecond, 60},
        {Header{.Title = "LETs PACHINKO", .Country = 2}, Value::Pal, 1},
    };
    // All rows run in one test, so a failure is told apart only by the trace below.
    for (const ValueCase& c : cases) {
        // Names the title, code, maker and the enum's index of the value, so a failing row can be
        // found in the table.
        SCOPED_TRACE("title \"" + c.Cartridge.Title + "\" code \"" + c.Cartridge.GameCode + "\" maker \"" +
                     c.Cartridge.Maker + "\" value " + std::to_string(static_cast<int>(c.Checked)));
        // gtest already ran SetUp once before the body. Running it again per row restarts the core
        // and sets the peripheral requests, so Peripherals can only read 0 if setup switched them
        // off.
        SetUp();
        // Uses the default 4 MB LoROM image.
        SetUpCartridge(c.Cartridge);
        EXPECT_EQ(Read(c.Checked), c.Expected);
    }
}

// A forced TV standard stays forced.
TEST_F(GameFixesTest, ForcedPalIsKeptForTheNtscSeries)
{
    // Forced before setup, with the header of the series whose PAL flag is normally overruled.
    EmuSettings.AssumePal = 1;
    SetUpCartridge(Header{.Title = "LETs PACHINKO(NTSC)", .Country = 2});
    // The table row with this same header but no forcing gives Pal 0 and 60 frames. Here the
    // forced 50 stays, while the sound clock still takes this title's 15.
    EXPECT_EQ(EmuSettings.Pal, 1);
    EXPECT_EQ(MemoryMap.FramesPerSecond, 50);
    EXPECT_EQ(SpcCore.CycleUnit, 15);
}

// CyclesPercent is the speed setting as a percentage. CyclesPerLine is the line length expected
// after setup.
struct LineCase {
    Header Cartridge;
    int32_t CyclesPercent;
    int32_t CyclesPerLine;
};

// Some line lengths only replace the normal one at full speed, others at any speed.
TEST_F(GameFixesTest, LineLengthFollowsTheGameAndTheSpeed)
{
    // The 50 percent rows show which lengths depend on speed. ASRJ gets 1299 at 100 but 1364 × 50
    // / 100 = 682 at 50, while A3RE keeps 1409 at 50 and AJEJ keeps it at 120. ASRE is the near
    // miss of ASRJ.
    const LineCase cases[] = {
        // The console's line is 1,364 master cycles; the speed setting scales it.
        {Coded("ABCD"), 100, 1364},
        {Coded("ABCD"), 50, 682},
        {Coded("ASRJ"), 100, 1299},
        {Coded("ASRJ"), 50, 682},
        {Coded("ASRE"), 100, 1364},
        {Coded("A3RE"), 50, 1409},
        {Coded("AJEJ"), 120, 1409},
        {Coded("A3MJ"), 100, 1504},
        {Coded("A9DJ"), 90, 1227}, // 90 percent of 1364
        {Titled("\xBD\xDA\xB2\xD4\xB0\xBD\xDE"), 100, 1381},
        {Titled("\xBD\xDA\xB2\xD4\xB0\xBD"), 100, 1364},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.Cartridge.Title + " " + c.Cartridge.GameCode + " at " +
                     std::to_string(c.CyclesPercent));
        SetUp();
        // Set before the cartridge setup, since the expected line length depends on it.
        EmuSettings.CyclesPercent = c.CyclesPercent;
        SetUpCartridge(c.Cartridge);
        // The H-blank check below uses integer division. For ASRJ's 1299, 1299 × 1096 / 1364
        // truncates to 1043.
        EXPECT_EQ(EmuSettings.CyclesPerLine, c.CyclesPerLine);
        // The H-blank flag at dot 274 (cycle 1096 of 1364), in proportion to the line.
        EXPECT_EQ(EmuSettings.HBlankCycle, c.CyclesPerLine * 1096 / 1364);
    }
}

// ------------------------------------------------------------------------------------------------
// Memory-map entries

enum class Place { Rom, BatteryRam, SpareArea };

// Address is a 24-bit bank and offset as the CPU sees it. Offset indexes the buffer Expected
// names. Writable says whether a CPU write must land in that byte.
struct MapCase {
    Header Cartridge;
    bool HiRom;
    uint32_t Address;
    Place Expected;
    uint32_t Offset; // within the place
    bool Writable;
};

// Returns the host byte that backs a place, so the test can plant and inspect values without going
// through the map.
uint8_t* HostByteOf(Place place, uint32_t offset)
{
    switch (place) {
    case Place::Rom: return MemoryMap.RomImage + offset;
    case Place::BatteryRam: return MemoryMap.BatteryRam + offset;
    case Place::SpareArea: return MemoryMap.SpareArea + offset;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

TEST_F(GameFixesTest, MapEntriesReachTheRightMemory)
{
    // Worked rows: banks $70-$77 take whole 64 KB slices from 2 MB on, so $77:FFF0 is 2 MB + 7 ×
    // 64 KB + 0xFFF0. MEGAMAN X2, a near miss, shows 2 MB at $40:8000, the plain LoROM view.
    // DRAGON KNIGHT 3 shows bank $78's LoROM unit 0x38. The misspelled Batman keeps HiROM, so
    // $00:8000 shows 0x8000.
    const MapCase cases[] = {
        // ROM used as work space: banks $70-$77 and $5000-$5FFF of the system banks.
        {Titled("RADICAL DREAMERS"), false, 0x701234, Place::Rom, 2 * MB + 0x1234, true},
        {Titled("RADICAL DREAMERS"), false, 0x77FFF0, Place::Rom, 2 * MB + 7 * 64 * KB + 0xFFF0, true},
        {Titled("RADICAL DREAMERS"), false, 0x005123, Place::Rom, 3 * MB + 0x5123, true},
        {Titled("TREASURE CONFLIX"), false, 0xBF5FFF, Place::Rom, 3 * MB + 0x5FFF, true},
        {Titled("RADICAL DREAMER"), false, 0x701234, Place::BatteryRam, 0x1234, true},
        // The ROM itself stays write-protected.
        {Titled("RADICAL DREAMERS"), false, 0x008000, Place::Rom, 0, false},

        // Battery RAM at $6000-$7FFF, unmasked.
        {Titled("GOGO ACKMAN3"), false, 0x006000, Place::BatteryRam, 0x6000, true},
        {Titled("HOME ALONE"), false, 0xBF7FFF, Place::BatteryRam, 0x7FFF, true},
        {Titled("GOGO ACKMAN"), false, 0x006000, Place::SpareArea, 0, true},

        // $40:8000-$FFFF reads the first 32 KB of ROM; writes there still go nowhere.
        {Titled("MEGAMAN X"), false, 0x408000, Place::Rom, 0, false},
        {Titled("ROCKMAN X"), false, 0x40FFFF, Place::Rom, 0x7FFF, false},
        {Titled("demon's crest"), false, 0x409000, Place::Rom, 0x1000, false},
        {Titled("MEGAMAN X2"), false, 0x408000, Place::Rom, 2 * MB, false},

        // Banks $70-$7D as masked battery RAM.
        {Titled("DRAGON KNIGHT 4"), false, 0x7D0123, Place::BatteryRam, 0x0123, true},
        {Titled("DRAGON KNIGHT 4"), false, 0x782345, Place::BatteryRam, 0x0345, true},
        {Titled("DRAGON KNIGHT 3"), false, 0x780000, Place::Rom, 0x38 * 32 * KB, false},

        // A HiROM-scored image taken as LoROM.
        {Titled("BATMAN--REVENGE JOKER"), true, 0x008000, Place::Rom, 0, false},
        {Titled("BATMAN--REVENGE JOKER"), true, 0x018000, Place::Rom, 0x8000, false},
        {Titled("BATMAN--REVENGE JOKEr"), true, 0x008000, Place::Rom, 0x8000, false},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cartridge.Title << " $" << std::hex << c.Address);
        SetUp();
        // Every row uses a 4 MB image, with the row's HiROM flag.
        SetUpCartridge(c.Cartridge, 4 * MB, c.HiRom);
        uint8_t* host = HostByteOf(c.Expected, c.Offset);
        // Two probes, each the bitwise complement of the other. A read that lands on a byte that
        // happens to hold one of them still fails on the other.
        for (uint8_t probe : {0x5A, 0xA5}) {
            *host = probe;
            EXPECT_EQ(KorReadByte(c.Address, CPU), probe);
        }
        // For a place that can't be written, the byte must still hold 0xA5, the last probe,
        // showing that the write went nowhere.
        KorWriteByte(0x3C, c.Address, CPU);
        EXPECT_EQ(*host, c.Writable ? 0x3C : 0xA5);
    }
}

// The header is set up as HiROM. Setup must leave the map flags set the other way round.
TEST_F(GameFixesTest, BatmanIsTakenAsLoRom)
{
    SetUpCartridge(Titled("BATMAN--REVENGE JOKER"), 4 * MB, true);
    EXPECT_EQ(MemoryMap.IsLoRom, 1);
    EXPECT_EQ(MemoryMap.IsHiRom, 0);
}

// One game finds three bytes of code at $6B18 that its cartridge provides.
TEST_F(GameFixesTest, SpareAreaCodeForOneGame)
{
    // This title differs from the near miss further down only in its last character.
    const char* title = "SFX \xC5\xB2\xC4\xB6\xDE\xDD\xC0\xDE\xD1\xD3\xC9\xB6\xDE\xC0\xD8 1";
    SetUpCartridge(Titled(title));
    // The word read through bank $80 is 0xEA4B, little-endian bytes 0x4B then 0xEA. Bank $80 shows
    // the same bytes as bank $00.
    EXPECT_EQ(KorReadByte(0x006B18, CPU), 0x4C);
    EXPECT_EQ(KorReadWord(0x806B19, CPU), 0xEA4B);

    // Set up again on the same machine without SetUp. The 0 shows that the three bytes of the
    // previous title were not kept.
    SetUpCartridge(Titled("SFX \xC5\xB2\xC4\xB6\xDE\xDD\xC0\xDE\xD1\xD3\xC9\xB6\xDE\xC0\xD8 2"));
    EXPECT_EQ(KorReadByte(0x006B18, CPU), 0);
}

// ------------------------------------------------------------------------------------------------
// ROM bytes

struct PatchCase {
    // Before is the one byte poked into the otherwise zeroed image. After is what that byte must
    // hold once setup has run.
    const char* Title;
    uint32_t Offset;
    uint8_t Before;
    uint8_t After;
};

TEST_F(GameFixesTest, RomBytesArePatchedOnlyWhereTheyHoldTheExpectedValue)
{
    // Rows with After equal to Before are controls. They hold either a different byte at a patched
    // offset, or the patched byte under another title.
    const PatchCase cases[] = {
        {"LOVE QUEST", 0x1385EC, 0xD0, 0xEA},
        {"LOVE QUEST", 0x1385ED, 0xB2, 0xEA},
        {"NANGOKUSYONEN PAPUWA", 0x1F0D1, 0xA0, 0x6B},
        {"Tetsuwan Atom", 0xE24C6, 0xF3, 0xEA},
        {"SFC ODA NOBUNAGA", 0x7497, 0x80, 0xEA},
        {"Super Batter Up", 0x27AE1, 0xFA, 0xEA},
        {"SUPER PRO. BASE BALL2", 0x1E4, 0x50, 0xEA},
        // Another revision of the game holds something else there: left alone.
        {"LOVE QUEST", 0x1385EC, 0xD1, 0xD1},
        {"SUPER PRO. BASE BALL2", 0x1E5, 0x00, 0x00},
        // Another game with the same bytes.
        {"LOVE QUEST 2", 0x1385EC, 0xD0, 0xD0},
        {"Tetsuwan Atom", 0x7497, 0x80, 0x80},
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Title << " $" << std::hex << c.Offset);
        SetUp();
        // A 2 MB LoROM image with only the header and this single byte set.
        SetUpCartridge(Titled(c.Title), 2 * MB, false, {{c.Offset, c.Before}});
        EXPECT_EQ(MemoryMap.RomImage[c.Offset], c.After);
    }
}

// ------------------------------------------------------------------------------------------------
// SA-1 wait hints

enum class Buffer { None, Rom, Shadow, BatteryRam };

// LoopIn and LoopOffset give where the wait-loop hint must point. WatchIn and Watched give up to
// two bytes the bus watch must point at. None means a null pointer.
struct Sa1Case {
    const char* GameCode;
    Buffer LoopIn;
    uint32_t LoopOffset;
    Buffer WatchIn;
    std::vector<uint32_t> Watched;
};

// Turns a buffer and offset into the pointer the SA-1 hints hold. Buffer::None gives nullptr,
// which is what a cleared hint must equal.
const uint8_t* BufferByte(Buffer buffer, uint32_t offset)
{
    switch (buffer) {
    case Buffer::None: return nullptr;
    case Buffer::Rom: return MemoryMap.RomImage + offset;
    case Buffer::Shadow: return MemoryMap.RegisterShadow + offset;
    case Buffer::BatteryRam: return MemoryMap.BatteryRam + offset;
    }
    return nullptr;
}

// The rows run in order on one machine, so each one also shows that the hints of the cartridge
// before it are gone.
TEST_F(GameFixesTest, Sa1WaitHintsPointAtTheSa1sView)
{
    // Offsets come from the CPU addresses in the comments: $C1:F85A is ROM 0x1F85A and $00:93F1 is
    // ROM 0x13F1. AARE right after AARJ, and ABCD last, must show every hint null.
    const Sa1Case cases[] = {
        {"AARJ", Buffer::Rom, 0x1F85A, Buffer::BatteryRam, {0x0C64, 0x0C66}}, // $C1:F85A
        {"AARE", Buffer::None, 0, Buffer::None, {}},
        {"ZBPJ", Buffer::Rom, 0x13F1, Buffer::Shadow, {0x304A}},             // $00:93F1
        {"AEPE", Buffer::Shadow, 0x3700, Buffer::Shadow, {0x3102}},          // $00:3700, the SA-1's I-RAM
        {"AKFE", Buffer::Rom, 0x0CB8, Buffer::Shadow, {0x300A, 0x300E}},     // $00:8CB8
        {"AJOJ", Buffer::Rom, 0x04E5, Buffer::None, {}},                     // $80:84E5
        {"ASYJ", Buffer::Rom, 0x72CC, Buffer::BatteryRam, {0x7FFE, 0x7FFC}}, // $00:F2CC
        {"ABCD", Buffer::None, 0, Buffer::None, {}},
    };
    for (const Sa1Case& c : cases) {
        SCOPED_TRACE(c.GameCode);
        SetUpCartridge(
            Header{.Title = "SA-1 GAME", .GameCode = c.GameCode, .MapMode = 0x23, .ChipType = 0x35});
        // Stops the test if chip type 0x35 did not select the SA-1, since the pointer checks below
        // would mean nothing.
        ASSERT_EQ(EmuSettings.Sa1, 1);
        EXPECT_EQ(SA1.WaitLoopPC, BufferByte(c.LoopIn, c.LoopOffset));
        // Both watch slots are checked every time, so a slot this row leaves unused must be null
        // even if the previous row filled it.
        for (size_t i = 0; i < 2; i++)
            EXPECT_EQ(BusWatch.Bytes[i],
                      i < c.Watched.size() ? BufferByte(c.WatchIn, c.Watched[i]) : nullptr);
    }
}

// ------------------------------------------------------------------------------------------------
// Through a real load

class GameFixesLoadTest : public GameFixesTest {
  protected:
    // Creates a fresh temporary folder per test. mkdtemp replaces the XXXXXX inside the string's
    // own buffer, so the string is copied into Folder only after that call.
    void SetUp() override
    {
        GameFixesTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "wrenplayer-fixes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    // Deletes the folder together with the image written into it.
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Writes a 1 MB LoROM image with the header and loads it as the shell does.
    void Load(const Header& h)
    {
        // A zeroed 1 MB image. Only the header, the reset vector and the two loop bytes are set.
        std::vector<uint8_t> image(MB, 0);
        WriteHeader(image.data(), false, h);
        // The reset vector points at a self-loop.
        image[0x7FFC] = 0x00;
        image[0x7FFD] = 0x80;
        // LoROM shows image offset 0 at $00:8000, so the loop goes at the very start of the image.
        image[0x0000] = 0x80;
        image[0x0001] = 0xFE;
        const std::string path = Folder + "/game.sfc";
        // The temporary stream is flushed and closed at the end of this statement, before the load
        // opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), image.size());
        // As in SetUpCartridge, a failed ASSERT returns only from Load.
        ASSERT_EQ(KorLoadCartridge(path.c_str()), 1);
    }

    std::string Folder;
};

// A load applies the adjustments, the reset uses them, and the next cartridge inherits none.
TEST_F(GameFixesLoadTest, AdjustmentsReachTheMachineAndDoNotOutliveTheCartridge)
{
    // Loads run in order on one machine, so each step also checks that the previous game's values
    // are gone. The $21:3E read returns the fix byte 1 set for this title.
    Load(Titled("PACHISLO \xB9\xDD\xB7\xAD\xB3"));
    EXPECT_EQ(KorReadByte(0x00213E, CPU), 1);

    // This header combines an adjusted title (fill byte 0) with an adjusted code (sound clock 13).
    Load(Header{.Title = "TKO SUPER CHAMPIONSHI", .GameCode = "CQ  "});
    // Sound RAM at $0200 serves as a sample of the fill byte the reset used.
    EXPECT_EQ(SpcRam[0x0200], 0x00);
    EXPECT_EQ(SpcCore.CycleUnit, 13);
    EXPECT_EQ(KorReadByte(0x00213E, CPU), 0);

    Load(Titled("CACOMA KNIGHT"));
    EXPECT_EQ(CPU.NmiDelay, 25);
    // 0xFF and 21 are the unadjusted fill byte and sound clock, so nothing from the previous load
    // carries over.
    EXPECT_EQ(SpcRam[0x0200], 0xFF);
    EXPECT_EQ(SpcCore.CycleUnit, 21);

    Load(Titled("goemon 4"));
    EXPECT_EQ(GameFixes.SramFillValue, 0);
    // NmiDelay is back to the unadjusted 4 after the previous game's 25.
    EXPECT_EQ(CPU.NmiDelay, 4);

    Load(Titled("PLAIN GAME"));
    // The fill value returns to 0x60 once the lowercase title is gone.
    EXPECT_EQ(GameFixes.SramFillValue, 0x60);
}

} // namespace
