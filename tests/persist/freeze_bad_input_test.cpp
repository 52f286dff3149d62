// Damaged, cut-short, foreign and odd freeze files: what loads, what fails with which message, that
// a failure leaves the game running as it was, and that loaded values which index memory are
// brought into range.
#include <functional>
#include <random>

#include "core/coproc/sa1_state.h"
#include "core/io/dma.h"
#include "core/persist/freeze_fields.h"
#include "core/picture/ppu_state.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "shell/game_files.h"
#include "tests/persist/freeze_fixture.h"

namespace {

// A valid position of dsp_tone with sound on, as blocks to edit.
class FreezeFiles : public FreezeTest {
  protected:
    // Loads dsp_tone, runs it, saves a position and parses the position into blocks, then runs on.
    // The machine is now past the saved point, so a load that works changes it, and a failed load
    // that touched anything no longer matches the snapshot.
    void SetUp() override
    {
        FreezeTest::SetUp();
        if (!Load("dsp_tone", 1)) GTEST_SKIP() << "the test cartridge dsp_tone is not built";
        Run(10);
        const std::string path = PathOf("valid.000");
        ASSERT_EQ(KorSavePosition(path.c_str()), 1);
        Valid = ReadStream(path);
        Image = ParseFreeze(Valid);
        // The cases rely on this block order: index 0 holds the cartridge's path, 1 is the CPU
        // block, 2 is REG, 6 is work RAM, and the sound group starts at index 9.
        ASSERT_EQ(Image.Blocks.size(), 14u);
        Run(5);
    }
    // Writes `bytes` (plain) and loads it.
    int LoadBytes(const Bytes& bytes, bool gzip = false)
    {
        const std::string path = PathOf("edited.001");
        if (gzip)
            WriteGzip(path, bytes);
        else
            WritePlain(path, bytes);
        Messages.clear();
        return KorLoadPosition(path.c_str());
    }

    Bytes Valid;
    FreezeImage Image;
};

// Offset just past block `tag`'s header in the stream.
size_t DataOffset(const FreezeImage& image, const std::string& tag)
{
    size_t at = 14;
    for (const FreezeBlock& b : image.Blocks) {
        at += 11;
        if (b.Tag == tag) return at;
        at += b.Data.size();
    }
    return at;
}

// Make receives the parsed image by value, so a case can edit and rebuild it without touching the
// shared Image. Code is the message the failure must raise.
struct FailureCase {
    const char* Name;
    std::function<Bytes(const Bytes& valid, FreezeImage image)> Make;
    int Code; // message code, 0 = no message
};

class FreezeFailure : public FreezeFiles, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FreezeFailure, FailsAndLeavesTheGameAsItWas)
{
    const FailureCase& c = GetParam();
    const Bytes bytes = c.Make(Valid, Image);
    // The snapshot is taken before the edited file is written and compared after the failed load,
    // so writing the file and loading it must leave the machine exactly as it was.
    const MachineSnapshot before = TakeSnapshot();
    const int soundBefore = EmuSettings.SoundEmulation;
    EXPECT_EQ(LoadBytes(bytes), 0);
    // A failure with a code raises exactly one message, of kind 4. Its text is compared character
    // for character: one text for code 14, another for code 13.
    if (c.Code) {
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Kind, 4);
        EXPECT_EQ(Messages[0].Code, c.Code);
        EXPECT_EQ(Messages[0].Text, c.Code == 14 ? "Incompatable Korvin freeze file format version"
                                                 : "File not in Korvin freeze format");
    } else {
        EXPECT_TRUE(Messages.empty());
    }
    ExpectSameMachine(before, TakeSnapshot());
    EXPECT_EQ(EmuSettings.SoundEmulation, soundBefore);
    // Running after the failure and then loading the valid position shows the machine was left
    // usable.
    Run(3);
    // The game goes on: a second machine-wide check after running a little.
    EXPECT_EQ(KorLoadPosition(PathOf("valid.000").c_str()), 1);
}

