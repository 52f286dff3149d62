// BRR block decoding: shifts and wrapping, the four filters with their rounding, the end and loop
// flags, the filter history carried between blocks, and blocks at the end of sound RAM.
#include "core/sound/brr.h"
#include "tests/sound/dsp_fixture.h"

namespace {

using BrrDecode = DspFixture;

struct DecodeCase {
    const char* what;
    uint8_t header;
    uint8_t firstByte; // the rest of the block is 0
    int32_t history0, history1;
    int16_t expected[3];
};

TEST_F(BrrDecode, FiltersShiftsAndWrapping)
{
    const DecodeCase cases[] = {
        {"shift 12, nibble 7", 0xC0, 0x70, 0, 0, {28672, 0, 0}},
        {"shift 13 wraps to 16 bits", 0xD0, 0x70, 0, 0, {-8192, 0, 0}},
        {"low nibble is signed", 0x10, 0x8F, 0, 0, {-16, -2, 0}},
        {"filter 1: 15/16 of 1600", 0x04, 0x00, 1600, 0, {1500, 1407, 1320}},
        {"filter 1 rounds toward minus infinity", 0x04, 0x00, -1601, 0, {-1500, -1406, -1318}},
        {"filter 2", 0x08, 0x00, 1000, 500, {1438, 1801, 2083}},
        {"filter 3", 0x0C, 0x00, 1000, 500, {1391, 1683, 1887}},
        // The newest value enters untruncated: 85860 is stored as 20324 but predicts from 85860.
        {"filter 2 keeps the 32-bit newest value", 0xC8, 0x70, 30000, 0, {20324, 4474, -22816}},
        {"filter 3 keeps the 32-bit newest value", 0xCC, 0x70, 30000, 0, {17043, -6044, 16253}},
    };
    for (const DecodeCase& c : cases) {
        SpcRam[0x3000] = c.header;
        SpcRam[0x3001] = c.firstByte;
        for (int i = 2; i < 9; i++)
            SpcRam[0x3000 + i] = 0;
        Voice v{};
        v.BlockAddr = 0x3000;
        v.History[0] = c.history0;
        v.History[1] = c.history1;
        KorDecodeBlock(v);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(v.Block[i], c.expected[i]) << c.what << ", sample " << i;
        EXPECT_EQ(v.BlockAddr, 0x3009) << c.what;
    }
}

TEST_F(BrrDecode, HistoryKeepsTheUntruncatedNewestValueExceptForFilterZero)
{
    // Shift 13, nibble 7 in the last position: 57344, stored as -8192.
    for (int header : {0xD0, 0xD4}) {
        for (int i = 1; i < 9; i++)
            SpcRam[0x2000 + i] = 0;
        SpcRam[0x2000] = static_cast<uint8_t>(header);
        SpcRam[0x2008] = 0x07;
        Voice v{};
        v.BlockAddr = 0x2000;
        KorDecodeBlock(v);
        EXPECT_EQ(v.Block[15], -8192);
        if (header == 0xD0) {
            EXPECT_EQ(v.History[0], -8192);
        } else {
            // Filter 1 predicts 15/16 of the previous value; the sum is kept whole.
            EXPECT_EQ(v.History[0], 57344 + v.Block[14] - (v.Block[14] >> 4));
        }
        EXPECT_EQ(v.History[1], v.Block[14]);
    }
}

TEST_F(BrrDecode, EndAndLoopFlags)
{
    struct Case {
        uint8_t header;
        uint8_t loopingBefore;
        uint8_t lastBlock, looping;
    };
    const Case cases[] = {
        {0x01, 1, 1, 0}, // end without loop
        {0x03, 0, 1, 1}, // end with loop
        {0x02, 0, 0, 0}, // the loop flag counts only with the end flag
        {0x02, 1, 0, 1}, {0x00, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SpcRam[0x4000] = c.header;
        Voice v{};
        v.BlockAddr = 0x4000;
        v.Looping = c.loopingBefore;
        KorDecodeBlock(v);
        EXPECT_EQ(v.LastBlock, c.lastBlock) << std::hex << int(c.header);
        EXPECT_EQ(v.Looping, c.looping) << std::hex << int(c.header);
    }
}

TEST_F(BrrDecode, ABlockThatNoLongerFitsBelow10000IsSilentAndLast)
{
    struct Case {
        int32_t address;
        bool decodes;
    };
    const Case cases[] = {{0xFFF6, true}, {0xFFF7, false}, {0xFFF8, false}, {0xFFFF, false}, {-9, false}};
    for (const Case& c : cases) {
        for (int i = 0xFFF0; i < 0x10000; i++)
            SpcRam[i] = 0x77;
        Voice v{};
        v.BlockAddr = c.address;
        v.Looping = 1;
        for (int16_t& s : v.Block)
            s = 5;
        KorDecodeBlock(v);
        if (c.decodes) {
            EXPECT_EQ(v.Block[0], 7 << 7) << std::hex << c.address;
            EXPECT_EQ(v.BlockAddr, c.address + 9);
            EXPECT_EQ(v.LastBlock, 1); // $77 has the end and loop flags
            EXPECT_EQ(v.Looping, 1);
        } else {
            for (int16_t s : v.Block)
                EXPECT_EQ(s, 0) << std::hex << c.address;
            EXPECT_EQ(v.LastBlock, 1);
            EXPECT_EQ(v.Looping, 0);
            EXPECT_EQ(v.BlockAddr, c.address);
        }
    }
}

TEST_F(BrrDecode, DirectoryEntriesWrapAt16Bits)
{
    Write(DSP_DIR, 0xFF);
    // Entry 64 of a directory at $FF00 sits at $0000.
    SpcRam[0x0000] = 0x34;
    SpcRam[0x0001] = 0x12;
    SpcRam[0x0002] = 0x78;
    SpcRam[0x0003] = 0x56;
    EXPECT_EQ(KorSampleStart(64), 0x1234);
    EXPECT_EQ(KorSampleLoop(64), 0x5678);
    // The last byte of an entry at $FFFC..$FFFF does not run past the end.
    SpcRam[0xFFFE] = 0xCD;
    SpcRam[0xFFFF] = 0xAB;
    EXPECT_EQ(KorSampleLoop(63), 0xABCD);
}

} // namespace
