// The SPC7110: its decompressor against the published 64-byte example (all three modes) and a
// stream decoded by hand; its data ROM windows, program ROM and battery RAM; the decompression
// ports, direct data ROM reads, multiply/divide unit and the RTC-4513, against values worked out
// by hand from the published port descriptions; a freeze file taken mid-stream.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cartridge/layouts.h"
#include "core/coproc/rtc4513.h"
#include "core/coproc/spc7110.h"
#include "core/coproc/spc7110_decoder.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/cpu_registers.h"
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

using SpcBytes = std::vector<uint8_t>;

// The published compression example: this 64-character text and its three compressed forms.
const std::string SPC_EXAMPLE_TEXT = "Test123.ABCDABCDAAAAAAAAaaaabbbbccccdddd7654321076543210.Test123";
const SpcBytes SPC_EXAMPLE_STREAMS[3] = {
    {0x68, 0x91, 0x36, 0x15, 0xF8, 0xBF, 0x42, 0x35, 0x2F, 0x67, 0x3D, 0xB7, 0xAA, 0x05, 0xB4,
     0xF7, 0x70, 0x7A, 0x26, 0x20, 0xEA, 0x58, 0x2C, 0x09, 0x61, 0x00, 0xC5, 0x00, 0x8C, 0x6F,
     0xFF, 0xD1, 0x42, 0x9D, 0xEE, 0x7F, 0x72, 0x87, 0xDF, 0xD6, 0x5F, 0x92, 0x65, 0x00, 0x00},
    {0x4B, 0xF6, 0x80, 0x1E, 0x3A, 0x4C, 0x42, 0x6C, 0xDA, 0x16, 0x0F, 0xC6, 0x44, 0xED, 0x64, 0x10,
     0x77, 0xAF, 0x50, 0x00, 0x05, 0xC0, 0x01, 0x27, 0x22, 0xB0, 0x83, 0x51, 0x05, 0x32, 0x4A, 0x1E,
     0x74, 0x93, 0x08, 0x76, 0x07, 0xE5, 0x32, 0x12, 0xB4, 0x99, 0x9E, 0x55, 0xA3, 0xF8, 0x00},
    {0x13, 0xB3, 0x27, 0xA6, 0xF4, 0x5C, 0xD8, 0xED, 0x6C, 0x6D, 0xF8, 0x76, 0x80,
     0xA7, 0x87, 0x20, 0x39, 0x4B, 0x37, 0x1A, 0xCC, 0x3F, 0xE4, 0x3D, 0xBE, 0x65,
     0x2D, 0x89, 0x7E, 0x0B, 0x0A, 0xD3, 0x46, 0xD5, 0x0C, 0x1F, 0xD3, 0x81, 0xF3,
     0xAD, 0xDD, 0xE8, 0x5C, 0xC0, 0xBD, 0x62, 0xAA, 0xCB, 0xF8, 0xB5, 0x38, 0x00},
};

SpcBytes SpcStreamMemory;

uint8_t ReadSpcStream(uint32_t offset)
{
    return offset < SpcStreamMemory.size() ? SpcStreamMemory[offset] : 0;
}

std::string DecodeText(uint8_t mode, const SpcBytes& stream, size_t byteCount)
{
    SpcStreamMemory = stream;
    Spc7110DecoderState state;
    KorSpc7110DecoderStart(state, mode, 0, ReadSpcStream);
    std::string text;
    for (size_t i = 0; i < byteCount; i++)
        text.push_back(static_cast<char>(KorSpc7110DecoderNextByte(state, ReadSpcStream)));
    return text;
}

TEST(Spc7110DecoderTest, PublishedExampleInEveryMode)
{
    for (uint8_t mode = 0; mode < 3; mode++) {
        SCOPED_TRACE(int(mode));
        EXPECT_EQ(DecodeText(mode, SPC_EXAMPLE_STREAMS[mode], SPC_EXAMPLE_TEXT.size()), SPC_EXAMPLE_TEXT);
    }
}

