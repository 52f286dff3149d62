// Import of the older freeze-file layout ("#!korold"). The files are built here from the old byte
// layout: the running machine's state written into the old records, then single fields set at their
// old byte positions.
#include <functional>

#include "core/io/dma.h"
#include "core/persist/freeze_stream.h"
#include "core/persist/old_freeze.h"
#include "core/picture/ppu_state.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "shell/game_files.h"
#include "tests/persist/freeze_fixture.h"

namespace {

// Old record sizes and positions, as the old layout defines them.
constexpr size_t CPU_BYTES = 92, REG_BYTES = 16, PPU_BYTES = 3260, DMA_BYTES = 320;
// The last APU field, timer 1's switch at 240, is four bytes and ends at 244. The SPC700 PC at
// bytes 6 and 7 ends the 8-byte ARE record.
constexpr size_t APU_BYTES = 244, ARE_BYTES = 8, SOU_BYTES = 66896;
// Voice n's record starts at 48 + 8356 * n inside SOU. Eight voices end at 48 + 8356 * 8 = 66896,
// exactly SOU_BYTES.
constexpr size_t VOICE_BASE = 48, VOICE_BYTES = 8356;
// Sprite n starts at 666 + 14 * n inside PPU. All 128 end at 666 + 1792 = 2458, just after the
// palette ending at 664 and before the field at 2480.
constexpr size_t SPRITE_BASE = 666, SPRITE_BYTES = 14;

// Writes the low byte first: 0xBEEF in two bytes becomes EF BE. at() throws on an offset past the
// block's end, so a wrong position fails the test instead of writing elsewhere.
void PutLittle(Bytes& data, size_t offset, int bytes, uint64_t value)
{
    for (int i = 0; i < bytes; i++)
        data.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Deterministic filler that differs by seed. i * 7 alone repeats every 256 bytes, so the (i >> 8)
// * 13 term shifts each page: byte 256 is seed + 13 while byte 0 is seed.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes out(size);
    for (size_t i = 0; i < size; i++)
        out[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13 + seed);
    return out;
}

// The running machine as an old file of `version`.
FreezeImage OldImageOfMachine(int version, bool sound)
{
    // The header is printed with four digits, e.g. version 4 gives 14 characters. With the
    // terminating zero that fits in 16, and HeaderDecidesWhetherTheFileIsOld relies on the length
    // 14.
    FreezeImage image;
    char header[16];
    std::snprintf(header, sizeof header, "#!korold:%04d\n", version);
    image.Header = header;
    const std::string& name = MemoryMap.RomFileName;
    // The name block ends with a zero byte after the file name.
    image.Blocks.push_back({"NAM", Bytes(name.begin(), name.end()) + Bytes{0}});
    image.Blocks.push_back({"HiR", Bytes(65, 0)});

    // Every byte not set below stays zero, so a field the loader reads from an unset position
    // loads as 0.
    Bytes cpu(CPU_BYTES, 0);
    PutLittle(cpu, 0, 4, CPU.PendingFlags);
    PutLittle(cpu, 16, 4, CPU.NmiRaised);
    PutLittle(cpu, 20, 4, CPU.IrqSources);
    PutLittle(cpu, 24, 4, CPU.WaiActive);
    PutLittle(cpu, 32, 1, CPU.NextEventKind);
    PutLittle(cpu, 48, 2, CPU.FastRomCost);
    // Version 3 holds the counters as 16-bit words at 4, 6, 10, 44 and 46, and the casts keep only
    // their low half. Other versions use 32-bit fields from 68.
    if (version == 3) {
        PutLittle(cpu, 4, 2, static_cast<uint16_t>(CPU.CycleCount));
        PutLittle(cpu, 6, 2, static_cast<uint16_t>(CPU.NextEventCycle));
        PutLittle(cpu, 10, 2, CPU.ScanLine);
        PutLittle(cpu, 44, 2, CPU.FetchCost);
        PutLittle(cpu, 46, 2, CPU.FetchCost2);
    } else {
        PutLittle(cpu, 68, 4, static_cast<uint32_t>(CPU.CycleCount));
        PutLittle(cpu, 72, 4, static_cast<uint32_t>(CPU.NextEventCycle));
        PutLittle(cpu, 76, 4, CPU.ScanLine);
        PutLittle(cpu, 80, 4, CPU.FetchCost);
        PutLittle(cpu, 84, 4, CPU.FetchCost2);
    }
    image.Blocks.push_back({"CPU", cpu});

    Bytes reg(REG_BYTES, 0);
    PutLittle(reg, 0, 1, CpuRegs.PB);
    PutLittle(reg, 1, 1, CpuRegs.DB);
    PutLittle(reg, 2, 2, CpuRegs.P);
    PutLittle(reg, 4, 2, CpuRegs.A);
    PutLittle(reg, 6, 2, CpuRegs.D);
    PutLittle(reg, 8, 2, CpuRegs.S);
    PutLittle(reg, 10, 2, CpuRegs.X);
    PutLittle(reg, 12, 2, CpuRegs.Y);
    // The PC is stored as the offset KorPcOffset gives, not as a pointer.
    PutLittle(reg, 14, 2, KorPcOffset(CPU));
    image.Blocks.push_back({"REG", reg});

    Bytes ppu(PPU_BYTES, 0);
    PutLittle(ppu, 0, 1, PPU.ScreenMode);
    PutLittle(ppu, 2, 1, PPU.MasterLevel);
    PutLittle(ppu, 8, 1, PPU.VramStep);
    for (int bg = 0; bg < 4; bg++) {
        PutLittle(ppu, 26 + 32 * bg, 2, PPU.Layers[bg].MapAddr);
        PutLittle(ppu, 42 + 32 * bg, 2, PPU.Layers[bg].CharAddr);
    }
    // 256 colours of two bytes from 152 end at 664.
    for (int c = 0; c < 256; c++)
        PutLittle(ppu, 152 + 2 * c, 2, PPU.Cgram[c]);
    PutLittle(ppu, 2512, 2, PPU.VisibleLines);
    PutLittle(ppu, 2524, 4, PPU.ForceBlank);
    image.Blocks.push_back({"PPU", ppu});
    image.Blocks.push_back({"DMA", Bytes(DMA_BYTES, 0)});
    image.Blocks.push_back({"VRA", Bytes(MemoryMap.VideoRam, MemoryMap.VideoRam + VIDEO_RAM_BYTES)});
    image.Blocks.push_back({"RAM", Bytes(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES)});
    // Only the first 0x10000 bytes of battery RAM go into the file; MemoryBlocksAndTimerTwo checks
    // that the rest survives a load.
    image.Blocks.push_back({"SRA", Bytes(MemoryMap.BatteryRam, MemoryMap.BatteryRam + 0x10000)});
    image.Blocks.push_back(
        {"FIL", Bytes(MemoryMap.RegisterShadow, MemoryMap.RegisterShadow + REGISTER_SHADOW_BYTES)});
    // A silent image ends after FIL, which is the layout FileWithoutSoundBlocksLoadsWithSoundOff
    // expects to turn sound off.
    if (!sound) return image;

    Bytes apu(APU_BYTES, 0);
    PutLittle(apu, 0, 4, static_cast<uint32_t>(APU.ApuClock));
    PutLittle(apu, 4, 4, APU.BootRomMapped);
    PutLittle(apu, 8, 4, APU.ApuMiscFlags);
    PutLittle(apu, 12, 1, APU.VoicesKeyed);
    for (int i = 0; i < 4; i++)
        PutLittle(apu, 13 + i, 1, APU.PortsToCpu[i]);
    for (int i = 0; i < 128; i++)
        PutLittle(apu, 17 + i, 1, APU.DspRegs[i]);
    for (int i = 0; i < 64; i++)
        PutLittle(apu, 145 + i, 1, APU.RamUnderBootRom[i]);
    for (int t = 0; t < 3; t++) {
        PutLittle(apu, 212 + 4 * t, 4, static_cast<uint32_t>(APU.TimerCount[t]));
        PutLittle(apu, 224 + 4 * t, 4, static_cast<uint32_t>(APU.TimerPeriod[t]));
    }
    PutLittle(apu, 236, 4, APU.TimerOn[0]);
    PutLittle(apu, 240, 4, APU.TimerOn[1]);
    image.Blocks.push_back({"APU", apu});

    Bytes are(ARE_BYTES, 0);
    // The flags go through KorSpcPackPsw into one byte. Byte 5 stays zero, and bytes 6 and 7 hold
    // the PC as its offset into SpcRam.
    PutLittle(are, 0, 1, static_cast<uint32_t>(KorSpcPackPsw()));
    PutLittle(are, 1, 1, static_cast<uint32_t>(SpcRegisters.RegA));
    PutLittle(are, 2, 1, static_cast<uint32_t>(SpcRegisters.RegY));
    PutLittle(are, 3, 1, static_cast<uint32_t>(SpcRegisters.RegX));
    PutLittle(are, 4, 1, static_cast<uint32_t>(SpcRegisters.RegSp));
    PutLittle(are, 6, 2, static_cast<uint32_t>(SpcCore.PcPtr - SpcRam));
    image.Blocks.push_back({"ARE", are});
    image.Blocks.push_back({"ARA", Bytes(SpcRam, SpcRam + SPC_RAM_BYTES)});

    // Only the two master volumes are written; every voice record stays zero.
    Bytes sou(SOU_BYTES, 0);
    PutLittle(sou, 0, 2, static_cast<uint16_t>(DspState.MasterVolL));
    PutLittle(sou, 2, 2, static_cast<uint16_t>(DspState.MasterVolR));
    image.Blocks.push_back({"SOU", sou});
    return image;
}

// Sets a field of block `tag` at its old byte position.
void SetField(FreezeImage& image, const std::string& tag, size_t offset, int bytes, uint64_t value)
{
    // On failure ASSERT_NE returns only from SetField, but the test is still marked failed.
    FreezeBlock* block = image.Find(tag);
    ASSERT_NE(block, nullptr) << tag;
    PutLittle(block->Data, offset, bytes, value);
}

// Drops the named block together with every block after it, i.e. cuts the file at that block. Does
// nothing when the tag is absent.
void RemoveFrom(FreezeImage& image, const std::string& tag)
{
    for (size_t i = 0; i < image.Blocks.size(); i++)
        if (image.Blocks[i].Tag == tag) {
            image.Blocks.resize(i);
            return;
        }
}

// Reads the mute setting without changing it. This relies on KorSetMute returning the previous
// setting, which the second call puts back.
bool SoundMuted()
{
    const int muted = KorSetMute(1);
    KorSetMute(muted);
    return muted != 0;
}

class OldFreeze : public FreezeTest {
  protected:
    // Ten frames of a sounding cartridge give the images built from the machine nonzero CPU, PPU
    // and sound state.
    void SetUp() override
    {
        FreezeTest::SetUp();
        if (!Load("dsp_tone", 1)) GTEST_SKIP() << "the test cartridge dsp_tone is not built";
        Run(10);
    }
    // Each call overwrites the same file. Messages is cleared first, so only this load's messages
    // are checked.
    int LoadImage(const FreezeImage& image, bool gzip = false)
    {
        const std::string path = PathOf("old.000");
        if (gzip)
            WriteGzip(path, image.Build());
        else
            WritePlain(path, image.Build());
        Messages.clear();
        return KorLoadPosition(path.c_str());
    }
    // Calls KorReadOldState directly on a zlib stream to see its own result codes, which
    // KorLoadPosition does not return. gzopen also reads plain, uncompressed files.
    int ReadOld(const Bytes& bytes)
    {
        const std::string path = PathOf("direct.000");
        WritePlain(path, bytes);
        gzFile stream = gzopen(path.c_str(), "rb");
        EXPECT_NE(stream, nullptr);
        FreezeInput input(stream);
        const int result = KorReadOldState(input);
        gzclose(stream);
        return result;
    }
};

TEST_F(OldFreeze, ImportsThePositionAndRunsOn)
{
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        // The image and the snapshot are taken at the same moment. Run(5) then moves the machine
        // on, so equality after the load proves the file was applied.
        const FreezeImage image = OldImageOfMachine(4, true);
        const MachineSnapshot saved = TakeSnapshot();
        const Bytes shadow(MemoryMap.RegisterShadow, MemoryMap.RegisterShadow + REGISTER_SHADOW_BYTES);
        Run(5);
        ASSERT_EQ(LoadImage(image, gzip), 1);
        EXPECT_TRUE(Messages.empty());
        MachineSnapshot loaded = TakeSnapshot();
        loaded.Frame = saved.Frame; // not part of a position
        ExpectSameMachine(saved, loaded);
        EXPECT_TRUE(Bytes(MemoryMap.RegisterShadow, MemoryMap.RegisterShadow + REGISTER_SHADOW_BYTES) ==
                    shadow);
        EXPECT_EQ(EmuSettings.SoundEmulation, 1);
        EXPECT_EQ(SpcCore.SpcRunning, 1);
        EXPECT_FALSE(SoundMuted());
        // After the load the SPC700 PC pointer and the register copy agree.
        EXPECT_EQ(SpcCore.PcPtr - SpcRam, SpcRegisters.RegPc);
        Run(5);
    }
}

