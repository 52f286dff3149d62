// The S-DD1 decompressor on short streams decoded by hand from the published algorithm, and the
// chip answering DMA: armed channels, a stream across a bank end, a transfer cut short, a freeze
// file taken mid-stream.
//
// How the expected bytes were worked out. Every stream below is a header byte whose low 4 bits are
// 1000, followed by zero bytes. The very first code word therefore starts with bit 1: in state 0
// (code size 0) that is the one-bit word "1", run table entry $7F = 1, so the first bit decoded
// (plane 0, context 0) is the less probable one: it comes out 1 and, the state being below 2,
// context 0's more probable bit becomes 1. Every later code word starts with 0, which is a full run
// of more probable bits (counter $80 + 2^size, counted down to $80, never to 0): no other bit is
// ever the less probable one and no other context changes its more probable bit (0). So from then
// on each bit is 1 exactly when its context is 0, whatever the probability states do:
// - context bits $1C0/$001 (header bits 5-4 = 00): context 0 when the plane's previous bit and its
//   bits 7, 8 and 9 back are all 0, and the plane is even;
// - context bits $180/$003 (header bits 5-4 = 11): when the previous two bits and the bits 8 and 9
//   back are 0, and the plane is even.
// Odd planes (context bit 4 set) always read 0.
// Rule 1 from bit 1 on, plane 0:  1 0 1 0 1 0 1 0 | 0 0 0 0 0 0 0 0 | 1 0 1 0 ...  (rows $AA, $00)
// Rule 2:  1 0 0 1 0 0 1 0 | 0 0 1 0 0 1 0 0 | 1 0 0 0 1 0 0 1 | 0 0 1 0 0 0 1 0 | 0 1 0 0 1 0 0 0
//          | then the first three rows again: $92 $24 $89 $22 $48 $92 $24 $89 | $22 ...
// A plane pair starting afresh (planes 2/3, 4/5, 6/7) has an empty history, so its first bit is
// already context 0's: 1, and the same rows $92 $24 ... follow.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/cartridge/layouts.h"
#include "core/coproc/sdd1.h"
#include "core/coproc/sdd1_decoder.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/cpu_registers.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/freeze.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

