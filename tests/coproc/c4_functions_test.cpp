// The Cx4 functions at their documented entry points (fullsnes, "Capcom CX4 - Functions": base
// $028000, page:word), started through the window as the 65c816 starts them: inputs written to
// R0-R15 and the RAM, the base, page and word written, the busy bit polled, the results read back.
// The page $0E self tests run high-level, so the cartridge ROM stays empty here (a processor run of
// zeros would never stop); every other entry point runs the cartridge's program on the processor.
#include <vector>

#include "core/coproc/c4_functions.h"
#include "core/persist/freeze.h"
#include "tests/coproc/c4_fixture.h"
#include "tests/persist/freeze_fixture.h"

namespace {

class C4Functions : public C4Fixture {
  protected:
    // Starts at page:word with the games' base and waits for the busy bit to clear, as a game polls.
    static void Call(uint32_t page, uint8_t word)
    {
        Start(page, word);
        EXPECT_EQ(Read(0x7F5E), 0x40) << "busy at once";
        for (int polls = 0; polls < 100 && Read(0x7F5E) != 0; polls++)
            CPU.CycleCount += 1000;
        ASSERT_EQ(Read(0x7F5E), 0x00) << "still busy";
    }
};

// test_set_r0_to_0Nh at word 4 x N of page $0E: R0 = N, whatever it held.
TEST_F(C4Functions, SetR0FunctionsSetTheirNumber)
{
    for (uint8_t n = 0; n < 16; n++) {
        SetR(0, 0xFFFFFF);
        SetR(1, 0x123456);
        Call(0x0E, 4 * n);
        EXPECT_EQ(R(0), n);
        EXPECT_EQ(R(1), 0x123456u);
    }
}

// test_2K_ram_chksum at $0E:40: R0 = the sum of RAM bytes $000-$7FF, 24 bits.
TEST_F(C4Functions, RamChecksumSumsTheFirstTwoKilobytes)
{
    struct Case {
        const char* Name;
        uint8_t (*Byte)(uint32_t index); // RAM byte i, $000-$BFF
        uint32_t Sum;
    };
    const Case cases[] = {
        // 8 runs of 0 + 1 + ... + 255 = 8 x 32640 = 261120 = $03FC00.
        {"i & FF", [](uint32_t i) { return uint8_t(i); }, 0x03FC00},
        // 2048 x 255 = 522240 = $07F800; the bytes past $7FF do not count.
        {"all FF", [](uint32_t) { return uint8_t(0xFF); }, 0x07F800},
        {"only the last K set", [](uint32_t i) { return uint8_t(i >= 0x800 ? 0xFF : 0); }, 0x000000},
        {"one byte at 7FF", [](uint32_t i) { return uint8_t(i == 0x7FF ? 0x80 : 0); }, 0x000080},
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 0xC00; i++)
            Write(0x6000 + i, c.Byte(i));
        SetR(0, 0xABCDEF);
        Call(0x0E, 0x40);
        EXPECT_EQ(R(0), c.Sum) << c.Name;
    }
}

// test_square at $0E:54: R1:R2 = R0 x R0, the signed 48-bit product, R1 the upper 24 bits.
TEST_F(C4Functions, SquareGivesTheFortyEightBitProduct)
{
    struct Case {
        uint32_t R0, High, Low;
    };
    const Case cases[] = {
        {0x000003, 0x000000, 0x000009}, // 9
        {0x001000, 0x000001, 0x000000}, // $1000^2 = 2^24
        {0x000FFF, 0x000000, 0xFFE001}, // 4095^2 = 16769025 = $FFE001
        {0xFFFFFF, 0x000000, 0x000001}, // (-1)^2 = 1
        {0xFFFFFE, 0x000000, 0x000004}, // (-2)^2 = 4
        {0x800000, 0x400000, 0x000000}, // (-2^23)^2 = 2^46: upper half 2^22
        {0x7FFFFF, 0x3FFFFF, 0x000001}, // (2^23 - 1)^2 = 2^46 - 2^24 + 1
    };
    for (const Case& c : cases) {
        SetR(0, c.R0);
        Call(0x0E, 0x54);
        EXPECT_EQ(R(0), c.R0);
        EXPECT_EQ(R(1), c.High) << std::hex << c.R0;
        EXPECT_EQ(R(2), c.Low) << std::hex << c.R0;
    }
}