TEST(Spc7110DecoderTest, ModeZeroStreamDecodedByHand)
{
    // Stream FF 00 00 ...: value = $FF00, range 255; all contexts in state 0 (LPS chance 90), none
    // inverted. "LPS" below: value's high byte above range - p; value -= (range - p + 1) << 8,
    // range = p - 1 (> 79 flips the context's inversion), the bit is inverted.
    // Byte 0, nibble 1 (contexts 0, 1+d, 3+d, 7+d):
    //   ctx 0:  range 165, $FF > 165: LPS, value $59, range 89, inv[0]=1, d=1, state 1; doubled:
    //           loads byte 1 (0): range 179, value $B200
    //   ctx 2:  range 89, $B2 > 89: LPS, value $58, d=3, inv[2]=1; range 179, value $B000
    //   ctx 6:  LPS, $B0-90 = $56, d=7; range 179, value $AC00
    //   ctx 14: LPS, $AC-90 = $52, d=15; range 179, value $A400.  Nibble $F (XOR 0): history $F
    // nibble 2 (contexts 15, 16+d, 18+d, 22+d):
    //   ctx 15: LPS, $A4-90 = $4A, d=1; value $9400.  ctx 17: LPS, $94-90 = $3A, d=3; value $7400
    //   ctx 21: LPS, $74-90 = $1A, d=7; value $3400.  ctx 29: range 89, $34 <= 89: d=14 (inv 0),
    //   state 1; range 179, value $6800, no input bits left.  Nibble $E: history $FE -> byte $FE
    // Byte 1, nibble 1: ctx 0: state 1 (p 37): range 142, $68 <= 142: d = inv 1; no doubling.
    //   ctx 2 (state 1): range 105, $68 <= 105: d = (1<<1)^1 = 3, state 2; doubling loads byte 2:
    //   range 211, value $D000.  ctx 6 (state 1): range 174, $D0 > 174: LPS, value 208-175 = $21,
    //   range 36 (no flip), d = ((3<<1)^1)^1 = 6, state 6; range 73 then 147, value $8400.
    //   ctx 13 (state 0): range 57, $84 > 57: LPS, value 132-58 = $4A, range 89, inv[13]=1,
    //   d = 13; range 179, value $9400.  Nibble $D XOR (history >> 12 = 0): history $FED
    // nibble 2: ctx 15 (state 1, inv 1): range 142, $94 > 142: LPS, value 148-143 = $05, range 36,
    //   d = 1^1 = 0; range 147, value $1400.  ctx 16: range 57, $14 <= 57: d=0, state 1; range 231,
    //   value $5000.  ctx 18: range 141, $50 <= 141: d=0.  ctx 22: range 51, $50 > 51: LPS, value
    //   80-52 = $1C, d=1.  Nibble 1: history $FED1 -> byte $D1
    EXPECT_EQ(DecodeText(0, {0xFF, 0x00, 0x00, 0x00, 0x00}, 2), std::string("\xFE\xD1"));
}

