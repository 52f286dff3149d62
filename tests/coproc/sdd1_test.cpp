// The S-DD1: its ROM windows (reset, register writes, restore, the running CPU), and in its request-log
// mode the DMA requests it logs and the ".dat" file that keeps them (including files of any size and
// content), and the lookup of decompressed blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/cartridge/game_fixes.h"
#include "core/cartridge/layouts.h"
#include "core/coproc/sdd1.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/cpu_registers.h"
#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/persist/freeze.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "shell/game_files.h"
#include "tests/support/test_support.h"

namespace {

// One megabyte of image; a window register's value times this gives where its quarter starts in
// the image.
constexpr uint32_t MB = 0x100000;
using Entry = std::vector<uint8_t>;
using Bytes = std::vector<uint8_t>;

// Every ROM byte tells where it is: no two of the first 64 KB of any two windows look alike.
uint8_t RomPattern(uint32_t offset)
{
    // The multiply binds before the XORs, so the megabyte number is scrambled into the byte. For
    // example, offset $018000 gives $00 ^ $80 ^ 0 = $80, while $218000 (megabyte 2) gives $00 ^
    // $80 ^ $6A = $EA.
    return static_cast<uint8_t>(offset ^ (offset >> 8) ^ (offset >> 20) * 0x35);
}

// Copies log entry `i` into a vector so EXPECT_EQ can compare and print it whole.
Entry LogEntry(uint32_t i)
{
    const uint8_t* e = Sdd1State.LogEntries[i].Bytes;
    return Entry(e, e + SDD1_LOG_ENTRY_BYTES);
}

// Each test gets a 4 MB LoRom image filled with RomPattern, the chip on in request-log mode, an
// empty log, and a fresh temporary folder that holds the cartridge name, so every ".dat" file
// lands there.
class Sdd1Test : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        KorResetPlatformHooks();
        // Starts from a default fixes record, so no fix set by an earlier test carries over.
        GameFixes = GameFixesRecord{};
        EmuSettings.Sdd1 = 1;
        // These cases cover the request-log mode, the debugging aid.
        Sdd1RequestLogMode = true;
        MemoryMap.RomSize = 4 * MB;
        // The whole buffer is filled, past RomSize too, so windows set to megabytes 4 and 5 still
        // show known RomPattern bytes.
        for (uint32_t i = 0; i < ROM_IMAGE_BYTES; i++)
            MemoryMap.RomImage[i] = RomPattern(i);
        KorBuildLayout(MemoryLayout::LoRom, {});
        KorReset();
        CPU.NextEventKind = EVENT_HBLANK_START;
        CPU.NextEventCycle = KorHdmaEventCycle();
        Render.DrawThisFrame = 0;
        Render.LinesDone = Render.LineReached = 0;
        // Empties the request log and drops any installed decompressed-block index and data, so no
        // test sees another's entries.
        KorSdd1ClearPointers();
        std::string pattern = (std::filesystem::temp_directory_path() / "wrenplayer-sdd1-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so `pattern` then holds
        // the created folder's path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        // The log file takes this name with ".dat", so DatPath() is the file KorSdd1SaveLog and
        // KorSdd1LoadLog use.
        MemoryMap.RomFileName = Folder + "/game.sfc";
    }

    void TearDown() override
    {
        KorSdd1ClearPointers();
        // Turns the chip and the log mode back off so later tests in the same binary start without
        // them.
        EmuSettings.Sdd1 = 0;
        Sdd1RequestLogMode = false;
        MemoryMap.RomFileName.clear();
        MemoryMap.BatteryRamSizeCode = 0;
        // Deletes the folder with every ".dat", ".srm" and ".000" file the test made.
        std::filesystem::remove_all(Folder);
        KorResetPlatformHooks();
    }

    std::string DatPath() const { return Folder + "/game.dat"; }