namespace {

using DecodedBytes = std::vector<uint8_t>;

// A stream laid out from address 0 of a small memory.
std::vector<uint8_t> StreamMemory;

uint8_t ReadStream(uint32_t address) { return address < StreamMemory.size() ? StreamMemory[address] : 0; }

DecodedBytes DecodeStream(uint8_t header, size_t byteCount)
{
    StreamMemory.assign(64, 0);
    StreamMemory[0] = header;
    Sdd1DecoderState state;
    KorSdd1DecoderStart(state, 0, ReadStream);
    DecodedBytes bytes;
    for (size_t i = 0; i < byteCount; i++)
        bytes.push_back(KorSdd1DecoderNextByte(state, ReadStream));
    return bytes;
}

// Rows of plane 0 under rule 2, then the odd plane's 0 after each.
const DecodedBytes RULE2_TILE = {0x92, 0, 0x24, 0, 0x89, 0, 0x22, 0, 0x48, 0, 0x92, 0, 0x24, 0, 0x89, 0};

DecodedBytes Concat(std::initializer_list<DecodedBytes> parts)
{
    DecodedBytes all;
    for (const DecodedBytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(Sdd1DecoderTest, EachLayoutOnAHandDecodedStream)
{
    const struct {
        const char* name;
        uint8_t header;
        DecodedBytes expected;
    } cases[] = {
        // Bits 7-6 = 11: eight planes packed, plane n into bit n. Planes 0, 2, 4, 6 follow rule 1
        // (1 0 1 0 1 0 1 0 0 0), odd planes 0.
        {"packed planes", 0xC8, {0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x00, 0x00}},
        // Bits 7-6 = 00: two planes, rule 1: rows $AA, $00 alternate; plane 1 reads 0.
        {"two planes", 0x08, {0xAA, 0x00, 0x00, 0x00, 0xAA, 0x00, 0x00, 0x00, 0xAA, 0x00}},
        // Two planes, rule 2; after 8 rows the next tile goes on with plane 0's history: $22.
        {"two planes, context bits $180/$003", 0x38, Concat({RULE2_TILE, {0x22, 0x00, 0x48}})},
        // Bits 7-6 = 10: four planes. After 8 rows of planes 0/1 come planes 2/3, fresh: $92 again;
        // then planes 0/1 go on at their row 8: $22.
        {"four planes", 0xB8, Concat({RULE2_TILE, RULE2_TILE, {0x22, 0x00, 0x48}})},
        // Bits 7-6 = 01: eight planes: four fresh pairs, then plane 0's row 8.
        {"eight planes", 0x78, Concat({RULE2_TILE, RULE2_TILE, RULE2_TILE, RULE2_TILE, {0x22, 0x00, 0x48}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeStream(c.header, c.expected.size()), c.expected);
    }
}

TEST(Sdd1DecoderTest, LoadedStateOutOfRangeIsBroughtBack)
{
    Sdd1DecoderState state;
    std::memset(&state, 0xFF, sizeof state);
    KorSdd1DecoderCheckLoaded(state);
    EXPECT_EQ(state.PlaneCount, 0);
    EXPECT_LE(state.Plane, 7);
    EXPECT_LE(state.ValidBits, 8);
    EXPECT_GE(state.ValidBits, 0);
    for (uint8_t s : state.ContextStates)
        EXPECT_LT(s, 33);
    StreamMemory.assign(64, 0xA5);
    for (int i = 0; i < 100; i++)
        KorSdd1DecoderNextByte(state, ReadStream); // stays within its tables
}

// ---- The chip on the bus ----------------------------------------------------------------------

constexpr uint32_t SDD1_MB = 0x100000;

class Sdd1ChipTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        KorResetPlatformHooks();
        EmuSettings.Sdd1 = 1;
        MemoryMap.RomSize = 4 * SDD1_MB;
        // Non-zero filler: a stream read from the wrong place decodes differently.
        for (uint32_t i = 0; i < ROM_IMAGE_BYTES; i++)
            MemoryMap.RomImage[i] = static_cast<uint8_t>(0x5A ^ (i >> 3));
        KorBuildLayout(MemoryLayout::LoRom, {});
        KorReset();
        CPU.NextEventKind = EVENT_HBLANK_START;
        CPU.NextEventCycle = EmuSettings.HBlankCycle;
        Render.DrawThisFrame = 0;
        Render.LinesDone = Render.LineReached = 0;
    }

    void TearDown() override
    {
        EmuSettings.Sdd1 = 0;
        KorResetPlatformHooks();
    }

    // A stream header at image offset `offset`, zero bytes after it.
    static void PlaceStream(uint32_t offset, uint8_t header)
    {
        MemoryMap.RomImage[offset] = header;
        std::memset(MemoryMap.RomImage + offset + 1, 0, 64);
    }

    static void Write(uint16_t address, uint8_t value) { KorWriteCpuReg(value, address); }

    // `channel` from A-bus `source` into VRAM at word 0 through $2118/$2119.
    static void RunDma(int channel, uint8_t control, uint32_t source, uint16_t byteCount)
    {
        const auto base = static_cast<uint16_t>(0x4300 + 16 * channel);
        KorWritePpu(0x80, 0x2115);
        KorWritePpu(0x00, 0x2116);
        KorWritePpu(0x00, 0x2117);
        Write(base + 0, control);
        Write(base + 1, 0x18);
        Write(base + 2, static_cast<uint8_t>(source));
        Write(base + 3, static_cast<uint8_t>(source >> 8));
        Write(base + 4, static_cast<uint8_t>(source >> 16));
        Write(base + 5, static_cast<uint8_t>(byteCount));
        Write(base + 6, static_cast<uint8_t>(byteCount >> 8));
        Write(0x420B, static_cast<uint8_t>(1 << channel));
    }

    static DecodedBytes Vram(uint32_t bytes)
    {
        return DecodedBytes(MemoryMap.VideoRam, MemoryMap.VideoRam + bytes);
    }
};

constexpr uint8_t SDD1_FIXED_WORD = 0x09;  // fixed source, $2118/$2119
constexpr uint8_t SDD1_MOVING_WORD = 0x01; // increasing source
const DecodedBytes PACKED_START = {0x55, 0x00, 0x55, 0x00, 0x55, 0x00};

TEST_F(Sdd1ChipTest, ArmedChannelsGetDecompressedBytes)
{
    PlaceStream(0x018000, 0xC8); // $C1:8000 in window 0
    const struct {
        const char* name;
        int channel;
        uint8_t armed;   // $4801
        uint8_t control; // DMA control
        uint32_t source;
        bool decompressed;
        uint8_t armedAfter;
    } cases[] = {
        {"fixed source", 0, 0x01, SDD1_FIXED_WORD, 0xC18000, true, 0x00},
        {"moving source: the chip answers all the same", 0, 0x01, SDD1_MOVING_WORD, 0xC18000, true, 0x00},
        {"channel 3 armed among others", 3, 0x89, SDD1_FIXED_WORD, 0xC18000, true, 0x81},
        {"another channel armed", 2, 0x01, SDD1_FIXED_WORD, 0xC18000, false, 0x01},
        {"not armed", 0, 0x00, SDD1_FIXED_WORD, 0xC18000, false, 0x00},
        {"work RAM is not ROM", 0, 0x01, SDD1_MOVING_WORD, 0x7E0000, false, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(MemoryMap.WorkRam, 0x11, 16);
        std::memset(MemoryMap.VideoRam, 0, 16);
        MemoryMap.RegisterShadow[0x4801] = c.armed;
        RunDma(c.channel, c.control, c.source, 6);
        if (c.decompressed) {
            EXPECT_EQ(Vram(6), PACKED_START);
        } else {
            EXPECT_NE(Vram(6), PACKED_START);
        }
        EXPECT_EQ(MemoryMap.RegisterShadow[0x4801], c.armedAfter);
        EXPECT_EQ(MemoryMap.RegisterShadow[0x4800], 0); // $4800 is left alone
    }
}

TEST_F(Sdd1ChipTest, StreamReadsOnAcrossTheEndOfABankAndItsWindow)
{
    // The header is the last byte of $CF:FFFF (window 0); the data goes on at $D0:0000, which
    // $4805 = 5 puts at megabyte 5. Bank $CF's own start holds the non-zero filler.
    Write(0x4805, 5);
    MemoryMap.RomImage[0x0FFFFF] = 0x08;
    std::memset(MemoryMap.RomImage + 5 * SDD1_MB, 0, 64);
    MemoryMap.RegisterShadow[0x4801] = 0x01;
    RunDma(0, SDD1_FIXED_WORD, 0xCFFFFF, 6);
    EXPECT_EQ(Vram(6), DecodedBytes({0xAA, 0x00, 0x00, 0x00, 0xAA, 0x00}));
}

TEST_F(Sdd1ChipTest, ATransferCutShortLeavesTheNextOneToStartAfresh)
{
    PlaceStream(0x020000, 0x38);
    MemoryMap.RegisterShadow[0x4801] = 0x01;
    RunDma(0, SDD1_FIXED_WORD, 0xC20000, 3);
    EXPECT_EQ(Vram(3), DecodedBytes({0x92, 0x00, 0x24}));
    MemoryMap.RegisterShadow[0x4801] = 0x01;
    RunDma(0, SDD1_FIXED_WORD, 0xC20000, 5);
    EXPECT_EQ(Vram(5), DecodedBytes({0x92, 0x00, 0x24, 0x00, 0x89}));
    EXPECT_EQ(Sdd1Decoder.Active, 0);
}

TEST_F(Sdd1ChipTest, FreezeTakenMidStreamGoesOnWhereItStood)
{
    PlaceStream(0x030000, 0x38);
    Write(0x4806, 0); // the windows travel too
    KorSdd1DecoderStart(Sdd1Decoder, 0xC30000, [](uint32_t a) { return KorReadByte(a, CPU); });
    const auto next = [] {
        return KorSdd1DecoderNextByte(Sdd1Decoder, [](uint32_t a) { return KorReadByte(a, CPU); });
    };
    for (int i = 0; i < 5; i++)
        next(); // $92 $00 $24 $00 $89
    std::vector<uint8_t> saved(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(saved.data(), saved.size()), saved.size());
    KorSdd1Reset();
    Write(0x4804, 3);
    ASSERT_EQ(KorLoadPositionFromMemory(saved.data(), saved.size()), 1);
    EXPECT_EQ(Sdd1Decoder.Active, 1);
    EXPECT_EQ(MemoryMap.RegisterShadow[0x4804], 0);
    DecodedBytes rest;
    for (int i = 0; i < 6; i++)
        rest.push_back(next());
    EXPECT_EQ(rest, DecodedBytes({0x00, 0x22, 0x00, 0x48, 0x00, 0x92}));
}

TEST_F(Sdd1ChipTest, FreezeFileWithoutTheDecompressorBlockLoads)
{
    // A file written without the chip has no decompressor block: it loads, the decompressor idle.
    EmuSettings.Sdd1 = 0;
    std::vector<uint8_t> saved(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(saved.data(), saved.size()), saved.size());
    EmuSettings.Sdd1 = 1;
    Sdd1Decoder.Active = 1;
    ASSERT_EQ(KorLoadPositionFromMemory(saved.data(), saved.size()), 1);
    EXPECT_EQ(Sdd1Decoder.Active, 0);
}

} // namespace