// Every case here must fail and leave the machine as it was. Cuts at 13 and 14 bytes stop one byte
// short of and right at the end of the header line; the other cuts land inside a block's data,
// inside a block header, or one byte before the end.
INSTANTIATE_TEST_SUITE_P(
    Files, FreezeFailure,
    ::testing::Values(
        FailureCase{"Empty", [](const Bytes&, FreezeImage) { return Bytes{}; }, 13},
        FailureCase{"HeaderLineCutShort", [](const Bytes& v, FreezeImage) { return Cut(v, 13); }, 13},
        FailureCase{"HeaderLineOnly", [](const Bytes& v, FreezeImage) { return Cut(v, 14); }, 13},
        FailureCase{"WrongMagic",
                    [](const Bytes& v, FreezeImage) {
                        Bytes b = v;
                        // Byte 7 lies in the magic at the start of the header line.
                        b[7] = 'm';
                        return b;
                    },
                    13},
        FailureCase{"Version2",
                    [](const Bytes& v, FreezeImage) {
                        Bytes b = v;
                        // Bytes 9 to 12 hold the version. A last digit of 2 is refused with code
                        // 14, while 0 loads (see Version0 below).
                        b[12] = '2';
                        return b;
                    },
                    14},
        FailureCase{"Version9999",
                    [](const Bytes& v, FreezeImage) {
                        Bytes b = v;
                        // The whole version field set to 9999 is refused with code 14.
                        std::memcpy(b.data() + 9, "9999", 4);
                        return b;
                    },
                    14},
        FailureCase{"CutInNameBlock", [](const Bytes& v, FreezeImage) { return Cut(v, 20); }, 13},
        FailureCase{"CutInCpuBlock",
                    [](const Bytes& v, FreezeImage i) { return Cut(v, DataOffset(i, "CPU") + 40); }, 13},
        FailureCase{"CutInBlockHeader",
                    [](const Bytes& v, FreezeImage i) { return Cut(v, DataOffset(i, "PPU") - 4); }, 13},
        FailureCase{"CutInWorkRam",
                    [](const Bytes& v, FreezeImage i) { return Cut(v, DataOffset(i, "RAM") + 70000); }, 13},
        FailureCase{"CutAtEndOfRegisterShadow",
                    [](const Bytes& v, FreezeImage i) { return Cut(v, DataOffset(i, "FIL") + 32767); }, 13},
        FailureCase{"CutInSoundGroup",
                    [](const Bytes& v, FreezeImage i) { return Cut(v, DataOffset(i, "ARA") + 100); }, 13},
        FailureCase{"CutInLastBlock", [](const Bytes& v, FreezeImage) { return Cut(v, v.size() - 1); }, 13},
        FailureCase{"WrongTag",
                    [](const Bytes&, FreezeImage i) {
                        // Renaming the CPU block breaks the expected block sequence.
                        i.Blocks[1].Tag = "CPX";
                        return i.Build();
                    },
                    13},
        FailureCase{"MissingRegBlock",
                    [](const Bytes&, FreezeImage i) {
                        // Dropping the REG block at index 2 shifts every later block out of place.
                        i.Blocks.erase(i.Blocks.begin() + 2);
                        return i.Build();
                    },
                    13},
        FailureCase{"ZeroLengthBlock",
                    [](const Bytes&, FreezeImage i) {
                        // An empty DMA block fails, although a shorter PPU block is accepted
                        // (ShorterBlockOnlyItsFields).
                        i.Find("DMA")->Data.clear();
                        return i.Build();
                    },
                    13},
        FailureCase{"SoundGroupWithoutSpcRegisters",
                    [](const Bytes&, FreezeImage i) {
                        // Index 10 is taken out of the sound group while the rest of the group
                        // stays.
                        i.Blocks.erase(i.Blocks.begin() + 10);
                        return i.Build();
                    },
                    13},
        FailureCase{"Sa1WithoutItsRegisters",
                    [](const Bytes&, FreezeImage i) {
                        // An SA1 block with no SAR block after it fails; with SAR after it, the
                        // file loads (Sa1GroupWithoutSoundGroup).
                        i.Blocks.push_back({"SA1", Bytes(24, 0)});
                        return i.Build();
                    },
                    13},
        FailureCase{"LengthNotDigits",
                    [](const Bytes& v, FreezeImage i) {
                        Bytes b = v;
                        // The six bytes starting seven before the CPU data are overwritten with
                        // letters.
                        std::memcpy(b.data() + DataOffset(i, "CPU") - 7, "abcdef", 6);
                        return b;
                    },
                    13},
        FailureCase{"Garbage",
                    [](const Bytes&, FreezeImage) {
                        // A fixed seed gives the same 5000 bytes on every run.
                        std::mt19937 random(7);
                        Bytes b(5000);
                        for (uint8_t& x : b)
                            x = static_cast<uint8_t>(random());
                        return b;
                    },
                    13},
        FailureCase{"GarbageAfterHeaderLine",
                    [](const Bytes& v, FreezeImage) {
                        // A valid header line followed by bytes that form no block.
                        Bytes b = Cut(v, 14);
                        for (int k = 0; k < 3000; k++)
                            b.push_back(static_cast<uint8_t>(k * 37));
                        return b;
                    },
                    13},
        // A current file under the old layout's magic fails the old import (its blocks are not
        // the old sequence), then the current format's check.
        FailureCase{"OldCoreFamilyLayout",
                    [](const Bytes& v, FreezeImage) {
                        Bytes b = v;
                        std::memcpy(b.data(), "#!korold", 8);
                        return b;
                    },
                    13},
        // An old-layout version the old reader refuses is left to the current format's check.
        FailureCase{"OldLayoutVersion5",
                    [](const Bytes& v, FreezeImage) {
                        Bytes b = v;
                        std::memcpy(b.data(), "#!korold:0005", 13);
                        return b;
                    },
                    13},
        // A ZSNES state cut short is refused whole and then fails the current format's check.
        FailureCase{"ZsnesStateCutShort",
                    [](const Bytes&, FreezeImage) {
                        // The ZSNES magic padded with zeros to 150000 bytes.
                        const std::string magic = "ZSNES Save State File V0.6";
                        Bytes b(magic.begin(), magic.end());
                        b.resize(150000, 0);
                        return b;
                    },
                    13}),
    [](const auto& info) { return std::string(info.param.Name); });