    void WriteDat(const Bytes& bytes) const
    {
        // A default ofstream truncates, so any earlier file is fully replaced by `bytes`.
        std::ofstream(DatPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    static uint8_t Read(uint32_t address) { return KorReadByte(address, CPU); }
    static void Write(uint16_t address, uint8_t value) { KorWriteCpuReg(value, address); }

    // Channel 0 from A-bus `source` into VRAM through $2118/$2119, VRAM address 0 stepping by words.
    static void RunDma(uint8_t control, uint32_t source, uint16_t byteCount)
    {
        // $2115 = $80 steps the VRAM word address after each $2119 write; with $2116/$2117 = 0 the
        // transfer lands at VRAM byte 0 upward.
        KorWritePpu(0x80, 0x2115);
        KorWritePpu(0x00, 0x2116);
        KorWritePpu(0x00, 0x2117);
        Write(0x4300, control);
        // B-bus $18 is $2118; in mode 1 the bytes alternate between $2118 and $2119.
        Write(0x4301, 0x18);
        Write(0x4302, static_cast<uint8_t>(source));
        Write(0x4303, static_cast<uint8_t>(source >> 8));
        Write(0x4304, static_cast<uint8_t>(source >> 16));
        Write(0x4305, static_cast<uint8_t>(byteCount));
        Write(0x4306, static_cast<uint8_t>(byteCount >> 8));
        // Bit 0 of $420B starts channel 0 at once; the transfer is done when Write returns.
        Write(0x420B, 0x01);
    }

    static Bytes Vram(uint32_t bytes) { return Bytes(MemoryMap.VideoRam, MemoryMap.VideoRam + bytes); }

    // A request as the DMA hook sees it.
    static const uint8_t* Request(uint32_t source, uint32_t byteCount, bool decrement = false)
    {
        // Calls the chip's DMA hook directly, splitting the 24-bit source into bank and 16-bit
        // address; null comes back when no decompressed block matches.
        return KorSdd1DmaSource(static_cast<uint8_t>(source >> 16), static_cast<uint16_t>(source), byteCount,
                                decrement);
    }

    std::string Folder;
};

// Where a 24-bit address in $C0-$FF lands in the image with window `megabyte`.
uint32_t WindowOffset(int megabyte, uint32_t address) { return megabyte * MB + (address & 0xFFFFF); }

// Bits of the $43x0 DMA control byte: bit 3 keeps the A-bus address fixed, bit 4 steps it down,
// and the low bits pick the transfer mode.
constexpr uint8_t FIXED = 0x08;
constexpr uint8_t DECREMENT = 0x10;
constexpr uint8_t MODE_WORD = 0x01; // $2118, $2119

// ---- Windows ----------------------------------------------------------------------------------

TEST_F(Sdd1Test, ResetShowsTheFirstFourMegabytesInOrder)
{
    for (uint16_t r = 0x4800; r <= 0x4807; r++)
        MemoryMap.RegisterShadow[r] = 0x5A;
    // Windows are moved first so the reset has something to undo.
    KorSdd1MapWindow(0, 5);
    KorSdd1MapWindow(3, 0);
    KorSdd1Reset();
    // After reset $4800-$4803 read 0 and $4804-$4807 read 0 to 3.
    const uint8_t registers[8] = {0, 0, 0, 0, 0, 1, 2, 3};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(MemoryMap.RegisterShadow[0x4800 + i], registers[i]) << i;
    const struct {
        uint32_t address;
        int megabyte;
    } cases[] = {
        {0xC00000, 0}, {0xC08123, 0}, {0xCFFFFF, 0}, {0xD00000, 1}, {0xDA5A5A, 1},
        {0xE00000, 2}, {0xE7FFFF, 2}, {0xF00000, 3}, {0xF4C001, 3}, {0xFFFFFF, 3},
    };
    // Each 16-bank quarter shows the megabyte of its number. For example, $DA:5A5A is in quarter 1
    // and reads image offset $100000 + $A5A5A = $1A5A5A.
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.address), RomPattern(WindowOffset(c.megabyte, c.address))) << std::hex << c.address;
}