TEST(Spc7110DecoderTest, ModeOneStreamDecodedByHand)
{
    // Stream FF 00 00 ...; per pixel a = (history >> 2) & 3, b = (history >> 14) & 3, c = the last
    // b (all 0 here, the history being short); contexts n = compare(a, b, c), then 2n + 5 + d.
    // The colour list starts 0 1 2 3; the pixel is list[d] after moving c, b, a to the front.
    // p0: a=b=c=0, ctx 0: range 165, $FF > 165: LPS, value $59, inv[0]=1, d=1; byte 1 loaded:
    //     range 179, value $B200.  ctx 6: LPS, $B2-90 = $58, d=3; range 179, value $B000.
    //     list 0 1 2 3 -> pixel 3; history 3
    // p1: a=0: ctx 0 (state 1, p 37): range 142, $B0 > 142: LPS, value 176-143 = $21, range 36,
    //     d = 1^1 = 0, state 6; range 73, 147, value $8400.  ctx 5: range 57, $84 > 57: LPS, value
    //     $4A, range 89, d=1; range 179, value $9400.  pixel 1; history 3 1
    // p2: a=3, b=c=0 -> ctx 2: range 89, $94 > 89: LPS, value $3A, d=1; range 179, value $7400.
    //     ctx 10: LPS, $74-90 = $1A, d=3; range 179, value $3400.  list 3 0 1 2 (a to the front);
    //     c, b, a to the front: 3 0 1 2 -> pixel 2
    // p3: a=1 -> ctx 2 (state 1): range 142, $34 <= 142: d = inv 1.  ctx 10 (state 1): range 105:
    //     d=3, state 2; doubling: range 211, value $6800, no bits left.  list 1 3 0 2, reordered
    //     1 0 3 2 -> pixel 2
    // p4: a=2 -> ctx 2: range 174: d=1.  ctx 10 (p 17): range 157: d=3.  list 2 1 3 0 -> 2 0 1 3:
    //     pixel 3
    // p5: a=2 -> ctx 2: range 120: d=1, state 2; byte 2 loaded: range 241, value $D000.  ctx 10:
    //     range 224, $D0 <= 224: d=3.  pixel 3
    // p6: a=3 -> ctx 2 (p 17): range 207, $D0 > 207: LPS, value 0, range 16, d = 1^1 = 0, state 8;
    //     range 135.  ctx 9: range 45: d=0; range 183.  list 3 2 1 0 -> 3 0 2 1: pixel 3
    // p7: a=3 -> ctx 2 (p 44): range 139: d=1.  ctx 10: range 122: d=3.  pixel list[3] = 1
    // Row 3 1 2 2 3 3 3 1: plane 0 (high bits) 1 0 1 1 1 1 1 0 = $BE, plane 1 1 1 0 0 1 1 1 1 = $CF.
    EXPECT_EQ(DecodeText(1, {0xFF, 0x00, 0x00, 0x00, 0x00}, 2), std::string("\xBE\xCF"));
}

TEST(Spc7110DecoderTest, ModeTwoStreamDecodedByHand)
{
    // Stream FF 00 00 ...; per pixel a = history & 15, b = history >> 28 (0 throughout the first
    // row), c = the last b (0). Contexts: 0, then 1 + d; then d + 11 after a first 1, else
    // compare(a, b, c) + 3 + 5d (here compare = 0 for the first pixel, 2 after); then table[ctx] +
    // (d & 1) with table 13 -> 25, 14 -> 29 + 1 ... (entries 3..14: 15 17 19 21 23 25 25 25 25 25
    // 27 29). The pixel is list[d] after moving c, b, a to the front of the colour list.
    // p0: ctx 0: LPS (255-90 = 165 < $FF), value $59, inv 1, d=1; byte 1: range 179, $B2.
    //     ctx 2: LPS, $58, d=3; $B0.  ctx 14: LPS, $56, d=7; $AC.  ctx 30: LPS, $52, d=15; $A4.
    //     pixel list[15] = 15
    // p1: a=15. ctx 0 (p 37): range 142 < $A4: LPS, $15, range 36, d=0, state 6; range 147, $54.
    //     ctx 1: range 57 < $54: LPS, $1A, range 89, inv 1, d=1; range 179, $34.  ctx 2+3+5 = 10:
    //     range 89 >= $34: d=2, state 1; range 179, $68.  ctx 25: range 89 < $68: LPS, $0E, d=5;
    //     byte 2: range 179, $1C.  list 15 0 1 2 3 4 ..., c/b/a: same -> list[5] = 4
    // p2: a=4. ctx 0 (state 6, p 90): 89 >= $1C: d=1, state 7; range 179, $38.  ctx 2 (p 37):
    //     142: d=3.  ctx 14 (p 37): 105: d=7, state 2; range 211, $70.  ctx 30: 174: d=15.
    //     list 4 0 15 1 2 3 5 6 ... 14 -> pixel 14
    // p3: a=14. ctx 0 (p 63): range 111 < $70: LPS, value 0, range 62, d=0, state 19; range 251.
    //     From here the value is 0: every bit is the context's more probable one.  ctx 1: d=1.
    //     ctx 10: d=2.  ctx 25: d=5.  list 14 0 4 15 1 2 3 ... -> pixel 2
    // p4..p7: ctx 0 gives 1, then ctx 2, 14, 30 give 3, 7, 15: pixel list[15], the colour last in
    //     the list: 13, 12, 11, 10 in turn.
    // Row F 4 E 2 D C B A: plane 0 (bit 3) 1 0 1 0 1 1 1 1 = $AF, plane 1 (bit 2) 1 1 1 0 1 1 0 0
    // = $EC; planes 2 and 3 (1 0 1 1 0 0 1 1 = $B3, 1 0 0 0 1 0 1 0 = $8A) come as bytes 16, 17.
    SpcBytes stream(64, 0);
    stream[0] = 0xFF;
    const std::string bytes = DecodeText(2, stream, 18);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xAF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xEC);
    EXPECT_EQ(static_cast<uint8_t>(bytes[16]), 0xB3);
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 0x8A);
}