// test_immediate_register at $0E:5C: the sixteen constant operands $50-$5F into RAM $000-$02F,
// three bytes each, low byte first (the design's test table, the same bytes); $030 on untouched.
TEST_F(C4Functions, ImmediateRegisterCopiesTheConstants)
{
    for (uint32_t i = 0; i < 0x40; i++)
        Write(0x6000 + i, 0x5A);
    Call(0x0E, 0x5C);
    const uint8_t table[48] = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,
                               0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F,
                               0x00, 0x80, 0x00, 0xFF, 0x7F, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF,
                               0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFE, 0x00, 0x01, 0x00, 0xFF, 0xFE, 0x00};
    for (uint32_t i = 0; i < 48; i++)
        EXPECT_EQ(Read(0x6000 + i), table[i]) << i;
    for (uint32_t i = 48; i < 0x40; i++)
        EXPECT_EQ(Read(0x6000 + i), 0x5A) << i;
}

// test_3K_rom_chksum at $0E:89: the CPU reads $36 $43 $05 from $7F80-$7F82 (the design's command
// window), R0 = $054336, the 24-bit sum of the data ROM's 3072 bytes.
TEST_F(C4Functions, DataRomChecksumIsTheChipsFigure)
{
    SetR(0, 0);
    Call(0x0E, 0x89);
    EXPECT_EQ(Read(0x7F80), 0x36);
    EXPECT_EQ(Read(0x7F81), 0x43);
    EXPECT_EQ(Read(0x7F82), 0x05);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 1024; i++) {
        const uint32_t entry = KorC4DataRom(i);
        sum += (entry & 0xFF) + (entry >> 8 & 0xFF) + (entry >> 16);
    }
    EXPECT_EQ(sum, 0x054336u);
}

