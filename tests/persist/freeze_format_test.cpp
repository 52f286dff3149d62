// The freeze file byte by byte: gzip container, header line, name block, block order and declared
// lengths, big-endian fields at their packed offsets, filler zeros.
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/io/dma.h"
#include "core/persist/freeze_fields.h"
#include "core/persist/freeze_sa1.h"
#include "core/picture/ppu_state.h"
#include "core/sound/dsp.h"
#include "tests/persist/freeze_fixture.h"

namespace {

using FreezeFormat = FreezeTest;

// The CPU block's last fields: the fast-ROM cost, the field flag and the line's start on the
// power-on clock.
void SetCpuTail(int32_t fastRomCost, uint32_t oddField, uint32_t lineStart)
{
    // Used by the CPU case at offset 29, which expects these three fields to be packed one after
    // another: 00 00 00 06, then 01, then 01 02 03 04.
    CPU.FastRomCost = fastRomCost;
    CPU.OddField = oddField;
    CPU.LineStartMasterCycle = lineStart;
}

TEST_F(FreezeFormat, FileIsOneGzipStreamStartingWithHeaderAndName)
{
    REQUIRE_ROM("pad_colour");
    ASSERT_TRUE(Load("pad_colour", 0));
    Run(2);
    const std::string path = PathOf("game.003");
    // A save returns 1 on success. file[0..1] are checked against the gzip magic bytes 1F 8B on
    // disk, while ReadStream gives the decompressed contents.
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    const Bytes file = ReadWholeFile(path);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 0x1F);
    EXPECT_EQ(file[1], 0x8B);

    const Bytes raw = ReadStream(path);
    const std::string name = MemoryMap.RomFileName;
    char namHeader[16];
    // The NAM length counts the name plus its terminating NUL: a 10-character name gives
    // "NAM:000011:".
    std::snprintf(namHeader, sizeof namHeader, "NAM:%06zu:", name.size() + 1);
    // Appending '\0' as a char adds a real NUL to the std::string, which a NUL inside a C string
    // literal would not do. The expected prefix then goes straight into the CPU block header with
    // its declared 72 bytes.
    const std::string expected = std::string("#!korvin:0001\n") + namHeader + name + '\0' + "CPU:000072:";
    ASSERT_GE(raw.size(), expected.size());
    EXPECT_EQ(std::string(raw.begin(), raw.begin() + expected.size()), expected);
    // Nothing is left beside the target.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()), 1);
}

// Name labels the instantiated test. Sound and Sa1 pick the setup, and Blocks lists each expected
// tag and length after NAM, in file order.
struct BlockListCase {
    const char* Name;
    int Sound;
    int Sa1;
    std::vector<std::pair<const char*, size_t>> Blocks;
};

class FreezeBlockList : public FreezeTest, public ::testing::WithParamInterface<BlockListCase> {};