TEST(Spc7110DecoderTest, LoadedStateOutOfRangeIsBroughtBack)
{
    Spc7110DecoderState state;
    std::memset(&state, 0xFF, sizeof state);
    KorSpc7110DecoderCheckLoaded(state);
    EXPECT_LE(state.Mode, 2);
    for (uint8_t s : state.ContextIndex)
        EXPECT_LT(s, 53);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(state.PixelOrder[i], i);
    SpcStreamMemory.assign(16, 0xA5);
    for (int i = 0; i < 100; i++)
        KorSpc7110DecoderNextByte(state, ReadSpcStream);
}

// ---- The chip on the bus ----------------------------------------------------------------------

constexpr uint32_t SPC_MB = 0x100000;

// Every image byte tells where it is.
uint8_t SpcPattern(uint32_t offset)
{
    return static_cast<uint8_t>(offset ^ (offset >> 8) ^ (offset >> 16) * 0x3B);
}

class Spc7110Test : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        KorResetPlatformHooks();
        EmuSettings.Spc7110 = 1;
        EmuSettings.Rtc4513 = 1;
        MemoryMap.RomSize = 3 * SPC_MB; // 1 MB program, 2 MB data
        MemoryMap.BatteryRamSizeCode = 3;
        MemoryMap.BatteryRamMask = 0x1FFF;
        for (uint32_t i = 0; i < ROM_IMAGE_BYTES; i++)
            MemoryMap.RomImage[i] = SpcPattern(i);
        KorBuildLayout(MemoryLayout::Spc7110, {});
        KorReset();
        KorRtc4513Reset();
        CPU.NextEventKind = EVENT_HBLANK_START;
        CPU.NextEventCycle = EmuSettings.HBlankCycle;
        Render.DrawThisFrame = 0;
        Render.LinesDone = Render.LineReached = 0;
    }

    void TearDown() override
    {
        EmuSettings.Spc7110 = EmuSettings.Rtc4513 = 0;
        MemoryMap.BatteryRamSizeCode = 0;
        MemoryMap.BatteryRamMask = 0;
        KorResetPlatformHooks();
    }

    static uint8_t Read(uint32_t address) { return KorReadByte(address, CPU); }
    static void WriteBus(uint32_t address, uint8_t value) { KorWriteByte(value, address, CPU); }
    static uint8_t Port(uint16_t address) { return KorReadCpuReg(address); }
    static void SetPort(uint16_t address, uint8_t value) { KorWriteCpuReg(value, address); }
    static void SetPorts(uint16_t first, std::initializer_list<uint8_t> values)
    {
        for (uint8_t v : values)
            SetPort(first++, v);
    }
    static uint32_t Ports(uint16_t first, int count)
    {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; i--)
            value = value << 8 | Port(static_cast<uint16_t>(first + i));
        return value;
    }
    static uint8_t* DataRom(uint32_t offset) { return MemoryMap.RomImage + SPC_MB + offset; }
};