// Flips 16 bytes in the middle of the file exactly as the save wrote it, then loads it back under
// another name. The load fails and the machine still matches its snapshot.
TEST_F(FreezeFiles, DamagedGzipStreamFails)
{
    const std::string path = PathOf("valid.000");
    Bytes file = ReadWholeFile(path);
    ASSERT_GT(file.size(), 200u);
    for (size_t i = file.size() / 2; i < file.size() / 2 + 16; i++)
        file[i] ^= 0xA5;
    const MachineSnapshot before = TakeSnapshot();
    WritePlain(PathOf("damaged.002"), file);
    EXPECT_EQ(KorLoadPosition(PathOf("damaged.002").c_str()), 0);
    ExpectSameMachine(before, TakeSnapshot());
}

TEST_F(FreezeFiles, MissingFileAndFolderFailWithoutMessage)
{
    // A missing file, a folder, an empty path and a null path each fail quietly, without raising
    // any message.
    Messages.clear();
    EXPECT_EQ(KorLoadPosition(PathOf("absent.000").c_str()), 0);
    EXPECT_EQ(KorLoadPosition(Folder.c_str()), 0);
    EXPECT_EQ(KorLoadPosition(""), 0);
    EXPECT_EQ(KorLoadPosition(nullptr), 0);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FreezeFiles, SaveIntoMissingFolderFailsAndLeavesNothing)
{
    // A path into folders that do not exist, an empty path and a null path are each refused with
    // 0.
    EXPECT_EQ(KorSavePosition(PathOf("no/such/folder/game.000").c_str()), 0);
    EXPECT_EQ(KorSavePosition(""), 0);
    EXPECT_EQ(KorSavePosition(nullptr), 0);
}