// One field set at its old byte position, and what the machine holds after the load (values the
// load brings into range come back masked).
struct OldFieldCase {
    const char* Tag;
    size_t Offset;
    int Bytes;
    uint64_t FileValue;
    // Reads the machine field that the file field should reach.
    std::function<int64_t()> Loaded;
    int64_t Expected;
};

// Wider values come back converted. 0x100 for the NMI flag loads as 1, a scan line of 0xFFFFFFFF
// as 0, and 0xFFFFFFF6 as the cycle count -10. Screen mode 0xFF loads as 7, colour 0xFFFF as
// 0x7FFF, and sprite X 0x1F0 as -16 (0x1F0 - 0x200). 0xFFFFFFFF becomes WRAM address 0x1FFFF,
// timer period 0 becomes 256, and P = 0x20 puts PageBase at 0x100. Master volume 0x7FFF loads as
// 128, voice volume 0xFFFB as -5, and block address 0x7FFFFFFF as 0xFFFF.
const OldFieldCase FIELD_CASES[] = {
    {"CPU", 16, 4, 1, [] { return CPU.NmiRaised; }, 1},
    {"CPU", 16, 4, 0x100, [] { return CPU.NmiRaised; }, 1},
    {"CPU", 76, 4, 200, [] { return CPU.ScanLine; }, 200},
    {"CPU", 76, 4, 0xFFFFFFFF, [] { return CPU.ScanLine; }, 0},
    {"CPU", 68, 4, 0xFFFFFFF6, [] { return CPU.CycleCount; }, -10},
    {"CPU", 48, 2, 6, [] { return CPU.FastRomCost; }, 6},
    {"REG", 0, 1, 0x00, [] { return CpuRegs.PB; }, 0x00},
    {"REG", 1, 1, 0x7E, [] { return CpuRegs.DB; }, 0x7E},
    {"REG", 4, 2, 0xBEEF, [] { return CpuRegs.A; }, 0xBEEF},
    {"REG", 6, 2, 0x0300, [] { return CpuRegs.D; }, 0x0300},
    {"REG", 8, 2, 0x1FE0, [] { return CpuRegs.S; }, 0x1FE0},
    {"REG", 14, 2, 0x8123, [] { return KorPcOffset(CPU); }, 0x8123},
    {"PPU", 0, 1, 3, [] { return PPU.ScreenMode; }, 3},
    {"PPU", 0, 1, 0xFF, [] { return PPU.ScreenMode; }, 7},
    {"PPU", 10, 2, 0x1234, [] { return PPU.VramAddr; }, 0x1234},
    {"PPU", 26 + 32 * 1, 2, 0x7C00, [] { return PPU.Layers[1].MapAddr; }, 0x7C00},
    {"PPU", 30 + 32 * 2, 2, 0x0123, [] { return PPU.Layers[2].ScrollX; }, 0x0123},
    {"PPU", 40 + 32 * 3, 1, 1, [] { return PPU.Layers[3].BigTiles; }, 1},
    {"PPU", 44 + 32 * 3, 2, 2, [] { return PPU.Layers[3].MapShape; }, 2},
    {"PPU", 152 + 2 * 255, 2, 0x7FFF, [] { return PPU.Cgram[255]; }, 0x7FFF},
    {"PPU", 152 + 2 * 5, 2, 0xFFFF, [] { return PPU.Cgram[5]; }, 0x7FFF},
    {"PPU", SPRITE_BASE + SPRITE_BYTES * 127, 2, 0x01F0, [] { return PPU.Sprites[127].X; }, -16},
    {"PPU", SPRITE_BASE + SPRITE_BYTES * 3 + 4, 2, 0x0155, [] { return PPU.Sprites[3].Tile; }, 0x155},
    {"PPU", SPRITE_BASE + SPRITE_BYTES * 64 + 9, 1, 5, [] { return PPU.Sprites[64].Palette; }, 5},
    {"PPU", SPRITE_BASE + SPRITE_BYTES * 64 + 10, 1, 1, [] { return PPU.Sprites[64].Large; }, 1},
    {"PPU", 2480, 2, 0x0101, [] { return PPU.IrqLine; }, 0x101},
    {"PPU", 2492, 2, 0x8000, [] { return PPU.Mode7A; }, -32768},
    {"PPU", 2502, 2, 0x0FFF, [] { return PPU.Mode7Y; }, 0x0FFF},
    {"PPU", 2505, 1, 9, [] { return PPU.Pad2Bit; }, 9},
    {"PPU", 2509, 1, 31, [] { return PPU.FixedBlue; }, 31},
    {"PPU", 2512, 2, 239, [] { return PPU.VisibleLines; }, 239},
    {"PPU", 2516, 4, 0x1ABCD, [] { return PPU.WramPortAddr; }, 0x1ABCD},
    {"PPU", 2516, 4, 0xFFFFFFFF, [] { return PPU.WramPortAddr; }, 0x1FFFF},
    {"PPU", 2538, 2, 0x4000, [] { return PPU.ObjCharBase; }, 0x4000},
    {"PPU", 2545 + 543, 1, 0x5A, [] { return PPU.Oam[543]; }, 0x5A},
    {"PPU", 3100, 2, 200, [] { return PPU.HTimerCycle; }, 200},
    {"PPU", 3128, 1, 2, [] { return PPU.Mode7Outside; }, 2},
    {"PPU", 3132, 1, 0xC8, [] { return PPU.Win2Right; }, 0xC8},
    {"PPU", 3175 + 5, 1, 2, [] { return PPU.WinLogic[AREA_COLOUR]; }, 2},
    {"PPU", 3187 + 4, 1, 1, [] { return PPU.Win2Enable[AREA_SPRITES]; }, 1},
    {"PPU", 3220 + 4 * 3, 4, 1, [] { return PPU.Win2Outside[AREA_BG4]; }, 1},
    {"PPU", 3250, 2, 0x2000, [] { return PPU.ObjCharGap; }, 0x2000},
    {"PPU", 3256, 1, 7, [] { return PPU.Pad3Bit; }, 7},
    {"DMA", 0, 4, 1, [] { return DmaChannels[0].ToCpu; }, 1},
    {"DMA", 40 * 3 + 20, 2, 0x1234, [] { return DmaChannels[3].ByteCount; }, 0x1234},
    {"DMA", 40 * 5 + 12, 1, 3, [] { return DmaChannels[5].Mode; }, 3},
    {"DMA", 40 * 6 + 30, 1, 0x7E, [] { return DmaChannels[6].IndirectBank; }, 0x7E},
    {"DMA", 40 * 7 + 14, 2, 0xBEEF, [] { return DmaChannels[7].AAddress; }, 0xBEEF},
    {"DMA", 40 * 7 + 33, 1, 1, [] { return DmaChannels[7].FirstLine; }, 1},
    {"APU", 13 + 3, 1, 0xA5, [] { return APU.PortsToCpu[3]; }, 0xA5},
    {"APU", 17 + 0x4F, 1, 0x12, [] { return APU.DspRegs[0x4F]; }, 0x12},
    {"APU", 145 + 63, 1, 0x99, [] { return APU.RamUnderBootRom[63]; }, 0x99},
    {"APU", 224 + 4, 4, 100, [] { return APU.TimerPeriod[1]; }, 100},
    {"APU", 224 + 8, 4, 0, [] { return APU.TimerPeriod[2]; }, 256},
    {"APU", 240, 4, 1, [] { return APU.TimerOn[1]; }, 1},
    {"ARE", 1, 1, 0x11, [] { return SpcRegisters.RegA; }, 0x11},
    {"ARE", 2, 1, 0x22, [] { return SpcRegisters.RegY; }, 0x22},
    {"ARE", 3, 1, 0x33, [] { return SpcRegisters.RegX; }, 0x33},
    {"ARE", 4, 1, 0xEF, [] { return SpcRegisters.RegSp; }, 0xEF},
    {"ARE", 6, 2, 0x0456, [] { return SpcCore.PcPtr - SpcRam; }, 0x0456},
    {"ARE", 0, 1, 0x20, [] { return SpcCore.PageBase - SpcRam; }, 0x100}, // P selects page 1
    {"SOU", 0, 2, 100, [] { return DspState.MasterVolL; }, 100},
    {"SOU", 0, 2, 0x7FFF, [] { return DspState.MasterVolL; }, 128},
    {"SOU", VOICE_BASE + VOICE_BYTES * 7 + 8, 2, 0xFFFB, [] { return DspState.Voices[7].VolL; }, -5},
    {"SOU", VOICE_BASE + VOICE_BYTES * 7 + 8216, 4, 64, [] { return DspState.Voices[7].Env; }, 64},
    {"SOU", VOICE_BASE + VOICE_BYTES * 7 + 8256, 4, 5, [] { return DspState.Voices[7].SustainLevel; }, 5},
    {"SOU", VOICE_BASE + VOICE_BYTES * 7 + 8296, 2, 0xFFFE, [] { return DspState.Voices[7].History[1]; }, -2},
    {"SOU", VOICE_BASE + VOICE_BYTES * 2 + 8298, 2, 0x12, [] { return DspState.Voices[2].SourceNumber; },
     0x12},
    {"SOU", VOICE_BASE + VOICE_BYTES * 2 + 8308, 4, 0x1234, [] { return DspState.Voices[2].BlockAddr; },
     0x1234},
    {"SOU", VOICE_BASE + VOICE_BYTES * 2 + 8308, 4, 0x7FFFFFFF, [] { return DspState.Voices[2].BlockAddr; },
     0xFFFF},
    {"SOU", VOICE_BASE + VOICE_BYTES * 0 + 8320, 4, 3, [] { return DspState.Voices[0].EnvMode; }, 3},
};

