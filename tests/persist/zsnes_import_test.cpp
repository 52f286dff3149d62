// ZSNES v0.6 save states: the states are built here byte by byte from the layout (little-endian
// fields at fixed file offsets), loaded through KorLoadPosition, and the machine's registers,
// memories, picture state and sound state are checked. Files cut short or misspelled fail without
// touching the running game; garbage values are brought into range.
#include <cstdlib>
#include <functional>
#include <random>

#include "core/io/dma.h"
#include "core/persist/freeze_fields.h"
#include "core/persist/zsnes_import.h"
#include "core/picture/ppu_ports.h"
#include "core/picture/ppu_state.h"
#include "core/picture/render_state.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "shell/game_files.h"
#include "tests/persist/freeze_fixture.h"

namespace {

// A state of the layout, all zero apart from the magic and the sound byte.
struct ZsnesFile {
    Bytes Data;

    ZsnesFile(bool sound, bool superFx = false, bool sa1 = false)
        : Data(KorZsnesStateBytes(sound, superFx, sa1), 0)
    {
        // Copies the magic without the string literal's terminating zero byte, so the first byte
        // after it stays zero until a test writes it.
        std::memcpy(Data.data(), ZSNES_STATE_MAGIC, sizeof ZSNES_STATE_MAGIC - 1);
        // Byte 36 is the sound flag; the file length from KorZsnesStateBytes already depends on
        // it, so the flag and the size always agree here.
        Data[36] = sound ? 1 : 0;
    }
    // Writes the low `bytes` bytes of `value` little-endian: Put(45, 2, 0x1FF0) stores 0xF0 at 45
    // and 0x1F at 46. Data.at throws std::out_of_range on an offset past the end, so a wrong
    // offset fails the test instead of writing outside the buffer.
    void Put(uint32_t offset, int bytes, uint32_t value)
    {
        for (int i = 0; i < bytes; i++)
            Data.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
    }
    // `count` bytes of a pattern that differs from its neighbours at every offset.
    void Fill(uint32_t offset, uint32_t count, uint32_t seed)
    {
        // Byte i is (i*7 + (i>>8)*3 + seed) mod 256, so neighbours differ by 7, or by 10 at a
        // 256-byte page boundary. The (i>>8)*3 term keeps pages from repeating: with seed 1, i=0
        // gives 1 and i=256 gives 0+3+1=4.
        for (uint32_t i = 0; i < count; i++)
            Data.at(offset + i) = static_cast<uint8_t>(i * 7 + (i >> 8) * 3 + seed);
    }
    // Returns a copy of bytes [offset, offset+count), which tests compare with the memories the
    // import filled.
    Bytes Slice(uint32_t offset, uint32_t count) const
    {
        return Bytes(Data.begin() + offset, Data.begin() + offset + count);
    }
};

constexpr uint32_t SPC = ZSNES_SPC_REGS_OFFSET;
constexpr uint32_t DSP = ZSNES_DSP_OFFSET;
// OAM is 544 bytes from here and CGRAM 512 bytes from CGRAM_OFFSET, as the fills below use them.
constexpr uint32_t OAM_OFFSET = 380;
constexpr uint32_t CGRAM_OFFSET = 1560;

// Each test starts from the dsp_tone cartridge running normally, with a native freeze file saved
// as a known good position. Each test also has the game's PC and bank, so imported states can
// resume in the game's own code.
class ZsnesImport : public FreezeTest {
  protected:
    void SetUp() override
    {
        FreezeTest::SetUp();
        // Without the cartridge there is no machine to load into, so the whole test is skipped
        // rather than failed.
        if (!Load("dsp_tone", 1)) GTEST_SKIP() << "the test cartridge dsp_tone is not built";
        Run(10);
        ValidPosition = PathOf("valid.000");
        // ValidPosition is loaded again after each rejected file to show the loader still works.
        ASSERT_EQ(KorSavePosition(ValidPosition.c_str()), 1);
        // Runnable writes these to offsets 55 and 44, and HeaderGivesTheRegisters expects
        // KorPcOffset to give the same PC back.
        GamePC = KorPcOffset(CPU);
        GamePB = CpuRegs.PB;
    }
    void TearDown() override
    {
        // SuperFxTailFillsBatteryRam turns this setting on; clearing it keeps it from reaching the
        // next test's cartridge.
        EmuSettings.SuperFx = 0;
        FreezeTest::TearDown();
    }

    // A state that runs on: the CPU continues in the game's code, native mode with interrupts off.
    ZsnesFile Runnable(bool sound) const
    {
        ZsnesFile f(sound);
        // Fixed header offsets: 29 scanline, 44 program bank, 45 stack pointer, 53 flags, 55 PC.
        f.Put(29, 2, 100); // ScanLine
        f.Put(44, 1, GamePB);
        f.Put(45, 2, 0x1FF0); // S
        // Bit 8 clear keeps native mode; bit 2 is the interrupt-disable flag.
        f.Put(53, 2, 0x0004); // P: I
        f.Put(55, 2, GamePC);
        // Offset 183 holds the visible line count; 224 is one of the two values the import keeps
        // (224 or 239).
        f.Put(183, 2, 224);
        // Offset 78 is the master level; 15 is the level at which the CGRAM test expects full
        // 5-bit colour.
        f.Put(78, 1, 15);
        // Different seeds for work RAM and video RAM, so a copy into the wrong memory shows up as
        // a mismatch.
        f.Fill(ZSNES_WORK_RAM_OFFSET, WORK_RAM_BYTES, 1);
        f.Fill(ZSNES_VIDEO_RAM_OFFSET, VIDEO_RAM_BYTES, 5);
        if (sound) {
            f.Fill(ZSNES_SOUND_OFFSET, SPC_RAM_BYTES, 9);
            // Control byte $F1 is zero, so the boot ROM is not mapped (see
            // BootRomFlagFollowsControlRegister).
            f.Put(ZSNES_SOUND_OFFSET + 0xF1, 1, 0x00);
            f.Put(ZSNES_SOUND_OFFSET + 0x400, 2, 0xFE2F); // BRA to itself
            // SPC PC 0x0400 points at the branch above, so the sound CPU loops in place while the
            // test runs.
            f.Put(SPC, 4, 0x0400);
            f.Put(SPC + 24, 1, 0xEF);
            // Timer periods at SPC+41..43 set to 1 each; a zero byte would stand for a period of
            // 256.
            f.Put(SPC + 41, 3, 0x010101);
        }
        return f;
    }
    // Writes the state to a file and loads it through the normal position loader, which returns 1
    // on success and 0 on failure. Messages is cleared first so a test sees only this load's
    // messages.
    int Import(const ZsnesFile& f, const std::string& name = "game.zst")
    {
        const std::string path = PathOf(name);
        WritePlain(path, f.Data);
        Messages.clear();
        return KorLoadPosition(path.c_str());
    }