TEST_F(Spc7110Test, ProgramRomDataWindowsAndBatteryRam)
{
    // address, image offset (-1: open bus, the address's middle byte)
    const struct {
        uint32_t address;
        int64_t offset;
    } reset[] = {
        {0xC00000, 0x000000},
        {0xCFFFFF, 0x0FFFFF},
        {0x4A1234, 0x0A1234},
        {0x008000, 0x008000},
        {0x3FFFFF, 0x0FFFFF},
        {0x80FFC0, 0x00FFC0},
        // $4831-$4833 = 0, 1, 2; data ROM megabyte 2 of a 2 MB data ROM wraps to its start
        {0xD00000, 0x100000},
        {0xD54321, 0x154321},
        {0xE00000, 0x200000},
        {0xEFFFFF, 0x2FFFFF},
        {0xF01234, 0x101234},
        {0x5ABCDE, 0x1ABCDE},
        {0x006000, -1}, // battery RAM off until $4830 bit 7
    };
    for (const auto& c : reset) {
        const uint8_t expected = c.offset < 0 ? static_cast<uint8_t>(c.address >> 8) : SpcPattern(c.offset);
        EXPECT_EQ(Read(c.address), expected) << std::hex << c.address;
    }
    SetPort(0x4831, 1);
    SetPort(0x4833, 0x09); // only the low 3 bits: megabyte 1
    EXPECT_EQ(Read(0xD00010), SpcPattern(0x200010));
    EXPECT_EQ(Read(0xF00010), SpcPattern(0x200010));
    EXPECT_EQ(Read(0xE00010), SpcPattern(0x200010));

    SetPort(0x4830, 0x80);
    WriteBus(0x006000, 0x12);
    WriteBus(0xBF7FFF, 0x34);
    EXPECT_EQ(MemoryMap.BatteryRam[0], 0x12);
    EXPECT_EQ(MemoryMap.BatteryRam[0x1FFF], 0x34);
    EXPECT_EQ(Read(0x306000), 0x12);
    SetPort(0x4830, 0x00);
    WriteBus(0x006000, 0x99);
    EXPECT_EQ(MemoryMap.BatteryRam[0], 0x12);
    WriteBus(0xC00000, 0x77); // ROM
    EXPECT_EQ(Read(0xC00000), SpcPattern(0));
}

TEST_F(Spc7110Test, DecompressionPortsStreamTheDirectoryEntry)
{
    // Directory at data ROM $010000: entry 2 = mode 1, source $012345 (big-endian).
    const uint8_t entry[4] = {0x01, 0x01, 0x23, 0x45};
    std::memcpy(DataRom(0x010000 + 2 * 4), entry, 4);
    std::memcpy(DataRom(0x012345), SPC_EXAMPLE_STREAMS[1].data(), SPC_EXAMPLE_STREAMS[1].size());
    SetPorts(0x4801, {0x00, 0x00, 0x01, 0x02}); // base $010000, index 2
    SetPorts(0x4809, {0x40, 0x00});             // 64 bytes to come
    EXPECT_EQ(Port(0x480C) & 0x80, 0);
    SetPorts(0x4805, {0x00, 0x00}); // the high byte starts the stream
    EXPECT_EQ(Port(0x480C) & 0x80, 0x80);
    std::string text;
    for (size_t i = 0; i < SPC_EXAMPLE_TEXT.size(); i++)
        text.push_back(static_cast<char>(Port(0x4800)));
    EXPECT_EQ(text, SPC_EXAMPLE_TEXT);
    EXPECT_EQ(Ports(0x4809, 2), 0u); // counted down once per byte

    // $4805/$4806 = 8: the first 8 bytes are skipped.
    SetPorts(0x4805, {0x08, 0x00});
    EXPECT_EQ(Port(0x4800), 'A');
    EXPECT_EQ(Port(0x4800), 'B');
}

TEST_F(Spc7110Test, DmaFromTheDataPortMovesTheStream)
{
    const uint8_t entry[4] = {0x02, 0x00, 0x40, 0x00}; // mode 2 at data ROM $004000
    std::memcpy(DataRom(0x000000), entry, 4);
    std::memcpy(DataRom(0x004000), SPC_EXAMPLE_STREAMS[2].data(), SPC_EXAMPLE_STREAMS[2].size());
    SetPorts(0x4801, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    KorWritePpu(0x80, 0x2115);
    KorWritePpu(0x00, 0x2116);
    KorWritePpu(0x00, 0x2117);
    SetPorts(0x4300, {0x09, 0x18, 0x00, 0x48, 0x00, 0x40, 0x00}); // fixed $00:4800, 64 bytes
    SetPort(0x420B, 0x01);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MemoryMap.VideoRam), 64), SPC_EXAMPLE_TEXT);
}