TEST_F(Sdd1Test, WindowRegistersMapTheirQuarter)
{
    // register, value written, window each quarter shows afterwards (-1: open bus)
    const struct {
        uint16_t reg;
        uint8_t value;
        int windows[4];
    } cases[] = {
        {0x4806, 9, {0, 1, 1, 3}},    // 9 & 7 = 1: the second megabyte
        {0x4804, 5, {5, 1, 2, 3}},    // the last whole megabyte of the 6 MB image
        {0x4807, 0x80, {0, 1, 2, 0}}, // high bits ignored
        {0x4805, 4, {0, 4, 2, 3}},
        // past the image: nothing behind it
        {0x4807, 6, {0, 1, 2, -1}},
        {0x4804, 0xFF, {-1, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.reg << " = " << int(c.value));
        // Each case starts from the reset mapping, so only its own write can move a window.
        KorSdd1Reset();
        Write(c.reg, c.value);
        // The shadow keeps the value as written, high bits included, though only the low 3 bits
        // pick the megabyte.
        EXPECT_EQ(MemoryMap.RegisterShadow[c.reg], c.value);
        for (int quarter = 0; quarter < 4; quarter++) {
            // Quarter q spans banks $C0 + 16q to $CF + 16q; the first byte, a middle one and the
            // last byte of each are checked.
            const uint32_t bank = 0xC0 + 16 * quarter;
            for (uint32_t address :
                 {(bank << 16), ((bank + 3) << 16) | 0x1234, ((bank + 15) << 16) | 0xFFFF}) {
                const uint8_t expected = c.windows[quarter] < 0
                                             ? static_cast<uint8_t>(address >> 8) // open bus
                                             : RomPattern(WindowOffset(c.windows[quarter], address));
                EXPECT_EQ(Read(address), expected) << std::hex << address;
            }
        }
    }
}

TEST_F(Sdd1Test, WindowsOutsideTheImageNeverReachPastTheBuffer)
{
    // A DMA from an unbacked window reads within the image buffer instead of past its end.
    Write(0x4807, 7);
    // A moving source is never a request, so nothing is logged; the transfer must still read only
    // inside the buffer.
    RunDma(MODE_WORD, 0xFFFFF0, 16);
    EXPECT_EQ(Sdd1State.LogEntryCount, 0u);
    EXPECT_EQ(Read(0xFF1234), 0x12);
}

TEST_F(Sdd1Test, WindowWritesWithoutTheChipChangeNothing)
{
    // With the chip off, the register write reaches no window and $C0 keeps megabyte 0.
    EmuSettings.Sdd1 = 0;
    Write(0x4804, 3);
    EXPECT_EQ(Read(0xC00010), RomPattern(0x10));
}

TEST_F(Sdd1Test, RestoreMapsFromTheRegisterShadow)
{
    const uint8_t restored[4] = {3, 9, 0xFF, 0x40};
    // Only the low 3 bits count: 3 → 3, 9 → 1, $FF → 7 (past the image, so open bus), $40 → 0.
    const int windows[4] = {3, 1, -1, 0};
    std::memcpy(MemoryMap.RegisterShadow + 0x4804, restored, 4);
    KorSdd1Restore();
    for (int quarter = 0; quarter < 4; quarter++) {
        const uint32_t address = ((0xC5u + 16 * quarter) << 16) | 0xABCD;
        const uint8_t expected = windows[quarter] < 0 ? static_cast<uint8_t>(address >> 8)
                                                      : RomPattern(WindowOffset(windows[quarter], address));
        EXPECT_EQ(Read(address), expected) << quarter;
    }
}

TEST_F(Sdd1Test, FreezeFileBringsTheWindowsBack)
{
    // $E0-$EF now shows megabyte 5 and $D0-$DF megabyte 0; $F0-$FF stays at 3.
    Write(0x4806, 5);
    Write(0x4805, 0);
    const std::string path = Folder + "/game.000";
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    KorSdd1Reset();
    // Confirms the reset took effect, so a later match can only come from the freeze file.
    ASSERT_EQ(Read(0xE00000), RomPattern(2 * MB));
    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    EXPECT_EQ(Read(0xE00000), RomPattern(5 * MB));
    // $D1:2345 in megabyte 0 is image offset $12345.
    EXPECT_EQ(Read(0xD12345), RomPattern(0x12345));
    EXPECT_EQ(Read(0xF00000), RomPattern(3 * MB));
}

TEST_F(Sdd1Test, CodeRunningInAWindowSeesTheNewMegabyteAtOnce)
{
    // NOP at $C0:8000 in megabyte 0, then NOP; megabyte 1 holds INX there.
    MemoryMap.RomImage[0x8000] = 0xEA;
    MemoryMap.RomImage[0x8001] = 0xEA;
    MemoryMap.RomImage[MB + 0x8001] = 0xE8;
    CpuRegs.PB = 0xC0;
    // The bank base is set along with PB, so the steps fetch from bank $C0.
    CpuDispatch.BankPB = 0xC00000;
    KorSetProgramCounter(0xC08000, CPU);
    const uint16_t x = CpuRegs.X;
    KorCpuStep(CpuRegs, CpuDispatch, CPU);
    // Remaps between two instructions; the second fetch at $C0:8001 must come from megabyte 1.
    KorSdd1MapWindow(0, 1);
    KorCpuStep(CpuRegs, CpuDispatch, CPU);
    // Only the low byte is compared, so the check holds whether X is 8 or 16 bits wide; under the
    // old mapping X would not change.
    EXPECT_EQ(static_cast<uint8_t>(CpuRegs.X), static_cast<uint8_t>(x + 1));
}

// ---- DMA requests -----------------------------------------------------------------------------

TEST_F(Sdd1Test, ArmedFixedTransferMovesRomBytesAndIsLogged)
{
    // control, bytes expected in VRAM (offsets from the source), logged
    const struct {
        uint8_t control;
        bool armed;
        std::vector<int> steps;
        bool logged;
    } cases[] = {
        {FIXED | MODE_WORD, true, {0, 1, 2, 3}, true},
        {FIXED | DECREMENT | MODE_WORD, true, {0, -1, -2, -3}, true},
        {FIXED | MODE_WORD, false, {0, 0, 0, 0}, false}, // not armed: the usual fixed transfer
        {MODE_WORD, true, {0, 1, 2, 3}, false},          // a moving source is never a request
    };
    // $D1:8000 is in quarter 1, so with the reset mapping it reads from megabyte 1.
    const uint32_t source = 0xD18000;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << int(c.control) << " armed " << c.armed);
        KorSdd1ClearPointers();
        std::memset(MemoryMap.VideoRam, 0, 16);
        // Bit 0 of $4801 arms channel 0.
        MemoryMap.RegisterShadow[0x4801] = c.armed ? 0x01 : 0x00;
        RunDma(c.control, source, 4);
        Bytes expected;
        for (int step : c.steps)
            expected.push_back(RomPattern(WindowOffset(1, source + step)));
        EXPECT_EQ(Vram(4), expected);
        EXPECT_EQ(Sdd1State.LogEntryCount, c.logged ? 1u : 0u);
        if (c.logged) {
            // A logged request disarms its channel.
            EXPECT_EQ(MemoryMap.RegisterShadow[0x4801], 0);
        }
        MemoryMap.RegisterShadow[0x4801] = 0;
    }
}