TEST_F(OldFreeze, FieldsComeFromTheirOldPositions)
{
    for (const OldFieldCase& c : FIELD_CASES) {
        SCOPED_TRACE(std::string(c.Tag) + " offset " + std::to_string(c.Offset));
        // A fresh image for each case, so no earlier case's field stays in the file.
        FreezeImage image = OldImageOfMachine(4, true);
        SetField(image, c.Tag, c.Offset, c.Bytes, c.FileValue);
        ASSERT_EQ(LoadImage(image), 1);
        EXPECT_EQ(c.Loaded(), c.Expected);
    }
    // Running after the last load shows that the converted state still runs.
    Run(2);
}

// Version 3 keeps the counters as 16-bit words at other positions; version 2 halves the sprite
// character base and has a gap the load clears.
struct VersionCase {
    int Version;
    int32_t CycleCount;
    uint32_t ScanLine;
    uint16_t ObjCharBase, ObjCharGap;
};

TEST_F(OldFreeze, VersionsConvertTheirOwnFields)
{
    // Versions 0, 2 and 4 take the 32-bit counters (500, 120) and version 3 the 16-bit ones
    // (0xFF9C, 77). Version 2 loads a stored sprite base of 0x4000 as 0x8000 and clears the gap.
    const VersionCase cases[] = {
        {0, 500, 120, 0x4000, 0x2000},
        {2, 500, 120, 0x8000, 0},
        {3, -100, 77, 0x4000, 0x2000},
        {4, 500, 120, 0x4000, 0x2000},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.Version));
        // OldImageOfMachine already wrote the machine's counters at the version's positions. The
        // calls below overwrite both sets, so the two positions hold values that differ.
        FreezeImage image = OldImageOfMachine(c.Version, true);
        // Both sets of counters are present; only the version's own may be taken.
        SetField(image, "CPU", 4, 2, 0xFF9C); // -100
        SetField(image, "CPU", 10, 2, 77);
        SetField(image, "CPU", 68, 4, 500);
        SetField(image, "CPU", 76, 4, 120);
        SetField(image, "PPU", 2538, 2, 0x4000);
        SetField(image, "PPU", 3250, 2, 0x2000);
        ASSERT_EQ(LoadImage(image), 1);
        EXPECT_EQ(CPU.CycleCount, c.CycleCount);
        EXPECT_EQ(CPU.ScanLine, c.ScanLine);
        EXPECT_EQ(PPU.ObjCharBase, c.ObjCharBase);
        EXPECT_EQ(PPU.ObjCharGap, c.ObjCharGap);
        Run(1);
    }
}