TEST_F(Spc7110Test, DirectDataRomReads)
{
    // Worked from the mode bits: 0 step by 1 / by $4816, 1 read base+offset, 2 step signed,
    // 3 offset signed, 4 step the offset instead of the base; 5-6 action 3: $481A adds the offset.
    const struct {
        const char* name;
        uint8_t mode;
        uint16_t port; // $4810 or $481A
        uint32_t base;
        uint16_t offset, step;
        uint32_t readOffset; // data ROM offset the byte comes from
        uint32_t baseAfter;
        uint16_t offsetAfter;
    } cases[] = {
        {"base, step 1", 0x00, 0x4810, 0x012345, 0x0100, 0x0010, 0x012345, 0x012346, 0x0100},
        {"base, step register", 0x01, 0x4810, 0x012345, 0x0100, 0x0010, 0x012345, 0x012355, 0x0100},
        {"base + offset", 0x02, 0x4810, 0x012345, 0x0100, 0x0010, 0x012445, 0x012346, 0x0100},
        {"negative step", 0x05, 0x4810, 0x012345, 0x0100, 0xFFF0, 0x012345, 0x012335, 0x0100},
        {"unsigned $FFF0 step", 0x01, 0x4810, 0x012345, 0x0100, 0xFFF0, 0x012345, 0x022335, 0x0100},
        {"negative offset", 0x0A, 0x4810, 0x012345, 0xFF00, 0x0010, 0x012245, 0x012346, 0xFF00},
        {"step the offset", 0x13, 0x4810, 0x012345, 0x0100, 0x0010, 0x012445, 0x012345, 0x0110},
        {"$481A reads base + offset", 0x00, 0x481A, 0x012345, 0x0100, 0x0010, 0x012445, 0x012345, 0x0100},
        {"$481A, action 3 adds it", 0x60, 0x481A, 0x012345, 0x0100, 0x0010, 0x012445, 0x012445, 0x0100},
        {"$481A, signed offset", 0x68, 0x481A, 0x012345, 0x8000, 0x0010, 0x00A345, 0x00A345, 0x8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPort(0x4818, 0); // no offset action while the registers are set
        SetPorts(0x4811, {static_cast<uint8_t>(c.base), static_cast<uint8_t>(c.base >> 8),
                          static_cast<uint8_t>(c.base >> 16), static_cast<uint8_t>(c.offset),
                          static_cast<uint8_t>(c.offset >> 8), static_cast<uint8_t>(c.step),
                          static_cast<uint8_t>(c.step >> 8), c.mode});
        EXPECT_EQ(Port(c.port), SpcPattern(SPC_MB + c.readOffset));
        EXPECT_EQ(Ports(0x4811, 3), c.baseAfter);
        EXPECT_EQ(Ports(0x4814, 2), c.offsetAfter);
    }
}

TEST_F(Spc7110Test, OffsetWritesAddToTheBaseOnceBothAreWritten)
{
    const struct {
        const char* name;
        uint8_t mode;
        uint8_t low, high;
        uint32_t baseAfter;
    } cases[] = {
        {"no action", 0x00, 0x10, 0x02, 0x012345},
        {"action 1: 8 bits", 0x20, 0x10, 0x02, 0x012355},
        {"action 1: 8 bits signed", 0x28, 0xF0, 0x02, 0x012335},
        {"action 2: 16 bits", 0x40, 0x10, 0x02, 0x012555},
        {"action 2: 16 bits signed", 0x48, 0x00, 0xFF, 0x012245},
        {"action 3 waits for $481A", 0x60, 0x10, 0x02, 0x012345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPorts(0x4811, {0x45, 0x23, 0x01});
        SetPort(0x4818, c.mode);
        SetPort(0x4815, c.high);
        EXPECT_EQ(Ports(0x4811, 3), 0x012345u); // one of the two: nothing yet
        SetPort(0x4814, c.low);
        EXPECT_EQ(Ports(0x4811, 3), c.baseAfter);
    }
}

TEST_F(Spc7110Test, MultiplyAndDivide)
{
    // $1234 x $5678 = 4660 x 22136 = 103153760 = $06260060.
    // $FFFE x 3: unsigned 65534 x 3 = 196602 = $0002FFFA; signed -2 x 3 = -6 = $FFFFFFFA.
    const struct {
        bool isSigned;
        uint16_t a, b;
        uint32_t product;
    } products[] = {
        {false, 0x1234, 0x5678, 0x06260060},
        {false, 0xFFFE, 0x0003, 0x0002FFFA},
        {true, 0xFFFE, 0x0003, 0xFFFFFFFA},
        {true, 0x8000, 0x8000, 0x40000000}, // -32768 squared
    };
    for (const auto& c : products) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " x " << c.b << " signed " << c.isSigned);
        SetPort(0x482E, c.isSigned ? 1 : 0);
        SetPorts(0x4820, {static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.a >> 8)});
        SetPorts(0x4824, {static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.b >> 8)});
        EXPECT_EQ(Ports(0x4828, 4), c.product);
        EXPECT_EQ(Port(0x482F) & 0x80, 0); // ready
    }
    // $12345678 / $1000 = $12345 rem $678. $FFFFFF9C / 7: unsigned 4294967196 = 7 x 613566742 + 2
    // ($24924916 rem 2); signed -100 / 7 = -14 rem -2. Division by 0: 0 rem the low 16 bits.
    const struct {
        bool isSigned;
        uint32_t dividend;
        uint16_t divisor;
        uint32_t quotient;
        uint16_t remainder;
    } quotients[] = {
        {false, 0x12345678, 0x1000, 0x00012345, 0x0678},
        {false, 0xFFFFFF9C, 7, 0x24924916, 2},
        {true, 0xFFFFFF9C, 7, 0xFFFFFFF2, 0xFFFE},
        {true, 0x00000064, 0xFFF9, 0xFFFFFFF2, 0x0002},
        {false, 0x00012345, 0, 0, 0x2345},
        {true, 0x80000000, 0xFFFF, 0x80000000, 0},
    };
    for (const auto& c : quotients) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.dividend << " / " << c.divisor << " signed " << c.isSigned);
        SetPort(0x482E, c.isSigned ? 1 : 0);
        SetPorts(0x4820, {static_cast<uint8_t>(c.dividend), static_cast<uint8_t>(c.dividend >> 8),
                          static_cast<uint8_t>(c.dividend >> 16), static_cast<uint8_t>(c.dividend >> 24)});
        SetPorts(0x4826, {static_cast<uint8_t>(c.divisor), static_cast<uint8_t>(c.divisor >> 8)});
        EXPECT_EQ(Ports(0x4828, 4), c.quotient);
        EXPECT_EQ(Ports(0x482C, 2), c.remainder);
    }
}