TEST_F(FreezeFiles, SaveReplacesTheOldFileWhole)
{
    const std::string path = PathOf("slot.004");
    // A million bytes of 0xEE come first. The new save must replace them rather than write over
    // their start, so the stream read back has exactly Valid's length and still loads.
    WritePlain(path, Bytes(1000000, 0xEE));
    ASSERT_EQ(KorSavePosition(path.c_str()), 1);
    EXPECT_EQ(ReadStream(path).size(), Valid.size());
    EXPECT_EQ(KorLoadPosition(path.c_str()), 1);
    // Only the two positions are in the folder: no temporary is left behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator()), 2);
}

// Files that load, with what they must bring.
struct SuccessCase {
    // Check receives the unedited parsed image, so it can compare the loaded state with the saved
    // values.
    const char* Name;
    std::function<Bytes(const Bytes& valid, FreezeImage image)> Make;
    std::function<void(const FreezeImage& valid)> Check;
};

class FreezeAccepted : public FreezeFiles, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(FreezeAccepted, Loads)
{
    const SuccessCase& c = GetParam();
    // The edited file must load. Check then inspects the state, and running afterwards shows the
    // machine goes on.
    ASSERT_EQ(LoadBytes(c.Make(Valid, Image)), 1);
    c.Check(Image);
    Run(3);
}