TEST_F(OldFreeze, HeaderDecidesWhetherTheFileIsOld)
{
    const FreezeImage image = OldImageOfMachine(4, true);
    const Bytes whole = image.Build();
    // Skips the 14-byte header, so the same blocks can follow each header below; every header in
    // the cases is 14 bytes too.
    const Bytes body(whole.begin() + 14, whole.end());
    const auto withHeader = [&](const std::string& header) {
        return Bytes(header.begin(), header.end()) + body;
    };
    // Versions up to 4 are accepted and higher ones are reported as newer. Another prefix, or the
    // same letters in upper case, is not treated as an old file at all.
    struct {
        std::string Header;
        int Result;
    } const cases[] = {
        {"#!korold:0000\n", 1},
        {"#!korold:0004\n", 1},
        {"#!korold:0005\n", OLD_STATE_NEWER_VERSION},
        {"#!korold:0012\n", OLD_STATE_NEWER_VERSION},
        {"#!korvin:0001\n", OLD_STATE_NOT_OLD_FILE},
        {"#!KOROLD:0001\n", OLD_STATE_NOT_OLD_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Header);
        EXPECT_EQ(ReadOld(withHeader(c.Header)), c.Result);
    }
    // Eight bytes, shorter than a full header, also count as not an old file.
    EXPECT_EQ(ReadOld(Bytes{'#', '!', 'k', 'o', 'r', 'o', 'l', 'd'}), OLD_STATE_NOT_OLD_FILE);
}