TEST_F(Spc7110Test, ClockRegistersThroughTheSerialPort)
{
    EXPECT_EQ(Port(0x4842) & 0x80, 0x80);
    // Write 5 units from index $E: $E, $F, then wrapping to 0, 1, 2.
    SetPort(0x4840, 1);
    for (uint8_t unit : {0x3, 0xE, 0x1, 0x2, 0x3, 0x4, 0x5})
        SetPort(0x4841, unit);
    SetPort(0x4840, 0);
    EXPECT_EQ(Rtc4513State.Registers[0xE], 0x1);
    EXPECT_EQ(Rtc4513State.Registers[0xF], 0x2 & ~0x1); // RESET cleared on deselect; bit 1 stays
    EXPECT_EQ(Rtc4513State.Registers[0x0], 0x3);
    EXPECT_EQ(Rtc4513State.Registers[0x1], 0x4);
    EXPECT_EQ(Rtc4513State.Registers[0x2], 0x5);
    // Minutes high with its WRAP bit: written $F, read back $7 after a deselect.
    SetPort(0x4840, 1);
    for (uint8_t unit : {0x3, 0x3, 0xF})
        SetPort(0x4841, unit);
    SetPort(0x4840, 0);
    SetPort(0x4840, 1);
    SetPort(0x4841, 0xC);
    SetPort(0x4841, 0x0);
    std::vector<uint8_t> units;
    for (int i = 0; i < 4; i++)
        units.push_back(Port(0x4841));
    SetPort(0x4840, 0);
    EXPECT_EQ(units, std::vector<uint8_t>({0x3, 0x4, 0x5, 0x7}));
    // Data units before a command and index are not taken.
    SetPort(0x4841, 0x9);
    EXPECT_EQ(Rtc4513State.Registers[0x4], 0x0);
}