// Entries of the data ROM worked from its documented formulas (fullsnes, "CX4ROM"), rounded down:
// Div(7) = $800000 / 7 = 1198372.57; Sqrt(2) = $100000 x 1.41421356 = 1482910.40;
// Sin($20) = $1000000 x sin(22.5) = 16777216 x 0.38268343 = 6420362.60;
// Asin($20) = $800000 / 90 x asin(0.25) = 93206.76 x 14.4775122 = 1349401.94;
// Tan($20) = $10000 x tan(22.5) = 65536 x 0.41421356 = 27145.90;
// Cos($60) = $1000000 x cos(67.5) = sin(22.5), as Sin($20);
// Tan($40) = $10000 x tan(45) = $10000 exactly (stored one short, as $00FFFF, the byte sum would be
// 509 higher: $FF + $FF + $00 against $00 + $00 + $01).
TEST_F(C4Functions, DataRomEntriesFollowTheFormulas)
{
    struct Entry {
        uint32_t Index, Value;
    };
    const Entry entries[] = {
        {0x007, 0x124924}, {0x102, 0x16A09E}, {0x220, 0x61F78A}, {0x2A0, 0x149719},
        {0x320, 0x006A09}, {0x3E0, 0x61F78A}, {0x340, 0x010000},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(KorC4DataRom(e.Index), e.Value) << std::hex << e.Index;
}

// The game functions' entry points (inputs and results not documented) run the cartridge's own
// program on the processor: here "mov A, $77; mov R0, A; stop" placed at each one.
TEST_F(C4Functions, GameFunctionEntryPointsRunTheProcessor)
{
    struct Entry {
        const char* Name;
        uint32_t Page;
        uint8_t Word;
    };
    const Entry entries[] = {
        {"build_oam", 0x00, 0x00},     {"scale_tiles", 0x01, 0x00},       {"hires_sqrt", 0x02, 0x00},
        {"sqrt", 0x02, 0x03},          {"propulsion", 0x02, 0x05},        {"get_sin", 0x02, 0x07},
        {"get_cos", 0x02, 0x0A},       {"set_vector_length", 0x02, 0x0D}, {"triangle1", 0x02, 0x10},
        {"triangle2", 0x02, 0x13},     {"pythagorean", 0x02, 0x15},       {"arc_tan", 0x02, 0x1F},
        {"trapezoid", 0x02, 0x22},     {"multiply", 0x02, 0x25},          {"transform_coords", 0x02, 0x2D},
        {"scale_rotate1", 0x03, 0x00}, {"transform_lines", 0x05, 0x00},   {"scale_rotate2", 0x07, 0x00},
        {"wireframe", 0x08, 0x00},     {"wireframe_clear", 0x08, 0x01},   {"disintegrate", 0x0B, 0x00},
        {"wave", 0x0C, 0x00},
    };
    for (const Entry& e : entries) {
        Place(e.Page, e.Word, {0x6477, 0xE060, 0xFC00});
        SetR(0, 0);
        Run(e.Page, e.Word);
        EXPECT_EQ(R(0), 0x77u) << e.Name;
        Place(e.Page, e.Word, {0x0000, 0x0000, 0x0000});
    }
}

// A self-test entry point reached with another program base, or with the high-level routines
// switched off, is an ordinary start: the processor runs what the ROM holds there.
TEST_F(C4Functions, OtherBaseOrSwitchedOffRunsTheProcessor)
{
    // mov A, $12; mov R0, A; stop at $0E:40 of base $028000 (ROM $10000 + ($E00 + $40) x 2).
    Place(0x0E, 0x40, {0x6412, 0xE060, 0xFC00});
    KorC4SetHighLevel(false);
    Run(0x0E, 0x40);
    EXPECT_EQ(R(0), 0x12u);
    KorC4SetHighLevel(true);

    // Base $038000 is ROM offset $18000: the program at page $0E, word $40 of that base.
    const uint32_t at = 0x18000 + (0x0E * 256 + 0x40) * 2;
    const uint16_t program[] = {0x6434, 0xE060, 0xFC00};
    for (uint32_t i = 0; i < 3; i++) {
        MemoryMap.RomImage[at + 2 * i] = program[i] & 0xFF;
        MemoryMap.RomImage[at + 2 * i + 1] = program[i] >> 8;
    }
    Write(0x7F49, 0x00);
    Write(0x7F4A, 0x80);
    Write(0x7F4B, 0x03);
    Write(0x7F4D, 0x0E);
    Write(0x7F4E, 0x00);
    Write(0x7F4F, 0x40);
    KorC4Execute(1000);
    EXPECT_FALSE(C4.Running);
    EXPECT_EQ(R(0), 0x34u);
}

// Words of page $0E that are no entry point run the processor too: word $41 is inside the RAM
// checksum.
TEST_F(C4Functions, WordInsideAFunctionRunsTheProcessor)
{
    Place(0x0E, 0x41, {0x6456, 0xE060, 0xFC00});
    Run(0x0E, 0x41);
    EXPECT_EQ(R(0), 0x56u);
}

class C4FunctionFreeze : public C4Functions {
  protected:
    static Bytes Save()
    {
        Bytes image(KorSavePositionToMemory(nullptr, 0));
        EXPECT_EQ(KorSavePositionToMemory(image.data(), image.size()), image.size());
        return image;
    }
};

// A position saved during a high-level run's busy time keeps it: after the load the busy bit is
// still set and stays so for as many cycles as in the machine it was taken from.
TEST_F(C4FunctionFreeze, PositionTakenDuringTheBusyTimeRoundTrips)
{
    for (uint32_t i = 0; i < 0x800; i++)
        Write(0x6000 + i, i & 0xFF);
    Start(0x0E, 0x40);
    ASSERT_EQ(StatusAfter(5000), 0x40);
    const int32_t left = C4.HighLevelCyclesLeft;
    ASSERT_GT(left, 0);
    const Bytes image = Save();

    int32_t cleared = 0;
    while (StatusAfter(1) != 0)
        cleared++;
    EXPECT_EQ(R(0), 0x03FC00u);

    ASSERT_EQ(KorLoadPositionFromMemory(image.data(), image.size()), 1);
    EXPECT_EQ(C4.HighLevelCyclesLeft, left);
    EXPECT_TRUE(C4.Running);
    int32_t clearedAgain = 0;
    while (StatusAfter(1) != 0)
        clearedAgain++;
    EXPECT_EQ(clearedAgain, cleared);
    EXPECT_EQ(R(0), 0x03FC00u);
}

// A CX4 block as older writers made it (110 bytes, ending at the synced cycle) loads a running
// processor program whatever busy time the machine held before the load.
TEST_F(C4FunctionFreeze, OlderBlockWithoutTheBusyTimeLoads)
{
    // mov A, $21; mov R0, A; stop at $01:00 (scale_tiles: the processor runs it).
    Place(0x01, 0x00, {0x6421, 0xE060, 0xFC00});
    Start(0x01, 0x00);
    FreezeImage image = ParseFreeze(Save());
    FreezeBlock* block = image.Find("CX4");
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Data.size(), 114u);
    block->Data.resize(110);
    const Bytes older = image.Build();

    Start(0x0E, 0x40); // a high-level run under way when the position is loaded
    ASSERT_GT(C4.HighLevelCyclesLeft, 0);
    ASSERT_EQ(KorLoadPositionFromMemory(older.data(), older.size()), 1);
    EXPECT_EQ(C4.HighLevelCyclesLeft, 0);
    EXPECT_TRUE(C4.Running);
    EXPECT_EQ(C4.Page, 1u);
    EXPECT_EQ(StatusAfter(100), 0x00);
    EXPECT_EQ(R(0), 0x21u);
}

} // namespace