// A file written by KorSavePosition is still read by the current reader and not taken for an old
// one.
TEST_F(OldFreeze, CurrentFilesStillLoadThroughTheCurrentReader)
{
    const std::string path = PathOf("current.000");
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    const MachineSnapshot saved = TakeSnapshot();
    Run(3);
    ASSERT_EQ(KorLoadPosition(path.c_str()), 1);
    MachineSnapshot loaded = TakeSnapshot();
    loaded.Frame = saved.Frame;
    ExpectSameMachine(saved, loaded);
}

TEST_F(OldFreeze, FileWithoutSoundBlocksLoadsWithSoundOff)
{
    // Three ways for an old file to have no usable APU block. Each must load the rest of the file
    // and leave the sound unit off and muted.
    const struct {
        const char* Name;
        std::function<void(FreezeImage&)> Edit;
    } cases[] = {
        {"ends after FIL", [](FreezeImage& image) { RemoveFrom(image, "APU"); }},
        {"APU tag wrong", [](FreezeImage& image) { image.Find("APU")->Tag = "APX"; }},
        {"APU length 0", [](FreezeImage& image) { image.Find("APU")->Data.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Sound is switched back on before each case because the previous case's load switched it
        // off.
        StartHeadlessAudio("");
        EmuSettings.SoundEmulation = 1;
        FreezeImage image = OldImageOfMachine(4, true);
        c.Edit(image);
        // Captured when the image is built and then changed by Run(2), so equality after the load
        // shows the blocks before APU were still applied.
        const Bytes workRam = Bytes(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES);
        Run(2);
        ASSERT_EQ(LoadImage(image), 1);
        EXPECT_TRUE(Bytes(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES) == workRam);
        EXPECT_EQ(EmuSettings.SoundEmulation, 0);
        EXPECT_EQ(SpcCore.SpcRunning, 0);
        EXPECT_TRUE(SoundMuted());
        Run(2);
    }
}

TEST_F(OldFreeze, LongerAndShorterRecordBlocks)
{
    // A longer PPU block: the excess is skipped and the DMA block after it still read.
    FreezeImage image = OldImageOfMachine(4, true);
    // The 100 extra bytes of 0xEE must be passed over, not read as the next block's tag.
    image.Find("PPU")->Data.resize(PPU_BYTES + 100, 0xEE);
    SetField(image, "PPU", 0, 1, 5);
    SetField(image, "DMA", 40 * 2 + 14, 2, 0x4321);
    ASSERT_EQ(LoadImage(image), 1);
    EXPECT_EQ(PPU.ScreenMode, 5);
    EXPECT_EQ(DmaChannels[2].AAddress, 0x4321);

    // A shorter one only replaces the fields it holds completely.
    image = OldImageOfMachine(4, true);
    SetField(image, "PPU", 0, 1, 1);
    SetField(image, "PPU", 10, 2, 0x3344);
    // Eleven bytes hold ScreenMode at 0 whole but only the first byte of VramAddr at 10 and 11.
    image.Find("PPU")->Data.resize(11);
    ASSERT_EQ(LoadImage(image), 1);
    EXPECT_EQ(PPU.ScreenMode, 1);
    EXPECT_EQ(PPU.VramAddr, 0); // its reset value: the block holds one byte of it
    Run(1);
}

TEST_F(OldFreeze, MemoryBlocksAndTimerTwo)
{
    FreezeImage image = OldImageOfMachine(4, true);
    image.Find("VRA")->Data = Pattern(VIDEO_RAM_BYTES, 1);
    image.Find("RAM")->Data = Pattern(WORK_RAM_BYTES, 2);
    image.Find("SRA")->Data = Pattern(0x10000, 3);
    Bytes sound = Pattern(SPC_RAM_BYTES, 4);
    // Byte 0xF1 of sound RAM carries the timer switches; 0x04 sets bit 2, timer 2, while the
    // record in APU holds only timers 0 and 1.
    sound[0xF1] = 0x04; // timer 2 on
    image.Find("ARA")->Data = sound;
    // Battery RAM above the first 0x10000 bytes is not in SRA, so it must come through the load
    // unchanged.
    const Bytes batteryHigh(MemoryMap.BatteryRam + 0x10000, MemoryMap.BatteryRam + BATTERY_RAM_BYTES);
    ASSERT_EQ(LoadImage(image), 1);
    EXPECT_TRUE(Bytes(MemoryMap.VideoRam, MemoryMap.VideoRam + VIDEO_RAM_BYTES) ==
                Pattern(VIDEO_RAM_BYTES, 1));
    EXPECT_TRUE(Bytes(MemoryMap.WorkRam, MemoryMap.WorkRam + WORK_RAM_BYTES) == Pattern(WORK_RAM_BYTES, 2));
    EXPECT_TRUE(Bytes(MemoryMap.BatteryRam, MemoryMap.BatteryRam + 0x10000) == Pattern(0x10000, 3));
    EXPECT_TRUE(Bytes(MemoryMap.BatteryRam + 0x10000, MemoryMap.BatteryRam + BATTERY_RAM_BYTES) ==
                batteryHigh);
    EXPECT_TRUE(Bytes(SpcRam, SpcRam + SPC_RAM_BYTES) == sound);
    EXPECT_EQ(APU.TimerOn[2], 1);
    EXPECT_EQ(APU.TimerTouched[0] | APU.TimerTouched[1] | APU.TimerTouched[2], 0);

    // 0x03 clears bit 2, so the same load must now turn timer 2 off.
    image.Find("ARA")->Data[0xF1] = 0x03;
    ASSERT_EQ(LoadImage(image), 1);
    EXPECT_EQ(APU.TimerOn[2], 0);
}

TEST_F(OldFreeze, NameOfAnotherCartridgeWarnsAndLoads)
{
    // The same file name after a different, backslash-separated folder must not warn. Only a
    // different name or an empty one does, with message kind 2 and code 19.
    const std::string base = std::filesystem::path(MemoryMap.RomFileName).filename().string();
    const struct {
        std::string Name;
        bool Warns;
    } cases[] = {
        {MemoryMap.RomFileName, false},
        {"\\Storage Card\\games\\" + base, false},
        {"other.smc", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FreezeImage image = OldImageOfMachine(4, true);
        // The replacement name keeps the terminating zero byte.
        image.Find("NAM")->Data = Bytes(c.Name.begin(), c.Name.end()) + Bytes{0};
        ASSERT_EQ(LoadImage(image), 1);
        if (c.Warns) {
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_EQ(Messages[0].Kind, 2);
            EXPECT_EQ(Messages[0].Code, 19);
            EXPECT_EQ(Messages[0].Text,
                      "Current loaded ROM image doesn't match that required by freeze-game file.");
        } else {
            EXPECT_TRUE(Messages.empty());
        }
    }
}

// Damaged files fail before the machine changes and the game runs on as it was.
TEST_F(OldFreeze, DamagedFilesFailAndLeaveTheGameAsItWas)
{
    const struct {
        const char* Name;
        std::function<Bytes(FreezeImage)> Make;
    } cases[] = {
        {"header only", [](FreezeImage image) { return Bytes(image.Header.begin(), image.Header.end()); }},
        {"no HiR block",
         [](FreezeImage image) {
             // Index 1 is HiR in the order NAM, HiR, CPU, REG, PPU, DMA, VRA, RAM, SRA, FIL, APU,
             // ARE, ARA, SOU.
             image.Blocks.erase(image.Blocks.begin() + 1);
             return image.Build();
         }},
        {"REG missing",
         [](FreezeImage image) {
             // Index 3 is REG, so CPU is followed directly by PPU.
             image.Blocks.erase(image.Blocks.begin() + 3);
             return image.Build();
         }},
        {"CPU length 0",
         [](FreezeImage image) {
             image.Find("CPU")->Data.clear();
             return image.Build();
         }},
        {"cut inside RAM",
         [](FreezeImage image) {
             // With SRA and the blocks after it removed, RAM is last, so cutting 1000 bytes ends
             // the file inside its data.
             RemoveFrom(image, "SRA");
             Bytes bytes = image.Build();
             bytes.resize(bytes.size() - 1000);
             return bytes;
         }},
        {"FIL missing",
         [](FreezeImage image) {
             RemoveFrom(image, "FIL");
             return image.Build();
         }},
        {"ARE missing",
         [](FreezeImage image) {
             // Index 11 is ARE, so APU is followed directly by ARA.
             image.Blocks.erase(image.Blocks.begin() + 11);
             return image.Build();
         }},
        {"cut inside ARA",
         [](FreezeImage image) {
             // ARA is now last; one byte short leaves its data incomplete.
             RemoveFrom(image, "SOU");
             Bytes bytes = image.Build();
             bytes.resize(bytes.size() - 1);
             return bytes;
         }},
        {"SOU tag wrong",
         [](FreezeImage image) {
             image.Find("SOU")->Tag = "SOX";
             return image.Build();
         }},
        {"SOU cut short",
         [](FreezeImage image) {
             // Five bytes short ends the file inside SOU's data.
             Bytes bytes = image.Build();
             bytes.resize(bytes.size() - 5);
             return bytes;
         }},
        {"garbage length digits",
         [](FreezeImage image) {
             Bytes bytes = image.Build();
             // The sum assumes an 11-byte header before each block. It is the 14-byte file header
             // plus the NAM and HiR blocks, and writing from the fifth byte of CPU's header
             // replaces its length digits with a non-digit.
             const size_t cpuHeader =
                 14 + 11 + image.Blocks[0].Data.size() + 11 + image.Blocks[1].Data.size();
             std::memcpy(&bytes[cpuHeader + 4], "99999x", 6);
             return bytes;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes bytes = c.Make(OldImageOfMachine(4, true));
        // Taken before the load; a load returning 0 must leave the machine unchanged and the sound
        // still running.
        const MachineSnapshot before = TakeSnapshot();
        const std::string path = PathOf("damaged.000");
        WritePlain(path, bytes);
        EXPECT_EQ(KorLoadPosition(path.c_str()), 0);
        ExpectSameMachine(before, TakeSnapshot());
        EXPECT_EQ(EmuSettings.SoundEmulation, 1);
        EXPECT_EQ(SpcCore.SpcRunning, 1);
        Run(1);
    }
}

// Every byte of every record block set: whatever the old file holds, what indexes memory is in
// range and the machine runs.
TEST_F(OldFreeze, RecordsFullOfOnesStillRun)
{
    // 0x80 is paired with version 3 so that the 16-bit counter path also meets filled records.
    for (const uint8_t fill : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x00}}) {
        SCOPED_TRACE(fill);
        FreezeImage image = OldImageOfMachine(fill == 0x80 ? 3 : 4, true);
        // Only the record blocks are filled; the name and memory blocks keep the machine's
        // contents.
        for (const char* tag : {"CPU", "REG", "PPU", "DMA", "APU", "ARE", "SOU"}) {
            Bytes& data = image.Find(tag)->Data;
            std::fill(data.begin(), data.end(), fill);
        }
        ASSERT_EQ(LoadImage(image), 1);
        // Whatever the filled bytes hold, the values that index memory or tables must land in
        // these ranges.
        EXPECT_LE(CPU.ScanLine, KorLastScanLine());
        EXPECT_LT(PPU.OamAddr, 0x200);
        EXPECT_LE(PPU.ScreenMode, 7);
        for (const Voice& v : DspState.Voices)
            EXPECT_LE(v.BlockAddr, 0xFFFF);
        Run(3);
    }
}

} // namespace