    std::string ValidPosition;
    uint32_t GamePC = 0, GamePB = 0;
};

// ---- main CPU ----

struct CpuCase {
    const char* Name;
    // The 16-bit P has the emulation flag in bit 8; 0x10 marks 8-bit index registers, as the
    // expected X and Y show.
    uint16_t P;
    uint16_t A, X, Y;
    uint16_t ExpectedA, ExpectedX, ExpectedY; // an 8-bit index drops its high byte
};

class ZsnesCpu : public ZsnesImport, public ::testing::WithParamInterface<CpuCase> {};

// The header holds A at 41, DB at 43, S at 45, D at 47, X at 49, Y at 51 and P at 53; PB and PC
// come from Runnable.
TEST_P(ZsnesCpu, HeaderGivesTheRegisters)
{
    const CpuCase& c = GetParam();
    ZsnesFile f = Runnable(false);
    // Overrides Runnable's scanline 100 to show the header value is used.
    f.Put(29, 2, 200);
    f.Put(41, 2, c.A);
    f.Put(43, 1, 0x7E);
    f.Put(45, 2, 0x01E3);
    f.Put(47, 2, 0x4300);
    f.Put(49, 2, c.X);
    f.Put(51, 2, c.Y);
    f.Put(53, 2, c.P);
    ASSERT_EQ(Import(f), 1);
    // A well-formed file loads without any message.
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(CPU.ScanLine, 200u);
    EXPECT_EQ(CpuRegs.A, c.ExpectedA);
    EXPECT_EQ(CpuRegs.X, c.ExpectedX);
    EXPECT_EQ(CpuRegs.Y, c.ExpectedY);
    EXPECT_EQ(CpuRegs.DB, 0x7Eu);
    EXPECT_EQ(CpuRegs.PB, GamePB);
    EXPECT_EQ(CpuRegs.S, 0x01E3);
    EXPECT_EQ(CpuRegs.D, 0x4300);
    // Only the emulation bit is compared; the remaining flag bits are not checked here.
    EXPECT_EQ(CpuRegs.P & 0x100, c.P & 0x100);
    // The data bank is kept pre-shifted: 0x7E becomes 0x7E0000.
    EXPECT_EQ(CpuDispatch.BankDB, 0x7Eu << 16);
    EXPECT_EQ(KorPcOffset(CPU), GamePC);
    // Running afterwards shows the restored registers leave a machine that can go on executing.
    Run(2);
}

// Even in emulation mode A keeps all 16 bits (0x1234), while X and Y lose their high bytes like
// the 8-bit index case.
INSTANTIATE_TEST_SUITE_P(
    Modes, ZsnesCpu,
    ::testing::Values(CpuCase{"Native16", 0x0004, 0x1234, 0x5678, 0x9ABC, 0x1234, 0x5678, 0x9ABC},
                      CpuCase{"NativeIndex8", 0x0014, 0x1234, 0x5678, 0x9ABC, 0x1234, 0x0078, 0x00BC},
                      CpuCase{"Emulation", 0x0134, 0x1234, 0x5678, 0x9ABC, 0x1234, 0x0078, 0x00BC}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- I/O and picture block ----

struct ZsnesFieldCase {
    const char* Name;
    // Value is written as Bytes little-endian bytes at Offset. Read fetches the field after the
    // import, and Expected may differ from Value where the import converts it.
    uint32_t Offset;
    int Bytes;
    uint32_t Value;
    std::function<uint32_t()> Read;
    uint32_t Expected;
};

// Reads the shadow byte the memory map keeps for an I/O address.
uint32_t Shadow(uint16_t address) { return MemoryMap.RegisterShadow[address]; }

// Every field goes into one state; the values do not interfere with each other.
std::vector<ZsnesFieldCase> PictureFields()
{
    // Several entries show a conversion. MapAddr and CharAddr are halved (0x0800 to 0x0400). Bit 7
    // alone sets ForceBlank (0x8F to 1). MosaicSize is the value plus 1 (3 to 4). ObjCharGap is
    // the second table minus the base (0x6000 - 0x4000 = 0x2000). Byte 104 gives one BigTiles bit
    // per layer (0x05: layers 0 and 2). Byte 106 gives the mosaic bits (0x0A: layers 1 and 3).
    std::vector<ZsnesFieldCase> cases = {
        {"ShadowOf4210", 75, 1, 0x42, [] { return Shadow(0x4210); }, 0x42},
        {"IrqLine", 76, 2, 0x00C5, [] { return uint32_t(PPU.IrqLine); }, 0xC5},
        {"IrqColumn", 2599, 2, 0x00AB, [] { return uint32_t(PPU.IrqColumn); }, 0xAB},
        {"MasterLevel", 78, 1, 0x0F, [] { return uint32_t(PPU.MasterLevel); }, 15},
        {"ForceBlankIsBit7", 80, 1, 0x8F, [] { return uint32_t(PPU.ForceBlank); }, 1},
        {"ObjCharBase", 81, 2, 0x4000, [] { return uint32_t(PPU.ObjCharBase); }, 0x4000},
        {"ObjCharGapFromSecondTable", 85, 2, 0x6000, [] { return uint32_t(PPU.ObjCharGap); }, 0x2000},
        {"OamAddr", 97, 2, 0x0105, [] { return uint32_t(PPU.OamAddr); }, 0x105},
        {"OamAddrReload", 99, 2, 0x0102, [] { return uint32_t(PPU.OamAddrReload); }, 0x102},
        {"SpriteStart", 101, 1, 0x12, [] { return uint32_t(PPU.SpriteStart); }, 0x12},
        {"ScreenMode", 102, 1, 3, [] { return uint32_t(PPU.ScreenMode); }, 3},
        {"Bg3OnTop", 103, 1, 1, [] { return uint32_t(PPU.Bg3OnTop); }, 1},
        {"BigTilesBg1", 104, 1, 0x05, [] { return uint32_t(PPU.Layers[0].BigTiles); }, 1},
        {"BigTilesBg2", 104, 1, 0x05, [] { return uint32_t(PPU.Layers[1].BigTiles); }, 0},
        {"BigTilesBg3", 104, 1, 0x05, [] { return uint32_t(PPU.Layers[2].BigTiles); }, 1},
        {"MosaicSizeIsValuePlus1", 105, 1, 3, [] { return uint32_t(PPU.MosaicSize); }, 4},
        {"MosaicOnBg1", 106, 1, 0x0A, [] { return PPU.MosaicOn[0]; }, 0},
        {"MosaicOnBg2", 106, 1, 0x0A, [] { return PPU.MosaicOn[1]; }, 1},
        {"MosaicOnBg4", 106, 1, 0x0A, [] { return PPU.MosaicOn[3]; }, 1},
        {"MapAddrBg1", 107, 2, 0x0800, [] { return uint32_t(PPU.Layers[0].MapAddr); }, 0x0400},
        {"MapAddrBg2", 109, 2, 0x1000, [] { return uint32_t(PPU.Layers[1].MapAddr); }, 0x0800},
        {"MapAddrBg3", 111, 2, 0x7800, [] { return uint32_t(PPU.Layers[2].MapAddr); }, 0x3C00},
        {"MapAddrBg4", 113, 2, 0xF800, [] { return uint32_t(PPU.Layers[3].MapAddr); }, 0x7C00},
        {"MapShapeBg2", 140, 1, 1, [] { return uint32_t(PPU.Layers[1].MapShape); }, 1},
        {"MapShapeBg4", 142, 1, 3, [] { return uint32_t(PPU.Layers[3].MapShape); }, 3},
        {"CharAddrBg1", 143, 2, 0x2000, [] { return uint32_t(PPU.Layers[0].CharAddr); }, 0x1000},
        {"CharAddrBg4", 149, 2, 0xE000, [] { return uint32_t(PPU.Layers[3].CharAddr); }, 0x7000},
        {"ScrollXBg1", 151, 2, 0x0123, [] { return uint32_t(PPU.Layers[0].ScrollX); }, 0x0123},
        {"ScrollXBg4", 157, 2, 0x03FF, [] { return uint32_t(PPU.Layers[3].ScrollX); }, 0x03FF},
        {"ScrollYBg2", 163, 2, 0x0022, [] { return uint32_t(PPU.Layers[1].ScrollY); }, 0x0022},
        {"ScrollYBg3", 165, 2, 0x0133, [] { return uint32_t(PPU.Layers[2].ScrollY); }, 0x0133},
        {"VramAddr", 173, 2, 0x1234, [] { return uint32_t(PPU.VramAddr); }, 0x1234},
        {"CgramAddrAfterThePalette", 177, 1, 0x42, [] { return uint32_t(PPU.CgramAddr); }, 0x42},
        {"ShadowOf212C", 180, 1, 0x13, [] { return Shadow(0x212C); }, 0x13},
        {"ShadowOf212D", 181, 1, 0x04, [] { return Shadow(0x212D); }, 0x04},
        {"VisibleLines", 183, 2, 239, [] { return uint32_t(PPU.VisibleLines); }, 239},
        {"ShadowOf4202", 185, 1, 0x55, [] { return Shadow(0x4202); }, 0x55},
        {"ShadowOf4205", 187, 1, 0x77, [] { return Shadow(0x4205); }, 0x77},
        {"ShadowOf4214", 188, 1, 0x81, [] { return Shadow(0x4214); }, 0x81},
        {"ShadowOf4217", 191, 1, 0x84, [] { return Shadow(0x4217); }, 0x84},
        {"HCounterLatch", 192, 2, 0x0155, [] { return uint32_t(PPU.HCounterLatch); }, 0x155},
        {"VCounterLatch", 194, 2, 0x0106, [] { return uint32_t(PPU.VCounterLatch); }, 0x106},
        {"Win1Left", 199, 1, 0x10, [] { return uint32_t(PPU.Win1Left); }, 0x10},
        {"Win2Right", 202, 1, 0x40, [] { return uint32_t(PPU.Win2Right); }, 0x40},
        {"Mode7A", 214, 2, 0x0100, [] { return uint32_t(uint16_t(PPU.Mode7A)); }, 0x0100},
        {"Mode7B", 216, 2, 0xFF00, [] { return uint32_t(uint16_t(PPU.Mode7B)); }, 0xFF00},
        {"Mode7D", 220, 2, 0x8000, [] { return uint32_t(uint16_t(PPU.Mode7D)); }, 0x8000},
        {"Mode7Y", 224, 2, 0x1FFF, [] { return uint32_t(uint16_t(PPU.Mode7Y)); }, 0x1FFF},
        {"WramPortAddr", 233, 4, 0x0001ABCD, [] { return PPU.WramPortAddr; }, 0x1ABCD},
        {"FixedRed", 522, 1, 0x1F, [] { return uint32_t(PPU.FixedRed); }, 0x1F},
        {"FixedBlue", 524, 1, 0x01, [] { return uint32_t(PPU.FixedBlue); }, 0x01},
        {"ShadowOf2133", 2598, 1, 0x01, [] { return Shadow(0x2133); }, 0x01},
        // Through the register writes.
        {"Write4200", 74, 1, 0x30, [] { return Shadow(0x4200); }, 0x30},
        {"Write4200VTimer", 74, 1, 0x30, [] { return PPU.VTimerOn; }, 1},
        {"Write4200HTimer", 74, 1, 0x30, [] { return PPU.HTimerOn; }, 1},
        {"Write2123LowAndHighNibble", 203, 2, 0x0A03, [] { return Shadow(0x2123); }, 0xA3},
        {"Write2125LowAndHighNibble", 207, 2, 0x0C05, [] { return Shadow(0x2125); }, 0xC5},
        {"Write212A", 209, 1, 0x1B, [] { return Shadow(0x212A); }, 0x1B},
        {"Write212F", 212, 1, 0x11, [] { return Shadow(0x212F); }, 0x11},
        {"Write211AFlipX", 213, 1, 0xC3, [] { return PPU.Mode7FlipX; }, 1},
        {"Write211AOutside", 213, 1, 0xC3, [] { return uint32_t(PPU.Mode7Outside); }, 3},
        {"TimerIrqSources", 366, 1, 0x01, [] { return CPU.IrqSources & 3; }, 3},
        {"Write420C", 368, 1, 0x81, [] { return uint32_t(HdmaActiveMask); }, 0x81},
        {"Write2130", 526, 1, 0x32, [] { return Shadow(0x2130); }, 0x32},
        {"Write2131", 527, 1, 0xA1, [] { return Shadow(0x2131); }, 0xA1},
        // $2115 is written after the loaded step and before the address.
        {"Write2115Step", 2584, 1, 0x81, [] { return uint32_t(PPU.VramStep); }, 32},
        {"Write2115IncOnHigh", 2584, 1, 0x81, [] { return PPU.VramIncOnHigh; }, 1},
    };
    return cases;
}

// Every field goes into one state, so a field written to the wrong offset clobbers another and
// fails both checks.
TEST_F(ZsnesImport, IoAndPictureBlockGoesToItsRegisters)
{
    ZsnesFile f = Runnable(false);
    // Offset 169 holds the saved step; the $2115 byte at 2584 must win, giving a step of 32.
    f.Put(169, 2, 2); // a step of one word, replaced by the $2115 write
    f.Put(171, 1, 0);
    // Byte 172 set: the test below expects the prefetch word to be filled.
    f.Put(172, 1, 1);
    const std::vector<ZsnesFieldCase> cases = PictureFields();
    // Offsets shared by several cases (74, 104, 106, 213, 2584) are always given the same Value,
    // so the repeated writes agree.
    for (const ZsnesFieldCase& c : cases)
        f.Put(c.Offset, c.Bytes, c.Value);
    ASSERT_EQ(Import(f), 1);
    for (const ZsnesFieldCase& c : cases)
        EXPECT_EQ(c.Read(), c.Expected) << c.Name;
    // Byte 172 set: the read-ahead holds the word at the loaded address.
    EXPECT_EQ(Render.VramPrefetchWord, KorRemapVramAddress(PPU.VramAddr));
    // The H-timer sits at the loaded column, not at the one $4200 saw: 14 cycles into dot $AB.
    EXPECT_EQ(PPU.HTimerCycle, 0xAB * 4 + 14);
}

// The 128 bytes from offset 237 are the registers $4300-$437F, written one by one into the shadow
// and the DMA channels.
TEST_F(ZsnesImport, DmaRegistersAreWrittenInAddressOrder)
{
    ZsnesFile f = Runnable(false);
    // A varying pattern catches any register stored at the wrong address.
    f.Fill(237, 128, 0x21);
    f.Put(237, 1, 0xC0); // $4300: B to A, indirect
    ASSERT_EQ(Import(f), 1);
    for (uint32_t i = 0; i < 128; i++)
        ASSERT_EQ(Shadow(uint16_t(0x4300 + i)), f.Data[237 + i]) << "register $43" << std::hex << i;
    EXPECT_EQ(DmaChannels[0].ToCpu, 1u);
    EXPECT_EQ(DmaChannels[0].Indirect, 1u);
    // Channel 1's byte count comes from $4315 (low) and $4316 (high).
    EXPECT_EQ(DmaChannels[1].ByteCount, uint16_t(f.Data[237 + 0x15] | f.Data[237 + 0x16] << 8));
    EXPECT_EQ(CPU.IrqSources & 3, 0u); // byte 366 is 0
}

struct SizeCase {
    // Small and Large are the sprite sizes at offsets 89 and 90; Expected is the size selection
    // the import chooses for them.
    uint8_t Small, Large, Expected;
};

TEST_F(ZsnesImport, SpriteSizesGiveTheSizeSelection)
{
    static const SizeCase cases[] = {{1, 4, 0}, {2, 4, 6}, {1, 16, 1}, {4, 16, 3}, {1, 8, 2},
                                     {4, 8, 4}, {2, 8, 5}, {1, 2, 2},  {4, 0, 4},  {8, 0, 5}};
    for (const SizeCase& c : cases) {
        // A fresh state per row, so one row's result cannot carry into the next.
        ZsnesFile f = Runnable(false);
        f.Put(89, 1, c.Small);
        f.Put(90, 1, c.Large);
        ASSERT_EQ(Import(f), 1);
        EXPECT_EQ(PPU.ObjSizeSel, c.Expected) << "small " << int(c.Small) << " large " << int(c.Large);
    }
}

TEST_F(ZsnesImport, OamAndCgramAreRebuiltThroughThePorts)
{
    ZsnesFile f = Runnable(false);
    f.Fill(OAM_OFFSET, 544, 0x33);
    f.Put(OAM_OFFSET + 4, 4, 0xF3235040); // sprite 1: X $40, Y $50, tile $23, attributes $F3
    f.Put(OAM_OFFSET + 512, 1, 0x0C);     // sprite 1: X bit 8 and large
    f.Fill(CGRAM_OFFSET, 512, 0x5A);
    f.Put(CGRAM_OFFSET, 2, 0x7FFF);     // white
    f.Put(CGRAM_OFFSET + 2, 2, 0x001F); // red
    // Bit 15 is not part of a colour; the CGRAM check below expects it dropped (0xFFE0 becomes
    // 0x7FE0).
    f.Put(CGRAM_OFFSET + 4, 2, 0xFFE0); // green and blue, bit 15 set
    ASSERT_EQ(Import(f), 1);

    // OAM bytes are stored exactly as saved; the decoded sprites come from the same port writes.
    EXPECT_TRUE(Bytes(PPU.Oam, PPU.Oam + 544) == f.Slice(OAM_OFFSET, 544));
    const SpriteEntry& s = PPU.Sprites[1];
    // X bit 8 set makes X 0x140, kept as a signed 9-bit value: 0x40 - 256 = -192.
    EXPECT_EQ(s.X, 0x40 - 256);
    EXPECT_EQ(s.Y, 0x50);
    // Attribute 0xF3 has bit 0 set, which gives tile bit 8: 0x100 | 0x23 = 0x123.
    EXPECT_EQ(s.Tile, 0x123);
    // From 0xF3: palette is bits 1-3 ((0xF3 >> 1) & 7 = 1), priority is bits 4-5 (3), and bits 6
    // and 7 set both flips.
    EXPECT_EQ(s.Palette, 1);
    EXPECT_EQ(s.Pri, 3);
    EXPECT_EQ(s.FlipH, 1);
    EXPECT_EQ(s.FlipV, 1);
    EXPECT_EQ(s.Large, 1);
    // The rebuilt OAM marks the sprite list dirty so the renderer rebuilds it.
    EXPECT_EQ(Render.SpriteListDirty, 1u);

    // Each entry is the file's little-endian word with bit 15 cleared.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(PPU.Cgram[i],
                  (f.Data[CGRAM_OFFSET + 2 * i] | f.Data[CGRAM_OFFSET + 2 * i + 1] << 8) & 0x7FFF)
            << "entry " << i;
    // Level 15: output components equal the 5-bit ones (green field holds green x 2).
    EXPECT_EQ(Render.Colour16[0], 0xFFDF);
    EXPECT_EQ(Render.Colour16[1], 0xF800);
    EXPECT_EQ(Render.Colour16[2], 0x07DF);
    EXPECT_EQ(PPU.CgramAddr, 0); // byte 177
    Run(2);
}

TEST_F(ZsnesImport, MemoriesAreLoaded)
{
    // The work and video RAM offsets are the same whether or not the file has a sound part.
    for (const bool sound : {false, true}) {
        const ZsnesFile f = Runnable(sound);
        ASSERT_EQ(Import(f), 1);
        EXPECT_TRUE(Bytes(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES) ==
                    f.Slice(ZSNES_WORK_RAM_OFFSET, WORK_RAM_BYTES))
            << "sound " << sound;
        EXPECT_TRUE(Bytes(MemoryMap.VideoRam, MemoryMap.VideoRam + VIDEO_RAM_BYTES) ==
                    f.Slice(ZSNES_VIDEO_RAM_OFFSET, VIDEO_RAM_BYTES))
            << "sound " << sound;
        // Running between the two loads shows each loaded state can execute.
        Run(2);
    }
}

// ---- sound ----

TEST_F(ZsnesImport, SpcRegistersTimersAndRam)
{
    ZsnesFile f = Runnable(true);
    f.Put(ZSNES_SOUND_OFFSET + 0xF1, 1, 0x80); // boot ROM mapped
    f.Put(ZSNES_SOUND_OFFSET + 0xF2, 1, 0x33);
    // Only the low 16 bits of the 4-byte SPC PC are kept: 0x00012345 gives 0x2345.
    f.Put(SPC, 4, 0x00012345);
    f.Put(SPC + 4, 1, 0x11);
    f.Put(SPC + 8, 1, 0x22);
    f.Put(SPC + 12, 1, 0x33);
    // Byte SPC+16 is the status word; 0x02 is the Z flag, read back through KorSpcPackPsw.
    f.Put(SPC + 16, 1, 0x02); // Z
    f.Put(SPC + 24, 1, 0xCF);
    f.Put(SPC + 32, 4, 100);
    // The four bytes go to the ports read by the main CPU: byte 0 is 0xAA, byte 3 is 0xDD.
    f.Put(SPC + 36, 4, 0xDDCCBBAA);
    // 0x05 has bits 0 and 2 set, so timers 0 and 2 run and timer 1 stays off.
    f.Put(SPC + 40, 1, 0x05);
    f.Put(SPC + 41, 3, 0x800010); // periods 16, 0 (256), 128
    // Timer counts 3, 0 and 7, one byte each.
    f.Put(SPC + 44, 3, 0x070003);
    // These 64 bytes are the RAM that the mapped boot ROM hides.
    f.Fill(SPC + 48, 64, 0x44);
    ASSERT_EQ(Import(f), 1);

    EXPECT_EQ(EmuSettings.SoundEmulation, 1);
    EXPECT_EQ(SpcCore.SpcRunning, 1);
    EXPECT_EQ(SpcRegisters.RegPc, 0x2345);
    // The fetch pointer is derived from the PC and points into sound RAM.
    EXPECT_EQ(SpcCore.PcPtr, SpcRam + 0x2345);
    EXPECT_EQ(SpcRegisters.RegA, 0x11);
    EXPECT_EQ(SpcRegisters.RegX, 0x22);
    EXPECT_EQ(SpcRegisters.RegY, 0x33);
    EXPECT_EQ(SpcRegisters.RegSp, 0xCF);
    EXPECT_EQ(KorSpcPackPsw() & 0x02, 0x02);
    EXPECT_EQ(APU.ApuClock, 100);
    EXPECT_EQ(APU.PortsToCpu[0], 0xAA);
    EXPECT_EQ(APU.PortsToCpu[3], 0xDD);
    const int32_t on[3] = {1, 0, 1}, period[3] = {16, 256, 128}, count[3] = {3, 0, 7};
    for (int t = 0; t < 3; t++) {
        EXPECT_EQ(APU.TimerOn[t], on[t]) << "timer " << t;
        EXPECT_EQ(APU.TimerPeriod[t], period[t]) << "timer " << t;
        EXPECT_EQ(APU.TimerCount[t], count[t]) << "timer " << t;
        // Every timer is marked touched after the load, whether it is on or off.
        EXPECT_EQ(APU.TimerTouched[t], 1) << "timer " << t;
    }
    EXPECT_TRUE(Bytes(APU.RamUnderBootRom, APU.RamUnderBootRom + 64) == f.Slice(SPC + 48, 64));
    EXPECT_EQ(APU.BootRomMapped, 1);

    // Sound RAM as saved, with the timer periods in $FA-$FC and the DSP address back in $F2.
    Bytes expected = f.Slice(ZSNES_SOUND_OFFSET, SPC_RAM_BYTES);
    // The timer period registers replace the fill pattern at $FA-$FC; $F2 keeps the file's 0x33.
    expected[0xFA] = 0x10, expected[0xFB] = 0x00, expected[0xFC] = 0x80;
    EXPECT_TRUE(Bytes(SpcRam, SpcRam + SPC_RAM_BYTES) == expected);
    Run(2);
}

// Runnable leaves $F1 at zero, so the boot ROM flag is clear; with 0x80 in the previous test it is
// set.
TEST_F(ZsnesImport, BootRomFlagFollowsControlRegister)
{
    ZsnesFile f = Runnable(true);
    ASSERT_EQ(Import(f), 1);
    EXPECT_EQ(APU.BootRomMapped, 0);
}

// A DSP block: voice 0 with ADSR on sample 3, voice 1 set up but not keyed, echo volume set.
ZsnesFile WithDspBlock(ZsnesFile f, uint8_t flg)
{
    // Voice registers start at DSP + 0x10 * voice: left volume 0x40, right volume 0x30.
    f.Put(DSP + 0x00, 2, 0x3040);   // voice 0 volume
    // Pitch 0x1000; the test expects PitchHz to be 8 times the register.
    f.Put(DSP + 0x02, 2, 0x1000);   // voice 0 pitch
    // Bytes 03 8F E0 go to registers 4, 5 and 6.
    f.Put(DSP + 0x04, 4, 0xE08F03); // SRCN 3, ADSR1, ADSR2
    f.Put(DSP + 0x10, 2, 0x2020);   // voice 1 volume
    f.Put(DSP + 0x12, 2, 0x0800);
    f.Put(DSP + 0x14, 4, 0xE08F01);
    f.Put(DSP + DSP_MVOLL, 1, 0x7F);
    f.Put(DSP + DSP_MVOLR, 1, 0x7F);
    f.Put(DSP + DSP_EVOLL, 1, 0x40);
    f.Put(DSP + DSP_EVOLR, 1, 0x30);
    f.Put(DSP + DSP_EFB, 1, 0x20);
    f.Put(DSP + DSP_ESA, 1, 0x60);
    f.Put(DSP + DSP_EDL, 1, 0x02);
    // DIR 0x02 puts the sample directory at 0x02 * 0x100 = $0200.
    f.Put(DSP + DSP_DIR, 1, 0x02);
    // KON bit 0 keys voice 0 only, so voice 1 keeps its registers but stays silent.
    f.Put(DSP + DSP_KON, 1, 0x01);
    f.Put(DSP + DSP_KOF, 1, 0x01); // not replayed: it would stop voice 0 again
    f.Put(DSP + DSP_FLG, 1, flg);
    f.Put(DSP + 0x0F, 1, 0x7F); // first FIR tap
    // Sample 3's start in the directory at $0200.
    f.Put(ZSNES_SOUND_OFFSET + 0x200 + 3 * 4, 2, 0x1234);
    return f;
}

struct FlgCase {
    const char* Name;
    uint8_t Flg;
    // StoredFlg is the FLG the DSP keeps after the load: the file's value with bit 7 cleared (0xA0
    // to 0x20, 0xE0 to 0x60).
    uint8_t StoredFlg;
    // Muted follows FLG bit 6: only the 0xE0 case sets it.
    int32_t Muted;
};

class ZsnesDsp : public ZsnesImport, public ::testing::WithParamInterface<FlgCase> {};

TEST_P(ZsnesDsp, RegistersAreReplayedAndKeyedVoicesStart)
{
    const FlgCase& c = GetParam();
    const ZsnesFile f = WithDspBlock(Runnable(true), c.Flg);
    ASSERT_EQ(Import(f), 1);
    for (int r = 0; r < 0x80; r++) {
        // These four registers are handled apart from the plain replay, so they are checked
        // separately below.
        if (r == DSP_KON || r == DSP_KOF || r == DSP_FLG || r == DSP_ENDX) continue;
        EXPECT_EQ(APU.DspRegs[r], f.Data[DSP + r]) << "register $" << std::hex << r;
    }
    EXPECT_EQ(APU.DspRegs[DSP_FLG], c.StoredFlg);
    // KOF is stored as zero, since replaying it would stop voice 0 again.
    EXPECT_EQ(APU.DspRegs[DSP_KOF], 0);
    EXPECT_EQ(APU.DspRegs[DSP_KON] & 1, 1);
    EXPECT_EQ(MixerState.Muted, c.Muted);

    // Voice 0 starts at the beginning of its sample with its registers in place (a soft reset by
    // FLG bit 7 would have cleared volume and pitch).
    const Voice& v0 = DspState.Voices[0];
    EXPECT_NE(v0.Stage, STAGE_SILENT);
    // BlockAddr is the start from directory entry 3, and BlockIndex 0 is the first sample of that
    // block.
    EXPECT_EQ(v0.BlockAddr, 0x1234);
    EXPECT_EQ(v0.BlockIndex, 0u);
    EXPECT_EQ(v0.SourceNumber, 3);
    EXPECT_EQ(v0.VolL, 0x40);
    EXPECT_EQ(v0.VolR, 0x30);
    EXPECT_EQ(v0.PitchHz, 0x1000 * 8);
    EXPECT_EQ(DspState.Voices[1].Stage, STAGE_SILENT);
    EXPECT_EQ(DspState.EchoVolL, 0x40);
    EXPECT_EQ(DspState.EchoFeedback, 0x20);
    // Replaying the registers leaves $F2 holding the file's byte.
    EXPECT_EQ(SpcRam[0xF2], f.Data[ZSNES_SOUND_OFFSET + 0xF2]);
    Run(3);
}

INSTANTIATE_TEST_SUITE_P(Flags, ZsnesDsp,
                         ::testing::Values(FlgCase{"Plain", 0x20, 0x20, 0},
                                           FlgCase{"SoftResetBitIsCleared", 0xA0, 0x20, 0},
                                           FlgCase{"MutedStaysMuted", 0xE0, 0x60, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ZsnesImport, StateSavedWithSoundOffLoadsWithSoundOff)
{
    // Sound starts on, so the later check shows the import turned it off.
    ASSERT_EQ(EmuSettings.SoundEmulation, 1);
    const ZsnesFile f = Runnable(false);
    // A file saved without sound ends where the sound part would begin.
    ASSERT_EQ(f.Data.size(), ZSNES_SOUND_OFFSET);
    ASSERT_EQ(Import(f), 1);
    EXPECT_EQ(EmuSettings.SoundEmulation, 0);
    EXPECT_EQ(SpcCore.SpcRunning, 0);
    EXPECT_EQ(MixerState.Muted, 1);
    Run(3);
    // A state with sound brings it back.
    ASSERT_EQ(Import(Runnable(true)), 1);
    EXPECT_EQ(EmuSettings.SoundEmulation, 1);
    EXPECT_EQ(SpcCore.SpcRunning, 1);
}

// ---- cartridge tails ----

TEST_F(ZsnesImport, Sa1TailFillsTheSa1Records)
{
    // With this setting on, the import expects the extra tail after the sound offset.
    EmuSettings.Sa1 = 1;
    // No sound part, so the tail begins at ZSNES_SOUND_OFFSET.
    ZsnesFile f(false, false, true);
    f.Put(29, 2, 10);
    const uint32_t at = ZSNES_SOUND_OFFSET;
    f.Put(at + 592, 2, 0x1111);
    f.Put(at + 596, 2, 0x2222);
    f.Put(at + 600, 2, 0x3333);
    f.Put(at + 604, 2, 0x4400);
    f.Put(at + 608, 1, 0x7E);
    f.Put(at + 612, 1, 0xC0);
    f.Put(at + 616, 2, 0x01FF);
    // Byte 620 is the low byte of P and byte 624 the emulation flag, which gives P = 0x0134.
    f.Put(at + 620, 1, 0x34);
    f.Put(at + 624, 1, 0x01);
    // Only the low 16 bits go to PC (0x8123); PB comes from byte 612.
    f.Put(at + 636, 4, 0x00C08123);
    // 2048 bytes from offset 692 of the tail become the shadow registers $3000-$37FF.
    f.Fill(at + 692, 2048, 0x61);
    // The 64 KiB after the fixed block become battery RAM.
    f.Fill(at + ZSNES_SA1_BLOCK_BYTES, 0x10000, 0x17);
    ASSERT_EQ(Import(f), 1);
    const CpuRegsRecord& r = Sa1FreezeRegs;
    EXPECT_EQ(r.A, 0x1111);
    EXPECT_EQ(r.X, 0x2222);
    EXPECT_EQ(r.Y, 0x3333);
    EXPECT_EQ(r.D, 0x4400);
    EXPECT_EQ(r.DB, 0x7Eu);
    EXPECT_EQ(r.PB, 0xC0u);
    EXPECT_EQ(r.S, 0x01FF);
    EXPECT_EQ(r.P, 0x0134);
    EXPECT_EQ(r.PC, 0x8123u);
    EXPECT_TRUE(Bytes(MemoryMap.RegisterShadow + 0x3000, MemoryMap.RegisterShadow + 0x3800) ==
                f.Slice(at + 692, 2048));
    EXPECT_TRUE(Bytes(MemoryMap.BatteryRam, MemoryMap.BatteryRam + 0x10000) ==
                f.Slice(at + ZSNES_SA1_BLOCK_BYTES, 0x10000));
}

TEST_F(ZsnesImport, SuperFxTailFillsBatteryRam)
{
    EmuSettings.SuperFx = 1;
    // With sound on, this tail starts at ZSNES_SOUND_END.
    ZsnesFile f(true, true, false);
    // The same nonzero timer periods as Runnable.
    f.Put(SPC + 41, 3, 0x010101);
    f.Fill(ZSNES_SOUND_END, 0x10000, 0x29);
    f.Fill(ZSNES_SOUND_END + 0x10000, 0x10000, 0x71); // skipped
    ASSERT_EQ(Import(f), 1);
    EXPECT_TRUE(Bytes(MemoryMap.BatteryRam, MemoryMap.BatteryRam + 0x10000) ==
                f.Slice(ZSNES_SOUND_END, 0x10000));
}

// ---- bad files ----

struct BadFileCase {
    const char* Name;
    // Make builds the bad bytes from a state with sound and one without. Sa1 turns the SA-1
    // setting on for a case that needs the tail.
    std::function<Bytes(const ZsnesFile& withSound, const ZsnesFile& withoutSound)> Make;
    bool Sa1 = false;
};

class ZsnesBadFile : public ZsnesImport, public ::testing::WithParamInterface<BadFileCase> {};

// Each bad file is tried on the importer directly and then through the position loader. Both must
// fail without changing the machine.
TEST_P(ZsnesBadFile, FailsAndLeavesTheGameAsItWas)
{
    const BadFileCase& c = GetParam();
    // Set before the snapshot, so the tail case is judged with the setting that demands the tail.
    EmuSettings.Sa1 = c.Sa1;
    const Bytes bytes = c.Make(Runnable(true), Runnable(false));
    const std::string path = PathOf("bad.zst");
    WritePlain(path, bytes);
    const MachineSnapshot before = TakeSnapshot();
    // The in-memory importer rejects the bytes on its own, before any file handling.
    EXPECT_EQ(KorImportZsnesState(bytes.data(), bytes.size()), 0);
    Messages.clear();
    EXPECT_EQ(KorLoadPosition(path.c_str()), 0);
    ASSERT_EQ(Messages.size(), 1u);
    // Exactly one message, with code 13, for a rejected file.
    EXPECT_EQ(Messages[0].Code, 13);
    ExpectSameMachine(before, TakeSnapshot());
    // The sound part or flag of a rejected file must not switch sound emulation.
    EXPECT_EQ(EmuSettings.SoundEmulation, 1);
    EmuSettings.Sa1 = 0;
    Run(3);
    // After the failures a valid native position still loads.
    EXPECT_EQ(KorLoadPosition(ValidPosition.c_str()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ZsnesBadFile,
    ::testing::Values(
        BadFileCase{"MagicCutShort", [](const ZsnesFile& s, const ZsnesFile&) { return Cut(s.Data, 20); }},
        BadFileCase{"HeaderCutShort", [](const ZsnesFile& s, const ZsnesFile&) { return Cut(s.Data, 63); }},
        BadFileCase{"HeaderOnly", [](const ZsnesFile& s, const ZsnesFile&) { return Cut(s.Data, 64); }},
        BadFileCase{"CutInWorkRam", [](const ZsnesFile& s, const ZsnesFile&) { return Cut(s.Data, 100000); }},
        BadFileCase{"SoundOffCutByOneByte",
                    [](const ZsnesFile&, const ZsnesFile& q) { return Cut(q.Data, q.Data.size() - 1); }},
        BadFileCase{"SoundPartsMissing",
                    [](const ZsnesFile& s, const ZsnesFile&) { return Cut(s.Data, ZSNES_SOUND_OFFSET); }},
        BadFileCase{"DspBlockCutByOneByte",
                    [](const ZsnesFile& s, const ZsnesFile&) { return Cut(s.Data, s.Data.size() - 1); }},
        BadFileCase{"OtherVersion",
                    [](const ZsnesFile& s, const ZsnesFile&) {
                        Bytes b = s.Data;
                        // Changes byte 25, which the other tests keep when they fill from byte 26.
                        b[25] = '5';
                        return b;
                    }},
        BadFileCase{"Sa1TailMissing", [](const ZsnesFile& s, const ZsnesFile&) { return s.Data; }, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ZsnesImport, BytesPastTheLastPartAreIgnored)
{
    ZsnesFile f = Runnable(true);
    // 5000 extra bytes of 0xEE after the last part.
    f.Data.resize(f.Data.size() + 5000, 0xEE);
    ASSERT_EQ(Import(f), 1);
    EXPECT_TRUE(Messages.empty());
    Run(2);
}

// Every loaded value that indexes memory or bounds a loop is brought into range.
TEST_F(ZsnesImport, AllOnesStateIsBroughtIntoRange)
{
    ZsnesFile f(true);
    // Bytes before 26 keep the magic; everything after, the sound flag included, becomes 0xFF.
    std::fill(f.Data.begin() + 26, f.Data.end(), 0xFF);
    ASSERT_EQ(Import(f), 1);
    EXPECT_LE(CPU.ScanLine, KorLastScanLine());
    EXPECT_LE(CpuRegs.PC, 0xFFFFu);
    EXPECT_LE(CpuRegs.P, 0x1FF);
    // Only 1, 32 and 128 are accepted as video RAM steps.
    EXPECT_TRUE(PPU.VramStep == 1 || PPU.VramStep == 32 || PPU.VramStep == 128);
    EXPECT_LE(PPU.IrqLine, 0x1FF);
    EXPECT_LE(PPU.IrqColumn, 0x1FF);
    EXPECT_LE(PPU.OamAddr, 0x1FF);
    EXPECT_LE(PPU.MosaicSize, 16);
    EXPECT_LE(PPU.ScreenMode, 7);
    EXPECT_LE(PPU.WramPortAddr, 0x1FFFFu);
    EXPECT_TRUE(PPU.VisibleLines == 224 || PPU.VisibleLines == 239);
    EXPECT_LE(PPU.FixedRed, 31);
    for (const LayerRegs& layer : PPU.Layers) {
        // Map addresses keep only bits 10-14 and character addresses only bits 12-14.
        EXPECT_EQ(layer.MapAddr & ~0x7C00, 0);
        EXPECT_EQ(layer.CharAddr & ~0x7000, 0);
        EXPECT_LE(layer.MapShape, 3);
    }
    EXPECT_LE(SpcRegisters.RegPc, 0xFFFF);
    for (int t = 0; t < 3; t++) {
        EXPECT_GE(APU.TimerPeriod[t], 1);
        EXPECT_LE(APU.TimerPeriod[t], 256);
        // Each period lies in 1..256 and each count is no larger than its period.
        EXPECT_LE(APU.TimerCount[t], APU.TimerPeriod[t]);
    }
    // The SPC clock is kept within two lines' worth of cycles either way.
    EXPECT_LE(std::abs(APU.ApuClock), 2 * EmuSettings.CyclesPerLine);
    Run(5);
}

TEST_F(ZsnesImport, RandomStatesLoadAndRun)
{
    // A fixed seed, so each run tests the same six states.
    std::mt19937 random(20061213);
    for (int round = 0; round < 6; round++) {
        ZsnesFile f(round % 2 == 0);
        for (size_t i = 26; i < f.Data.size(); i++)
            f.Data[i] = static_cast<uint8_t>(random());
        // Even rounds store 1, 3 and 5 in the sound byte, so values other than 1 are tried. Odd
        // rounds store 0 to match their shorter file.
        f.Data[36] = static_cast<uint8_t>(round % 2 == 0 ? 1 + round : 0);
        ASSERT_EQ(Import(f), 1) << "round " << round;
        Run(2);
    }
}

// The imported machine is complete: saved as a freeze file and loaded back, it runs on exactly.
// (No voice sounds: a playing voice's block is decoded afresh after a load.)
TEST_F(ZsnesImport, ImportedStateSavesAndLoadsAsAPosition)
{
    ZsnesFile f = Runnable(true);
    f.Fill(OAM_OFFSET, 544, 0x33);
    f.Fill(CGRAM_OFFSET, 512, 0x5A);
    // $2115 byte 0x80 and IrqColumn 200 put state into the step and timer settings that the freeze
    // file must carry.
    f.Put(2584, 1, 0x80);
    f.Put(74, 1, 0x10); // H-timer on
    f.Put(2599, 2, 200);
    ASSERT_EQ(Import(f), 1);
    // One run after the import, so the saved position is taken from a running machine.
    Run(1);
    const std::string path = PathOf("imported.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    Run(3);
    const MachineSnapshot after = TakeSnapshot();
    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    Run(3);
    // Running the same length from the reloaded file must give the same machine as the first run.
    ExpectSameMachine(after, TakeSnapshot());
}

} // namespace