TEST_P(FreezeBlockList, BlocksInOrderWithDeclaredLengths)
{
    const BlockListCase& c = GetParam();
    REQUIRE_ROM("dsp_tone");
    ASSERT_TRUE(Load("dsp_tone", c.Sound));
    Run(3);
    // The SA1 setting is changed after the cartridge has loaded and run, just before the save, so
    // which blocks go into the file follows the setting at save time.
    EmuSettings.Sa1 = c.Sa1;
    const std::string path = PathOf("game.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    const Bytes raw = ReadStream(path);
    const FreezeImage image = ParseFreeze(raw);
    // One extra block for NAM, which leads every file but is not listed in the cases.
    ASSERT_EQ(image.Blocks.size(), c.Blocks.size() + 1);
    EXPECT_EQ(image.Blocks[0].Tag, "NAM");
    // Expected stream size: 14 header bytes plus, for each block, an 11-byte header and its data.
    // Equality at the end shows the last block ends the stream.
    size_t total = 14 + 11 + image.Blocks[0].Data.size();
    for (size_t i = 0; i < c.Blocks.size(); i++) {
        EXPECT_EQ(image.Blocks[i + 1].Tag, c.Blocks[i].first);
        EXPECT_EQ(image.Blocks[i + 1].Data.size(), c.Blocks[i].second) << c.Blocks[i].first;
        total += 11 + image.Blocks[i + 1].Data.size();
    }
    EXPECT_EQ(raw.size(), total); // nothing after the last block
}

// Declared block lengths as written in each header, larger than the packed fields in most of the
// blocks. The difference is carried in the file as zeros.
const std::vector<std::pair<const char*, size_t>> MACHINE_BLOCKS = {
    {"CPU", 72},    {"REG", 24},     {"PPU", 2871},   {"DMA", 286},
    {"VRA", 65536}, {"RAM", 131072}, {"SRA", 131072}, {"FIL", 32768}};
const std::vector<std::pair<const char*, size_t>> SOUND_BLOCKS = {
    {"APU", 251}, {"ARE", 17}, {"ARA", 65536}, {"SOU", 1564}};
const std::vector<std::pair<const char*, size_t>> SA1_BLOCKS = {{"SA1", 32905}, {"SAR", 24}};
// The bus-cycle SPC700's clocks and TEST register come last, so older readers stop before them.
const std::vector<std::pair<const char*, size_t>> SMP_BLOCKS = {{"SMP", 18}};

// Concatenates the lists in the order given, which is the order the blocks must appear in.
std::vector<std::pair<const char*, size_t>>
Join(std::initializer_list<std::vector<std::pair<const char*, size_t>>> parts)
{
    std::vector<std::pair<const char*, size_t>> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Four setups cover each combination of sound and SA1. The sound blocks come before the SA1
// blocks, and SMP is last even when SA1 is present.
INSTANTIATE_TEST_SUITE_P(
    Groups, FreezeBlockList,
    ::testing::Values(BlockListCase{"SoundOff", 0, 0, MACHINE_BLOCKS},
                      BlockListCase{"SoundOn", 1, 0, Join({MACHINE_BLOCKS, SOUND_BLOCKS, SMP_BLOCKS})},
                      BlockListCase{"Sa1SoundOff", 0, 1, Join({MACHINE_BLOCKS, SA1_BLOCKS})},
                      BlockListCase{"Sa1SoundOn", 1, 1,
                                    Join({MACHINE_BLOCKS, SOUND_BLOCKS, SA1_BLOCKS, SMP_BLOCKS})}),
    [](const auto& info) { return std::string(info.param.Name); });

// A field set before saving, then found at its packed offset, big-endian, in its block.
struct FieldCase {
    // Set runs after the machine has loaded and run, just before the save. Offset is into the
    // block's data, not the stream.
    const char* Name;
    const char* Tag;
    size_t Offset;
    Bytes Expected;
    void (*Set)();
};

class FreezeFieldOffsets : public FreezeTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FreezeFieldOffsets, FieldIsAtItsPackedOffset)
{
    const FieldCase& c = GetParam();
    REQUIRE_ROM("dsp_tone");
    ASSERT_TRUE(Load("dsp_tone", 1));
    Run(2);
    // Sound on and SA1 on, so every block a case names is present in the file.
    EmuSettings.Sa1 = 1;
    c.Set();
    const std::string path = PathOf("game.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    FreezeImage image = ParseFreeze(ReadStream(path));
    const FreezeBlock* block = image.Find(c.Tag);
    ASSERT_NE(block, nullptr);
    // Ensures the expected slice lies inside the block, so the comparison below cannot read past
    // its data.
    ASSERT_LE(c.Offset + c.Expected.size(), block->Data.size());
    EXPECT_EQ(Bytes(block->Data.begin() + c.Offset, block->Data.begin() + c.Offset + c.Expected.size()),
              c.Expected);
}

// The offsets follow the packed layout. CPU fields end at 29 + 9 = 38 packed bytes, so 34 zeros
// fill it to 72. DSP voices are 117 bytes each after a 48-byte start, so voice 7's EnvMode at 48 +
// 819 + 113 ends at 984, the packed DSP size, and zeros fill the block to 1564.
INSTANTIATE_TEST_SUITE_P(Fields, FreezeFieldOffsets,
                         ::
                             testing::
                                 Values(FieldCase{"CpuPendingFlags",
                                                  "CPU",
                                                  0,
                                                  {0x00, 0x00, 0x08, 0x80},
                                                  [] { CPU.PendingFlags = 0x880; }},
                                        FieldCase{"CpuIrqSourcesLowByte",
                                                  "CPU",
                                                  6,
                                                  {0x22},
                                                  [] { CPU.IrqSources = 0x122; }},
                                        FieldCase{"CpuCycleCountNegative",
                                                  "CPU",
                                                  9,
                                                  {0xFF, 0xFF, 0xFF, 0xFE},
                                                  [] { CPU.CycleCount = -2; }},
                                        FieldCase{"CpuScanLine",
                                                  "CPU",
                                                  17,
                                                  {0x00, 0x00, 0x01, 0x02},
                                                  [] { CPU.ScanLine = 0x102; }},
                                        FieldCase{"CpuFastRomCostFieldLineAndFiller", "CPU", 29,
                                                  Bytes{0, 0, 0, 6, 1, 1, 2, 3, 4} + Bytes(34, 0),
                                                  [] { SetCpuTail(6, 1, 0x01020304); }},
                                        FieldCase{"RegBanksAndStatus",
                                                  "REG",
                                                  0,
                                                  {0x12, 0x34, 0x01, 0x30},
                                                  [] {
                                                      // PB and DB take one byte each at 0 and 1, and P
                                                      // takes two bytes at 2..3: 0x130 becomes 01 30.
                                                      CpuRegs.PB = 0x12;
                                                      CpuRegs.DB = 0x34;
                                                      CpuRegs.P = 0x130;
                                                  }},
                                        FieldCase{"RegAccumulatorAndPc",
                                                  "REG",
                                                  4,
                                                  {0xAB, 0xCD},
                                                  [] { CpuRegs.A = 0xABCD; }},
                                        FieldCase{"RegPcLast",
                                                  "REG",
                                                  14,
                                                  {0x80, 0x42},
                                                  [] { CpuRegs.PC = 0x8042; }},
                                        FieldCase{"PpuVramAddr",
                                                  "PPU",
                                                  5,
                                                  {0x43, 0x21},
                                                  [] { PPU.VramAddr = 0x4321; }},
                                        FieldCase{"PpuLayer2Scroll",
                                                  "PPU",
                                                  13 + 11 + 2,
                                                  {0x01, 0x23, 0x04, 0x56},
                                                  [] {
                                                      // Layer index 1 is the second layer. ScrollY is
                                                      // packed before ScrollX, so the file holds 01 23
                                                      // then 04 56.
                                                      PPU.Layers[1].ScrollY = 0x123;
                                                      PPU.Layers[1].ScrollX = 0x456;
                                                  }},
                                        FieldCase{"PpuCgramLastEntry",
                                                  "PPU",
                                                  58 + 510,
                                                  {0x7F, 0xFE},
                                                  [] { PPU.Cgram[255] = 0x7FFE; }},
                                        FieldCase{"PpuSprite127",
                                                  "PPU",
                                                  571 + 127 * 11,
                                                  {0xFF, 0xF0, 0x00, 0xC8, 0x01, 0x23, 1, 0, 3, 5, 1},
                                                  [] {
                                                      SpriteEntry& s = PPU.Sprites[127];
                                                      // Each sprite packs to 11 bytes from offset 571: -16
                                                      // in two bytes is FF F0, 200 is 00 C8, 0x123 is 01
                                                      // 23, then five one-byte fields 1, 0, 3, 5, 1.
                                                      s = {-16, 200, 0x123, 1, 0, 3, 5, 1};
                                                  }},
                                        FieldCase{"PpuOamRotation",
                                                  "PPU",
                                                  1979,
                                                  {1, 0x01, 0x0F},
                                                  [] {
                                                      // OamRotation is one byte and OamAddr is two: 01,
                                                      // then 01 0F.
                                                      PPU.OamRotation = 1;
                                                      PPU.OamAddr = 0x10F;
                                                  }},
                                        FieldCase{"PpuPadPositions",
                                                  "PPU",
                                                  2008,
                                                  {3, 4, 5, 0x81},
                                                  [] {
                                                      // The three pad positions take single bytes at
                                                      // 2008..2010, and CgramAddr's byte 0x81 follows at
                                                      // 2011.
                                                      PPU.Pad1Bit = 3, PPU.Pad2Bit = 4, PPU.Pad3Bit = 5;
                                                      PPU.CgramAddr = 0x81;
                                                  }},
                                        FieldCase{"PpuWramPortAddr",
                                                  "PPU",
                                                  2011 + 8,
                                                  {0x00, 0x01, 0x23, 0x45},
                                                  [] { PPU.WramPortAddr = 0x12345; }},
                                        FieldCase{"PpuTimers",
                                                  "PPU",
                                                  2030,
                                                  {1, 1, 0x02, 0x10},
                                                  [] {
                                                      // Both timer flags take one byte each, then
                                                      // HTimerCycle takes two: 02 10.
                                                      PPU.VTimerOn = PPU.HTimerOn = 1;
                                                      PPU.HTimerCycle = 0x210;
                                                  }},
                                        FieldCase{"PpuWindowAreaColour",
                                                  "PPU",
                                                  2042 + 25,
                                                  {2, 1, 0, 0, 1},
                                                  [] {
                                                      // The colour-window entry at 2042 + 25 packs five
                                                      // one-byte values: logic 2, window 1 enabled, window
                                                      // 2 disabled, outside flags 0 and 1.
                                                      PPU.WinLogic[AREA_COLOUR] = 2;
                                                      PPU.Win1Enable[AREA_COLOUR] = 1;
                                                      PPU.Win2Enable[AREA_COLOUR] = 0;
                                                      PPU.Win1Outside[AREA_COLOUR] = 0;
                                                      PPU.Win2Outside[AREA_COLOUR] = 1;
                                                  }},
                                        FieldCase{"PpuMulPendingTwiceAndMouse",
                                                  "PPU",
                                                  2073,
                                                  {1},
                                                  [] { PPU.MulPending = 1; }},
                                        FieldCase{"PpuOamLastByteThenTail",
                                                  "PPU", 2621, Bytes{0x5A, 1, 2, 1} + Bytes(2871 - 2625, 0),
                                                  [] {
                                                      // The last OAM byte lands at 2621, followed by
                                                      // MulPending and the two mouse sensitivities. Every
                                                      // byte from 2625 to the declared 2871 is expected to
                                                      // be zero.
                                                      PPU.Oam[543] = 0x5A;
                                                      PPU.MulPending = 1;
                                                      PPU.MouseSensitivity[0] = 2;
                                                      PPU.MouseSensitivity[1] = 1;
                                                  }},
                                        FieldCase{
                                            "DmaChannel7",
                                            "DMA",
                                            7 * 19,
                                            {1, 0, 1, 3, 0x7E, 0x12, 0x34, 0x56, 0x78, 0x18, 0x00, 0x10, 1},
                                            [] {
                                                // Channels are 19 bytes apart. Channel 7 packs five
                                                // one-byte fields, then AAddress 12 34, TableAddress
                                                // 56 78, BAddress 18, ByteCount 00 10, and Indirect
                                                // 1, which is 13 bytes in all.
                                                DmaChannel& ch = DmaChannels[7];
                                                ch.ToCpu = 1, ch.FixedAddress = 0, ch.Decrement = 1,
                                                ch.Mode = 3, ch.ABank = 0x7E;
                                                ch.AAddress = 0x1234, ch.TableAddress = 0x5678,
                                                ch.BAddress = 0x18, ch.ByteCount = 0x10;
                                                ch.Indirect = 1;
                                            }},
                                        FieldCase{"ApuTimers",
                                                  "APU",
                                                  203,
                                                  {0x00, 0x05, 0, 0, 0, 0, 0x01, 0x00},
                                                  [] {
                                                      // The three timer counts take two bytes each at
                                                      // 203..208, so TimerPeriod[0] = 0x100 lands as 01 00
                                                      // at 209.
                                                      APU.TimerCount[0] = 5;
                                                      APU.TimerCount[1] = APU.TimerCount[2] = 0;
                                                      APU.TimerPeriod[0] = 0x100;
                                                  }},
                                        FieldCase{"SpcRegistersYaFirstY",
                                                  "ARE",
                                                  0,
                                                  {0x02, 0x11, 0x22, 0x33, 0xEF, 0xFF, 0xC0},
                                                  [] {
                                                      // ARE packs PSW first, then Y before A and X, then
                                                      // SP, and PC as two bytes: 7 bytes, the packed size
                                                      // the table test expects.
                                                      SpcRegisters.RegPsw = 2;
                                                      SpcRegisters.RegY = 0x11, SpcRegisters.RegA = 0x22,
                                                      SpcRegisters.RegX = 0x33;
                                                      SpcRegisters.RegSp = 0xEF, SpcRegisters.RegPc = 0xFFC0;
                                                  }},
                                        FieldCase{"DspVoice7Pitch",
                                                  "SOU",
                                                  48 + 7 * 117 + 12,
                                                  {0x00, 0x01, 0x23, 0x45},
                                                  [] { DspState.Voices[7].PitchHz = 0x12345; }},
                                        FieldCase{"DspVoice7EnvModeAndFiller", "SOU", 48 + 7 * 117 + 113,
                                                  Bytes{0, 0, 0, 9} + Bytes(1564 - 984, 0),
                                                  [] { DspState.Voices[7].EnvMode = 9; }},
                                        FieldCase{"Sa1ResultHighWordFirst",
                                                  "SA1",
                                                  15,
                                                  {0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x90, 1},
                                                  [] {
                                                      // The 64-bit result is written high word first, all
                                                      // eight bytes big-endian: 00 00 00 12 34 56 78 90,
                                                      // followed by MathOverflow's one byte.
                                                      SA1.Sa1MathResult = 0x0000001234567890ull;
                                                      SA1.MathOverflow = 1;
                                                  }},
                                        FieldCase{"Sa1RegsAsReg",
                                                  "SAR",
                                                  10,
                                                  {0x01, 0xFF},
                                                  [] { SA1.Registers.X = 0x1FF; }}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Packed is the sum of the table's field bytes; Declared is the block length written in the file.
// SA1, for example, packs 163 bytes into a 32905-byte block.
TEST(FreezeFieldTables, PackedSizesMatchTheFormat)
{
    const struct {
        const FieldTable& Table;
        uint32_t Packed, Declared;
    } cases[] = {{CpuFieldTable(), 38, 72},    {RegFieldTable(), 16, 24},     {PpuFieldTable(), 2629, 2871},
                 {DmaFieldTable(), 152, 286},  {ApuFieldTable(), 221, 251},   {SpcRegFieldTable(), 7, 17},
                 {DspFieldTable(), 984, 1564}, {Sa1FieldTable(), 163, 32905}, {Sa1RegFieldTable(), 16, 24}};
    for (const auto& c : cases) {
        // The table's tag names which table failed.
        EXPECT_EQ(KorPackedBytes(c.Table), c.Packed) << c.Table.Tag;
        EXPECT_EQ(c.Table.DeclaredBytes, c.Declared) << c.Table.Tag;
    }
}

TEST(FreezeFieldTables, UnpackReversesPackForEveryWidth)
{
    // Wider file values keep their low bytes, narrower ones are zero-extended.
    struct Record {
        uint32_t Flag;
        int16_t Signed;
        uint64_t Long;
        int32_t Words[2];
    } in{0x101, -3, 0x0123456789ABCDEFull, {0x1FFFF, 7}}, out{};
    FieldTable table{"TST",
                     {{offsetof(Record, Flag), 1, FIELD_SCALAR, 4},
                      {offsetof(Record, Signed), 4, FIELD_SCALAR, 2},
                      {offsetof(Record, Long), 8, FIELD_SCALAR, 8},
                      {offsetof(Record, Words), 2, FIELD_WORDS, 4}},
                     20};
    // The buffer is the table's declared 20 bytes, but only the 17 packed bytes are compared.
    uint8_t buffer[20] = {};
    KorPackFields(&in, table, buffer);
    // Flag 0x101 packs to one byte, 01. Signed -3, which is 0xFFFD in 16 bits, widens to 00 00 FF
    // FD. Long keeps all 8 bytes. The words 0x1FFFF and 7 pack to two bytes each: FF FF and 00 07.
    const uint8_t expected[] = {0x01, 0x00, 0x00, 0xFF, 0xFD, 0x01, 0x23, 0x45, 0x67,
                                0x89, 0xAB, 0xCD, 0xEF, 0xFF, 0xFF, 0x00, 0x07};
    EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof expected));
    KorUnpackFields(&out, table, buffer);
    // Flag comes back as 1 because the packed byte lost the 0x100.
    EXPECT_EQ(out.Flag, 1u);
    // The 4 file bytes 00 00 FF FD go back into 16 bits as FFFD, which is -3 again.
    EXPECT_EQ(out.Signed, -3);
    EXPECT_EQ(out.Long, in.Long);
    // The two bytes FF FF are zero-extended into the int32_t, giving 65535 rather than -1 or the
    // original 0x1FFFF.
    EXPECT_EQ(out.Words[0], 0xFFFF);
    EXPECT_EQ(out.Words[1], 7);
}

} // namespace