TEST_F(Sdd1Test, RequestEntriesRecordSourceSizeAndWindow)
{
    const struct {
        uint8_t windowRegister; // stored in the source bank's quarter register
        uint32_t source;
        uint32_t byteCount;
        Entry entry;
    } cases[] = {
        {0x00, 0xC01234, 0x0100, {0xC0, 0x12, 0x34, 0x01, 0x00, 0, 0, 0xF0}},
        {0x01, 0xD0FFFF, 0x0001, {0xD0, 0xFF, 0xFF, 0x00, 0x01, 0, 0, 0xF1}},
        {0x09, 0xE98000, 0xABCD, {0xE9, 0x80, 0x00, 0xAB, 0xCD, 0, 0, 0xF9}},  // register as written
        {0x03, 0xFF0000, 0x10000, {0xFF, 0x00, 0x00, 0x00, 0x00, 0, 0, 0xF3}}, // 65536 bytes as 0
        {0x3A, 0xC00000, 0x0010, {0xC0, 0x00, 0x00, 0x00, 0x10, 0, 0, 0xFA}},
        // bank $20: quarter 2's register
        {0x02, 0x20F000, 0x0800, {0x20, 0xF0, 0x00, 0x08, 0x00, 0, 0, 0xF2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source);
        KorSdd1ClearPointers();
        // Bits 20-21 of the source pick the quarter register: $20F000 gives quarter 2, so $4806 is
        // set.
        MemoryMap.RegisterShadow[0x4804 + ((c.source >> 20) & 3)] = c.windowRegister;
        // No decompressed blocks are installed, so the hook has nothing to hand back.
        EXPECT_EQ(Request(c.source, c.byteCount), nullptr);
        ASSERT_EQ(Sdd1State.LogEntryCount, 1u);
        // An entry is bank, address high and low, count high and low (65536 as $0000), two zero
        // bytes, then $F0 with the low 4 bits of the quarter register: $3A gives $FA.
        EXPECT_EQ(LogEntry(0), c.entry);
    }
}

TEST_F(Sdd1Test, IdenticalRequestsAreLoggedOnce)
{
    struct Req {
        uint32_t source;
        uint32_t byteCount;
        uint8_t window; // $4806's value (the quarter of $E0-$EF)
    };
    const Req first = {0xE12000, 0x400, 2};
    const struct {
        const char* name;
        Req second;
        uint32_t count;
    } cases[] = {
        {"same request", first, 1},
        {"other bank", {0xE22000, 0x400, 2}, 2},
        {"other address", {0xE12001, 0x400, 2}, 2},
        {"other size", {0xE12000, 0x401, 2}, 2},
        {"other window", {0xE12000, 0x400, 3}, 2},
        {"same window bits in another quarter", {0xD12000, 0x400, 2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the windows, so the registers a case writes are the only ones set.
        KorSdd1Reset();
        KorSdd1ClearPointers();
        for (const Req& r : {first, c.second}) {
            Write(static_cast<uint16_t>(0x4804 + ((r.source >> 20) & 3)), r.window);
            // Any one of bank, address, size or window differing makes a new entry; only a full
            // match is skipped.
            Request(r.source, r.byteCount);
        }
        EXPECT_EQ(Sdd1State.LogEntryCount, c.count);
    }
}

TEST_F(Sdd1Test, LoggedEntryFromAFileMatchesWhateverItsBytesFiveAndSix)
{
    WriteDat({0xC0, 0x10, 0x00, 0x02, 0x00, 0x77, 0x88, 0xF0});
    KorSdd1LoadLog();
    // The request's bytes 5 and 6 are 0, yet it matches the loaded entry holding $77 $88, so those
    // two bytes are left out of the match.
    Request(0xC01000, 0x200);
    EXPECT_EQ(Sdd1State.LogEntryCount, 1u);
    // Nothing new: saving leaves the file alone.
    KorSdd1SaveLog();
    // The log has no entry beyond what was loaded, so the save leaves the file as written, $77 $88
    // included.
    EXPECT_EQ(ReadWholeFile(DatPath()), Bytes({0xC0, 0x10, 0x00, 0x02, 0x00, 0x77, 0x88, 0xF0}));
}

TEST_F(Sdd1Test, FullLogIgnoresNewRequests)
{
    // A file of 8191 distinct entries: one more fits, the next is dropped.
    Bytes file;
    for (uint32_t i = 0; i < SDD1_LOG_CAPACITY - 1; i++) {
        // Sources 16 bytes apart within $C0-$C1 are all distinct, all in quarter 0, so each entry
        // ends in $F0.
        const uint32_t source = 0xC00000 + 16 * i;
        file.insert(file.end(), {static_cast<uint8_t>(source >> 16), static_cast<uint8_t>(source >> 8),
                                 static_cast<uint8_t>(source), 0x00, 0x10, 0, 0, 0xF0});
    }
    WriteDat(file);
    KorSdd1LoadLog();
    ASSERT_EQ(Sdd1State.LogEntryCount, SDD1_LOG_CAPACITY - 1);
    // Fills the last free slot.
    Request(0xF00000, 0x10);
    // Dropped: the log is full.
    Request(0xF00010, 0x10);
    Request(0xC00000, 0x10); // already there
    EXPECT_EQ(Sdd1State.LogEntryCount, SDD1_LOG_CAPACITY);
    // The last slot holds the first new request, in quarter 3, so window byte $F3.
    EXPECT_EQ(LogEntry(SDD1_LOG_CAPACITY - 1), Entry({0xF0, 0x00, 0x00, 0x00, 0x10, 0, 0, 0xF3}));
    KorSdd1SaveLog();
    // The saved file holds exactly the full log, whole entries only.
    EXPECT_EQ(ReadWholeFile(DatPath()).size(), SDD1_LOG_CAPACITY * SDD1_LOG_ENTRY_BYTES);
}

// ---- Decompressed blocks ----------------------------------------------------------------------

TEST_F(Sdd1Test, KnownBlocksReplaceTheRomBytes)
{
    Bytes data(64);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<uint8_t>(0x80 + i);
    // Keys: ($C1:8000 & $FFFFF) << 4 | window 0, and $D2:4000 with window 1.
    const Sdd1IndexEntry index[] = {
        {0x024000u << 4 | 1, 60}, {0x018000u << 4 | 0, 4}, {0x0C0000u << 4 | 0, 64} /* dropped */};
    // Returns 1 once the two usable entries are in place.
    ASSERT_EQ(KorSdd1InstallDecompressedData(index, 3, data.data(), static_cast<uint32_t>(data.size())), 1);
    EXPECT_EQ(Sdd1State.IndexEntryCount, 2u);

    const struct {
        uint8_t control;
        uint32_t source;
        Bytes vram; // bytes past the data or before its start read as 0
    } cases[] = {
        {FIXED | MODE_WORD, 0xC18000, {0x84, 0x85, 0x86, 0x87, 0x88, 0x89}},
        {FIXED | DECREMENT | MODE_WORD, 0xC18000, {0x84, 0x83, 0x82, 0x81, 0x80, 0x00}},
        {FIXED | MODE_WORD, 0xD24000, {0xBC, 0xBD, 0xBE, 0xBF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " control " << int(c.control));
        MemoryMap.RegisterShadow[0x4801] = 0x01;
        RunDma(c.control, c.source, 6);
        EXPECT_EQ(Vram(6), c.vram);
        // A request answered from a block disarms its channel too.
        EXPECT_EQ(MemoryMap.RegisterShadow[0x4801], 0);
    }
    // Requests answered from known blocks are never logged.
    EXPECT_EQ(Sdd1State.LogEntryCount, 0u);

    // The same source with another window is another block: unknown, so logged.
    Write(0x4804, 2);
    MemoryMap.RegisterShadow[0x4801] = 0x01;
    RunDma(FIXED | MODE_WORD, 0xC18000, 2);
    EXPECT_EQ(Vram(2), Bytes({RomPattern(2 * MB + 0x18000), RomPattern(2 * MB + 0x18001)}));
    EXPECT_EQ(Sdd1State.LogEntryCount, 1u);

    KorSdd1ClearPointers();
    EXPECT_EQ(MemoryMap.Sdd1Index, nullptr);
    EXPECT_EQ(MemoryMap.Sdd1Data, nullptr);
    // After clearing, the hook finds no index and returns null even for a source that had a block.
    EXPECT_EQ(Request(0xC18000, 4), nullptr);
}

TEST_F(Sdd1Test, AFullLengthBlockReadsWithinItsData)
{
    Bytes data(0x10000, 0x5C);
    // The block starts at the data's last byte, offset $FFFF.
    const Sdd1IndexEntry index[] = {{0x000000u << 4 | 0, 0xFFFF}};
    ASSERT_EQ(KorSdd1InstallDecompressedData(index, 1, data.data(), static_cast<uint32_t>(data.size())), 1);
    for (bool decrement : {false, true}) {
        const uint8_t* bytes = Request(0xC00000, 0x10000, decrement);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes[0], 0x5C);
        // Reading forward, byte 0 is data[$FFFF] and byte 1 is past the end, so 0; reading
        // backward, byte i is data[$FFFF - i], so all 65536 bytes, up to data[0], are $5C.
        EXPECT_EQ(bytes[1], decrement ? 0x5C : 0x00);
        EXPECT_EQ(bytes[0xFFFF], decrement ? 0x5C : 0x00);
    }
}

// ---- The ".dat" file --------------------------------------------------------------------------

TEST_F(Sdd1Test, SaveSortsByAddressAndReplacesTheFile)
{
    WriteDat(Bytes(100, 0xEE)); // longer than what is written: nothing of it may stay
    struct Req {
        uint32_t source;
        uint32_t byteCount;
    };
    const Req requests[] = {
        {0xF00000, 0x20}, {0xC0FFFF, 0x10}, {0xD00000, 0x30}, {0xC0FFFF, 0x40}, {0xC10000, 0x50}};
    // $C0:FFFF is requested twice with different sizes, giving two entries.
    for (const Req& r : requests)
        Request(r.source, r.byteCount);
    KorSdd1SaveLog();
    const Bytes expected = {
        0xC0, 0xFF, 0xFF, 0x00, 0x10, 0, 0, 0xF0, // same address: in the order they came
        0xC0, 0xFF, 0xFF, 0x00, 0x40, 0, 0, 0xF0, //
        0xC1, 0x00, 0x00, 0x00, 0x50, 0, 0, 0xF0, //
        0xD0, 0x00, 0x00, 0x00, 0x30, 0, 0, 0xF1, //
        0xF0, 0x00, 0x00, 0x00, 0x20, 0, 0, 0xF3,
    };
    EXPECT_EQ(ReadWholeFile(DatPath()), expected);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(Folder)) {
        (void)item;
        files++;
    }
    // Only game.dat is in the folder after the save.
    EXPECT_EQ(files, 1);

    // Unchanged since the save: nothing is written.
    std::filesystem::remove(DatPath());
    // The saved count equals the entry count, so this save writes nothing and the removed file
    // stays gone.
    KorSdd1SaveLog();
    EXPECT_FALSE(FileExists(DatPath()));

    // Reloaded, the log is the file.
    KorSdd1ClearPointers();
    WriteDat(expected);
    KorSdd1LoadLog();
    ASSERT_EQ(Sdd1State.LogEntryCount, 5u);
    // A load counts every loaded entry as saved, so an unchanged log is not written back.
    EXPECT_EQ(Sdd1State.LogSavedEntryCount, 5u);
    for (uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(LogEntry(i), Entry(expected.begin() + 8 * i, expected.begin() + 8 * i + 8)) << i;
}

TEST_F(Sdd1Test, FailedSaveIsTriedAgain)
{
    MemoryMap.RomFileName = Folder + "/missing/game.sfc";
    Request(0xC00000, 0x10);
    // The folder is missing, so the write fails.
    KorSdd1SaveLog();
    EXPECT_FALSE(FileExists(Folder + "/missing/game.dat"));
    std::filesystem::create_directory(Folder + "/missing");
    // The failed save left the saved count behind, so this one still writes the entry.
    KorSdd1SaveLog();
    EXPECT_EQ(ReadWholeFile(Folder + "/missing/game.dat"), Bytes({0xC0, 0, 0, 0, 0x10, 0, 0, 0xF0}));
}

TEST_F(Sdd1Test, NothingIsWrittenWithoutACartridgeName)
{
    MemoryMap.RomFileName.clear();
    Request(0xC00000, 0x10);
    KorSdd1SaveLog();
    // With no name there is no file path: the load leaves an empty log, dropping the request.
    KorSdd1LoadLog();
    EXPECT_EQ(Sdd1State.LogEntryCount, 0u);
    // Nothing is written under a bare ".dat" in the working folder.
    EXPECT_FALSE(FileExists(".dat"));
}

TEST_F(Sdd1Test, LoadTakesWholeEntriesUpToTheCapacity)
{
    // Fixed seed, so the garbage is the same on every run.
    std::mt19937 random(7);
    auto garbage = [&](size_t bytes) {
        Bytes b(bytes);
        for (auto& v : b)
            v = static_cast<uint8_t>(random());
        return b;
    };
    const struct {
        const char* name;
        bool exists;
        size_t bytes;
        uint32_t entries;
    } cases[] = {
        {"no file", false, 0, 0},
        {"empty", true, 0, 0},
        {"shorter than an entry", true, 7, 0},
        {"one entry and a piece", true, 13, 1},
        {"garbage", true, 1000, 125},
        {"exactly full", true, SDD1_LOG_CAPACITY * 8, SDD1_LOG_CAPACITY},
        {"longer than the log", true, SDD1_LOG_CAPACITY * 8 + 5, SDD1_LOG_CAPACITY},
        {"huge", true, 1 << 22, SDD1_LOG_CAPACITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A previous log never survives a load.
        Request(0xC00000, 0x10);
        // Removing first makes "no file" truly absent.
        std::filesystem::remove(DatPath());
        const Bytes file = garbage(c.bytes);
        if (c.exists) WriteDat(file);
        KorSdd1LoadLog();
        ASSERT_EQ(Sdd1State.LogEntryCount, c.entries);
        EXPECT_EQ(Sdd1State.LogSavedEntryCount, c.entries);
        if (c.entries > 0) {
            // Entries are loaded byte for byte, garbage included.
            EXPECT_EQ(0, std::memcmp(Sdd1State.LogEntries, file.data(), c.entries * 8));
        }
        // A request and a save afterwards write whole entries only.
        Request(0xFE1234, 0x99);
        KorSdd1SaveLog();
        const uint32_t count = Sdd1State.LogEntryCount;
        EXPECT_LE(count, SDD1_LOG_CAPACITY);
        // A changed count means the request was added and the file rewritten; its size must be
        // whole entries, with no leftover piece of the loaded file.
        if (count != c.entries) {
            EXPECT_EQ(ReadWholeFile(DatPath()).size(), count * 8);
        }
    }
}

TEST_F(Sdd1Test, ADirectoryInPlaceOfTheFileIsNoLog)
{
    std::filesystem::create_directory(DatPath());
    // A directory in place of the file loads as an empty log.
    KorSdd1LoadLog();
    EXPECT_EQ(Sdd1State.LogEntryCount, 0u);
    Request(0xC00000, 0x10);
    KorSdd1SaveLog(); // fails quietly
    // The failed save does not replace the directory.
    EXPECT_TRUE(std::filesystem::is_directory(DatPath()));
}

TEST_F(Sdd1Test, BatteryRamFilesCarryTheLog)
{
    const Bytes logged = {0xC4, 0x00, 0x00, 0x10, 0x00, 0, 0, 0xF0};
    // size code 0 (no battery RAM) and 3 (8 KB): the log is read either way, and a save keeps it.
    for (uint8_t sizeCode : {0, 3}) {
        SCOPED_TRACE(int(sizeCode));
        WriteDat(logged);
        MemoryMap.BatteryRamSizeCode = sizeCode;
        // Loading battery RAM also loads the log, even with size code 0 and no battery RAM.
        LoadBatteryRam(MemoryMap, (Folder + "/game.srm").c_str());
        ASSERT_EQ(Sdd1State.LogEntryCount, 1u);
        Request(0xC30000, 0x1000);
        // Saving battery RAM also writes the log.
        SaveBatteryRam(MemoryMap, (Folder + "/game.srm").c_str());
        // The new $C3 entry sorts ahead of the loaded $C4 one.
        Bytes expected = {0xC3, 0x00, 0x00, 0x10, 0x00, 0, 0, 0xF0};
        expected.insert(expected.end(), logged.begin(), logged.end());
        EXPECT_EQ(ReadWholeFile(DatPath()), expected);
    }
}

TEST_F(Sdd1Test, ReleasingTheCartridgeEmptiesTheLog)
{
    Request(0xC00000, 0x10);
    // Clears the log along with the block pointers.
    KorSdd1ClearPointers();
    EXPECT_EQ(Sdd1State.LogEntryCount, 0u);
    // With an empty log there is nothing to write, so no file appears.
    KorSdd1SaveLog();
    EXPECT_FALSE(FileExists(DatPath()));
}

} // namespace