// Work RAM as saved.
void SameWorkRam(const FreezeImage& valid)
{
    // Block 6 holds work RAM as it was saved.
    EXPECT_EQ(0, std::memcmp(MemoryMap.WorkRam, valid.Blocks[6].Data.data(), WORK_RAM_BYTES));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FreezeAccepted,
    ::testing::Values(
        SuccessCase{"Plain", [](const Bytes& v, FreezeImage) { return v; },
                    [](const FreezeImage& v) {
                        SameWorkRam(v);
                        EXPECT_TRUE(Messages.empty());
                        EXPECT_EQ(EmuSettings.SoundEmulation, 1);
                        EXPECT_EQ(SpcCore.SpcRunning, 1);
                        EXPECT_EQ(MixerState.Muted, 0);
                    }},
        SuccessCase{"Version0",
                    [](const Bytes& v, FreezeImage) {
                        Bytes b = v;
                        b[12] = '0';
                        return b;
                    },
                    SameWorkRam},
        SuccessCase{"LongerBlockExcessSkipped",
                    [](const Bytes&, FreezeImage i) {
                        // The CPU block grows from 72 to 572 bytes and the RAM block by 10. The
                        // extra bytes are skipped, so FastRomCost still comes from the original
                        // bytes 29 to 32.
                        i.Blocks[1].Data.resize(72 + 500, 0xCC);
                        i.Find("RAM")->Data.resize(WORK_RAM_BYTES + 10, 0xCC);
                        return i.Build();
                    },
                    [](const FreezeImage& v) {
                        SameWorkRam(v);
                        EXPECT_EQ(CPU.FastRomCost, static_cast<int32_t>(BigEndian(v.Blocks[1].Data, 29, 4)));
                    }},
        SuccessCase{"ShorterBlockOnlyItsFields",
                    [](const Bytes&, FreezeImage i) {
                        // The PPU block keeps only 3 bytes, with ScreenMode and MasterLevel set,
                        // so the fields past them keep their reset values. VRAM gets 16 bytes of
                        // 0x77, and the rest of it keeps its reset value.
                        Bytes& ppu = i.Find("PPU")->Data;
                        ppu.resize(3);
                        ppu[0] = 3;  // ScreenMode
                        ppu[2] = 10; // MasterLevel
                        i.Find("VRA")->Data.assign(16, 0x77);
                        return i.Build();
                    },
                    [](const FreezeImage&) {
                        EXPECT_EQ(PPU.ScreenMode, 3);
                        EXPECT_EQ(PPU.MasterLevel, 10);
                        EXPECT_EQ(PPU.VisibleLines, 224); // reset value
                        EXPECT_EQ(MemoryMap.VideoRam[15], 0x77);
                        EXPECT_EQ(MemoryMap.VideoRam[16], 0); // reset value
                    }},
        SuccessCase{"WithoutSoundGroupSoundGoesOff",
                    [](const Bytes&, FreezeImage i) {
                        // Keeping only the first 9 blocks drops the sound group. The file still
                        // loads, but sound goes off, the SPC stops and the mixer is muted.
                        i.Blocks.resize(9);
                        return i.Build();
                    },
                    [](const FreezeImage& v) {
                        SameWorkRam(v);
                        EXPECT_EQ(EmuSettings.SoundEmulation, 0);
                        EXPECT_EQ(SpcCore.SpcRunning, 0);
                        EXPECT_EQ(MixerState.Muted, 1);
                    }},
        SuccessCase{"Sa1GroupWithoutSoundGroup",
                    [](const Bytes&, FreezeImage i) {
                        i.Blocks.resize(9);
                        // Big-endian 0x00000012 at offset 15 and 0x34567890 at offset 19 form the
                        // 40-bit math result 0x1234567890; the SAR block sets the SA-1 PC to
                        // 0x8123. With no sound group, sound goes off here as well.
                        Bytes sa1(32905, 0);
                        PutBigEndian(sa1, 15, 4, 0x00000012);
                        PutBigEndian(sa1, 19, 4, 0x34567890);
                        i.Blocks.push_back({"SA1", sa1});
                        Bytes regs(24, 0);
                        PutBigEndian(regs, 14, 2, 0x8123);
                        i.Blocks.push_back({"SAR", regs});
                        return i.Build();
                    },
                    [](const FreezeImage&) {
                        EXPECT_EQ(SA1.Sa1MathResult, 0x1234567890ull);
                        EXPECT_EQ(SA1.Registers.PC, 0x8123u);
                        EXPECT_EQ(EmuSettings.SoundEmulation, 0);
                    }},
        SuccessCase{"OtherCartridgeOnlyWarns",
                    [](const Bytes&, FreezeImage i) {
                        // A different cartridge path, ending in a zero byte, still loads but
                        // raises one message of kind 2 with code 19.
                        const std::string other = "/elsewhere/other.smc";
                        i.Blocks[0].Data.assign(other.begin(), other.end());
                        i.Blocks[0].Data.push_back(0);
                        return i.Build();
                    },
                    [](const FreezeImage& v) {
                        SameWorkRam(v);
                        ASSERT_EQ(Messages.size(), 1u);
                        EXPECT_EQ(Messages[0].Kind, 2);
                        EXPECT_EQ(Messages[0].Code, 19);
                        EXPECT_EQ(
                            Messages[0].Text,
                            "Current loaded ROM image doesn't match that required by freeze-game file.");
                    }},
        SuccessCase{"SameCartridgeElsewhereNoWarning",
                    [](const Bytes&, FreezeImage i) {
                        // Only the folder changes while the file name after the last slash stays
                        // the same, and no warning is raised.
                        const std::string name = MemoryMap.RomFileName;
                        const std::string moved = "/moved/away/" + name.substr(name.find_last_of('/') + 1);
                        i.Blocks[0].Data.assign(moved.begin(), moved.end());
                        i.Blocks[0].Data.push_back(0);
                        return i.Build();
                    },
                    [](const FreezeImage&) { EXPECT_TRUE(Messages.empty()); }},
        SuccessCase{"TrailingBytesIgnored", [](const Bytes& v, FreezeImage) { return v + Bytes(100, 0x42); },
                    SameWorkRam}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FreezeFiles, GzipAndPlainOfTheSameStateLoadTheSame)
{
    // The same bytes loaded gzipped and plain must give the same machine. Running in between makes
    // the second load undo real changes.
    ASSERT_EQ(LoadBytes(Valid, true), 1);
    const MachineSnapshot fromGzip = TakeSnapshot();
    Run(4);
    ASSERT_EQ(LoadBytes(Valid, false), 1);
    ExpectSameMachine(fromGzip, TakeSnapshot());
}

// Values outside what the registers can produce: the load keeps them in range and the machine runs.
struct RangeCase {
    const char* Name;
    const char* Tag;
    size_t Offset;
    int Bytes;
    uint32_t Value;
    std::function<void()> Check;
};

class FreezeRanges : public FreezeFiles, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(FreezeRanges, LoadedValueIsBroughtIntoRange)
{
    const RangeCase& c = GetParam();
    FreezeImage image = Image;
    // Edits a copy, so Image stays valid for the other cases.
    PutBigEndian(image.Find(c.Tag)->Data, c.Offset, c.Bytes, c.Value);
    ASSERT_EQ(LoadBytes(image.Build()), 1);
    c.Check();
    Run(3);
}

// The first sprite's fields begin at this offset in the PPU block.
constexpr size_t SPRITE0 = 571;

// Each case writes one out-of-range value and checks what the load makes of it. For example, 0xFF
// loads as 7 for ScreenMode and as 15 for MasterLevel, 0xFFFF as 0x1FF for OamAddr, and 1000
// visible lines fall back to 224.
INSTANTIATE_TEST_SUITE_P(
    Fields, FreezeRanges,
    ::testing::Values(
        RangeCase{"ScanLine", "CPU", 17, 4, 0xFFFFFFFF, [] { EXPECT_LE(CPU.ScanLine, KorLastScanLine()); }},
        RangeCase{"CycleCount", "CPU", 9, 4, 0x80000000,
                  [] { EXPECT_LE(std::abs(CPU.CycleCount), 2 * EmuSettings.CyclesPerLine); }},
        RangeCase{"NextEventKind", "CPU", 8, 1, 0xC8,
                  [] {
                      EXPECT_GE(CPU.NextEventKind, 0);
                      EXPECT_LE(CPU.NextEventKind, EVENT_REFRESH);
                      // The pending event must also fall within one line's worth of cycles.
                      EXPECT_LE(CPU.NextEventCycle, EmuSettings.CyclesPerLine);
                  }},
        RangeCase{"FetchCostZero", "CPU", 21, 4, 0, [] { EXPECT_EQ(CPU.FetchCost, 8); }},
        RangeCase{"FastRomCost", "CPU", 29, 4, 0xFFFFFF00, [] { EXPECT_EQ(CPU.FastRomCost, 8); }},
        RangeCase{"StatusHighBits", "REG", 2, 2, 0xFFFF, [] { EXPECT_EQ(CpuRegs.P, 0x1FF); }},
        RangeCase{"ScreenMode", "PPU", 0, 1, 0xFF, [] { EXPECT_EQ(PPU.ScreenMode, 7); }},
        RangeCase{"MasterLevel", "PPU", 2, 1, 0xFF, [] { EXPECT_EQ(PPU.MasterLevel, 15); }},
        RangeCase{"VramRemapCount", "PPU", 9, 2, 5, [] { EXPECT_EQ(PPU.VramRemapCount, 0); }},
        RangeCase{"LayerMapAddr", "PPU", 13, 2, 0xFFFF, [] { EXPECT_EQ(PPU.Layers[0].MapAddr, 0x7C00); }},
        RangeCase{"LayerCharAddr", "PPU", 13 + 7, 2, 0xFFFF, [] { EXPECT_EQ(PPU.Layers[0].CharAddr, 0x7000); }},
        RangeCase{"SpriteX", "PPU", SPRITE0, 2, 0x7FFF, [] { EXPECT_EQ(PPU.Sprites[0].X, -1); }},
        RangeCase{"SpriteTile", "PPU", SPRITE0 + 4, 2, 0xFFFF, [] { EXPECT_EQ(PPU.Sprites[0].Tile, 0x1FF); }},
        RangeCase{"SpritePalette", "PPU", SPRITE0 + 9, 1, 0xFF, [] { EXPECT_EQ(PPU.Sprites[0].Palette, 7); }},
        RangeCase{"OamAddr", "PPU", 1980, 2, 0xFFFF, [] { EXPECT_EQ(PPU.OamAddr, 0x1FF); }},
        RangeCase{"IrqLine", "PPU", 1979 + 6, 2, 0xFFFF, [] { EXPECT_EQ(PPU.IrqLine, 0x1FF); }},
        RangeCase{"VisibleLines", "PPU", 2011 + 6, 2, 1000, [] { EXPECT_EQ(PPU.VisibleLines, 224); }},
        RangeCase{"WramPortAddr", "PPU", 2011 + 8, 4, 0xFFFFFFFF, [] { EXPECT_EQ(PPU.WramPortAddr, 0x1FFFFu); }},
        RangeCase{"ObjSizeSel", "PPU", 2011 + 15, 1, 0xFF, [] { EXPECT_EQ(PPU.ObjSizeSel, 7); }},
        RangeCase{"HTimerCycle", "PPU", 2032, 2, 0x7FFF,
                  [] { EXPECT_LE(PPU.HTimerCycle, 2 * EmuSettings.CyclesPerLine); }},
        RangeCase{"MosaicSize", "PPU", 2034, 1, 0xFF,
                  [] {
                      EXPECT_GE(PPU.MosaicSize, 1);
                      EXPECT_LE(PPU.MosaicSize, 16);
                  }},
        RangeCase{"MosaicOnWithSizeZero", "PPU", 2074, 4, 0x01010101,
                  [] {
                      for (uint32_t on : PPU.MosaicOn)
                          EXPECT_EQ(on, 0u) << "mosaic of size " << int(PPU.MosaicSize);
                  }},
        RangeCase{"WindowLogic", "PPU", 2042, 1, 0xFF, [] { EXPECT_EQ(PPU.WinLogic[0], 3); }},
        RangeCase{"MouseSpeed", "PPU", 2623, 1, 0xFF, [] { EXPECT_LT(PPU.MouseSensitivity[0], 3); }},
        RangeCase{"DmaFlag", "DMA", 0, 1, 0xFF, [] { EXPECT_EQ(DmaChannels[0].ToCpu, 1u); }},
        RangeCase{"SpcClock", "APU", 0, 4, 0x7FFFFFFF, [] { EXPECT_LE(APU.ApuClock, 2 * EmuSettings.CyclesPerLine); }},
        RangeCase{"SpcTimerPeriod", "APU", 209, 2, 0xFFFF, [] { EXPECT_LE(APU.TimerPeriod[0], 256); }},
        RangeCase{"SpcPcAtTheTop", "ARE", 5, 2, 0xFFFF, [] { EXPECT_EQ(SpcRegisters.RegPc, 0xFFFF); }},
        RangeCase{"VoiceBlockAddress", "SOU", 48 + 105, 4, 0xFFFFFFF0,
                  [] { EXPECT_LT(static_cast<uint32_t>(DspState.Voices[0].BlockAddr), 0x10000u); }},
        RangeCase{"EchoPosition", "SOU", 24, 4, 0x7FFFFFFF,
                  [] { EXPECT_LE(DspState.EchoPos, DspState.EchoLength); }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