TEST_F(Spc7110Test, ClockIsKeptAfterTheBatteryRam)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "wrenplayer-rtc4513").string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/game.srm";
    MemoryMap.RomFileName = folder + "/game.sfc";
    for (int i = 0; i < 16; i++)
        Rtc4513State.Registers[i] = static_cast<uint8_t>(15 - i);
    MemoryMap.BatteryRam[0x10] = 0xAB;
    ASSERT_EQ(SaveBatteryRam(MemoryMap, path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path).size(), 8192u + RTC4513_IMAGE_BYTES);
    KorRtc4513Reset();
    ASSERT_EQ(LoadBatteryRam(MemoryMap, path.c_str()), 1);
    EXPECT_EQ(MemoryMap.BatteryRam[0x10], 0xAB);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(Rtc4513State.Registers[i], 15 - i) << i;
    // A plain 8 KB file (no clock): the clock starts as lost.
    std::filesystem::resize_file(path, 8192);
    ASSERT_EQ(LoadBatteryRam(MemoryMap, path.c_str()), 1);
    EXPECT_EQ(Rtc4513State.Registers[RTC4513_SECONDS_HIGH], 0x8);
    EXPECT_EQ(Rtc4513State.Registers[RTC4513_MINUTES_LOW], 0x0);
    MemoryMap.RomFileName.clear();
    std::filesystem::remove_all(folder);
}

TEST_F(Spc7110Test, FreezeTakenMidStreamGoesOnWhereItStood)
{
    const uint8_t entry[4] = {0x00, 0x00, 0x01, 0x00}; // mode 0 at data ROM $000100
    std::memcpy(DataRom(0x000000), entry, 4);
    std::memcpy(DataRom(0x000100), SPC_EXAMPLE_STREAMS[0].data(), SPC_EXAMPLE_STREAMS[0].size());
    SetPorts(0x4801, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    SetPort(0x4831, 1);
    SetPort(0x4830, 0x80);
    for (int i = 0; i < 20; i++)
        Port(0x4800);
    SetPort(0x4814, 0x01); // half of an offset pair
    Rtc4513State.Registers[0x3] = 0x5;
    std::vector<uint8_t> saved(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(saved.data(), saved.size()), saved.size());
    KorSpc7110Reset();
    KorRtc4513Reset();
    ASSERT_EQ(KorLoadPositionFromMemory(saved.data(), saved.size()), 1);
    std::string rest;
    for (int i = 20; i < 64; i++)
        rest.push_back(static_cast<char>(Port(0x4800)));
    EXPECT_EQ(rest, SPC_EXAMPLE_TEXT.substr(20));
    EXPECT_EQ(Read(0xD00000), SpcPattern(0x200000)); // the window came back
    EXPECT_EQ(Spc7110State.OffsetWrittenMask, 1);
    EXPECT_EQ(Rtc4513State.Registers[0x3], 0x5);
}

TEST_F(Spc7110Test, FreezeFileWithoutTheChipBlockLoads)
{
    // Written before the chip had a block (here: without the chip): it loads, the stream idle and
    // the windows as the register shadow has them.
    EmuSettings.Spc7110 = 0;
    std::vector<uint8_t> saved(KorSavePositionToMemory(nullptr, 0));
    ASSERT_EQ(KorSavePositionToMemory(saved.data(), saved.size()), saved.size());
    EmuSettings.Spc7110 = 1;
    Spc7110State.Decoder.Active = 1;
    ASSERT_EQ(KorLoadPositionFromMemory(saved.data(), saved.size()), 1);
    EXPECT_EQ(Spc7110State.Decoder.Active, 0);
    EXPECT_EQ(Port(0x4800), 0);
    EXPECT_EQ(Read(0xE00000), SpcPattern(0x200000));
}

} // namespace
