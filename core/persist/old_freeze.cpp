// The older freeze-file layout. The blocks come in a fixed order (NAM, HiR, CPU, REG, PPU, DMA, VRA,
// RAM, SRA, FIL, then optionally APU, ARE, ARA, SOU); the record blocks are the old records' raw
// images, so each is converted by a table of byte positions in the block. A block shorter than its
// old record only replaces the fields it holds completely; the rest keep their reset values.
//
// Like the current loader, every block is read before the machine changes, so a cut-short or
// damaged file fails without touching the game being played. After the blocks are applied, the
// values that index memory are brought into range by the same checks the current format uses.
#include "core/persist/old_freeze.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu/cpu.h"
#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/freeze_fields.h"
#include "core/persist/load_sequence.h"
#include "core/picture/ppu_state.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"

namespace {

constexpr uint32_t HIRES_BLOCK_MAX_BYTES = 65;

// Sizes of the old records.
constexpr uint32_t OLD_CPU_BYTES = 92;
constexpr uint32_t OLD_REG_BYTES = 16;
constexpr uint32_t OLD_PPU_BYTES = 3260;
constexpr uint32_t OLD_DMA_CHANNEL_BYTES = 40;
constexpr uint32_t OLD_DMA_BYTES = OLD_DMA_CHANNEL_BYTES * DMA_CHANNEL_COUNT;
constexpr uint32_t OLD_APU_BYTES = 244;
constexpr uint32_t OLD_SPC_REG_BYTES = 8;
constexpr uint32_t OLD_VOICE_BYTES = 8356;
constexpr uint32_t OLD_DSP_HEAD_BYTES = 48;
constexpr uint32_t OLD_DSP_BYTES = OLD_DSP_HEAD_BYTES + 8 * OLD_VOICE_BYTES;
// The old file carries the first 64 KB of battery RAM.
constexpr uint32_t OLD_BATTERY_RAM_BYTES = 0x10000;

// Version 2 stored the sprite character base in half units and a gap the later code recomputes.
constexpr int VERSION_HALF_OBJ_BASE = 2;
// Version 3 stored the cycle counters and fetch costs as 16-bit words.
constexpr int VERSION_SHORT_COUNTERS = 3;
constexpr uint32_t PPU_OBJ_CHAR_BASE_AT = 2538;
constexpr uint32_t PPU_OBJ_CHAR_GAP_AT = 3250;

// The control register $F1 is kept in sound RAM; bit 2 starts timer 2.
constexpr uint32_t SPC_CONTROL_ADDR = 0xF1;

// One field of an old record: a little-endian value of FileBytes bytes at FileOffset in the block,
// stored into the HostBytes-wide field at RecordOffset (keeping its low bytes).
struct OldField {
    uint32_t FileOffset;
    uint8_t FileBytes;
    bool SignExtend;
    uint32_t RecordOffset;
    uint8_t HostBytes;
};
using OldTable = std::vector<OldField>;

struct OldTableBuilder {
    OldTable Fields;
    uint32_t FileBase = 0; // position of the old sub-record being listed
    size_t RecordBase = 0; // position of the current sub-record being filled

    OldTableBuilder& At(uint32_t fileBase, size_t recordBase)
    {
        FileBase = fileBase;
        RecordBase = recordBase;
        return *this;
    }
    OldTableBuilder& Add(uint32_t fileOffset, uint32_t fileBytes, size_t recordOffset, size_t hostBytes,
                         bool signExtend = false)
    {
        Fields.push_back({FileBase + fileOffset, static_cast<uint8_t>(fileBytes), signExtend,
                          static_cast<uint32_t>(RecordBase + recordOffset), static_cast<uint8_t>(hostBytes)});
        return *this;
    }
    // `count` consecutive elements of `fileBytes` each.
    OldTableBuilder& AddArray(uint32_t fileOffset, uint32_t fileBytes, size_t recordOffset, size_t hostBytes,
                              uint32_t count)
    {
        for (uint32_t i = 0; i < count; i++)
            Add(fileOffset + i * fileBytes, fileBytes, recordOffset + i * hostBytes, hostBytes);
        return *this;
    }
};

// A field at a byte position of the old block; an array of elements; one element of an array.
#define FIELD(Record, field, fileOffset, fileBytes)                                                          \
    Add(fileOffset, fileBytes, offsetof(Record, field), sizeof(Record::field))
#define SIGNED_FIELD(Record, field, fileOffset, fileBytes)                                                   \
    Add(fileOffset, fileBytes, offsetof(Record, field), sizeof(Record::field), true)
#define ARRAY(Record, field, fileOffset, fileBytes, count)                                                   \
    AddArray(fileOffset, fileBytes, offsetof(Record, field), sizeof(Record::field[0]), count)
#define ELEMENT(Record, field, index, fileOffset, fileBytes)                                                 \
    Add(fileOffset, fileBytes, offsetof(Record, field) + (index) * sizeof(Record::field[0]),                 \
        sizeof(Record::field[0]))

OldTable MakeCpuTable(int version)
{
    OldTableBuilder t;
    t.FIELD(CpuState, PendingFlags, 0, 4)
        .FIELD(CpuState, SkipNextBranch, 12, 4)
        .FIELD(CpuState, NmiRaised, 16, 4)
        .FIELD(CpuState, IrqSources, 20, 4)
        .FIELD(CpuState, WaiActive, 24, 4)
        .FIELD(CpuState, NextEventKind, 32, 1)
        .FIELD(CpuState, FastRomCost, 48, 2);
    if (version == VERSION_SHORT_COUNTERS) {
        t.SIGNED_FIELD(CpuState, CycleCount, 4, 2)
            .SIGNED_FIELD(CpuState, NextEventCycle, 6, 2)
            .FIELD(CpuState, ScanLine, 10, 2)
            .FIELD(CpuState, FetchCost, 44, 2)
            .FIELD(CpuState, FetchCost2, 46, 2);
    } else {
        t.FIELD(CpuState, CycleCount, 68, 4)
            .FIELD(CpuState, NextEventCycle, 72, 4)
            .FIELD(CpuState, ScanLine, 76, 4)
            .FIELD(CpuState, FetchCost, 80, 4)
            .FIELD(CpuState, FetchCost2, 84, 4);
    }
    return t.Fields;
}

// The old 65c816 register record: bank bytes first, then the 16-bit registers.
OldTable MakeRegTable()
{
    OldTableBuilder t;
    t.FIELD(CpuRegsRecord, PB, 0, 1)
        .FIELD(CpuRegsRecord, DB, 1, 1)
        .FIELD(CpuRegsRecord, P, 2, 2)
        .FIELD(CpuRegsRecord, A, 4, 2)
        .FIELD(CpuRegsRecord, D, 6, 2)
        .FIELD(CpuRegsRecord, S, 8, 2)
        .FIELD(CpuRegsRecord, X, 10, 2)
        .FIELD(CpuRegsRecord, Y, 12, 2)
        .FIELD(CpuRegsRecord, PC, 14, 2);
    return t.Fields;
}

OldTable MakePpuTable()
{
    OldTableBuilder t;
    t.FIELD(PpuState, ScreenMode, 0, 1)
        .FIELD(PpuState, Bg3OnTop, 1, 1)
        .FIELD(PpuState, MasterLevel, 2, 1)
        .FIELD(PpuState, VramIncOnHigh, 4, 4)
        .FIELD(PpuState, VramStep, 8, 1)
        .FIELD(PpuState, VramAddr, 10, 2)
        .FIELD(PpuState, VramRemapMask, 12, 2)
        .FIELD(PpuState, VramRemapCount, 14, 2)
        .FIELD(PpuState, VramRemapShift, 16, 2);
    for (uint32_t bg = 0; bg < 4; bg++) {
        t.At(32 * bg, offsetof(PpuState, Layers) + bg * sizeof(LayerRegs))
            .FIELD(LayerRegs, MapAddr, 26, 2)
            .FIELD(LayerRegs, ScrollY, 28, 2)
            .FIELD(LayerRegs, ScrollX, 30, 2)
            .FIELD(LayerRegs, BigTiles, 40, 1)
            .FIELD(LayerRegs, CharAddr, 42, 2)
            .FIELD(LayerRegs, MapShape, 44, 2);
    }
    t.At(0, 0)
        .FIELD(PpuState, CgramHighNext, 148, 4)
        .ARRAY(PpuState, Cgram, 152, 2, 256)
        .FIELD(PpuState, SpriteStart, 664, 1);
    for (uint32_t sprite = 0; sprite < 128; sprite++) {
        t.At(14 * sprite, offsetof(PpuState, Sprites) + sprite * sizeof(SpriteEntry))
            .FIELD(SpriteEntry, X, 666, 2)
            .FIELD(SpriteEntry, Y, 668, 2)
            .FIELD(SpriteEntry, Tile, 670, 2)
            .FIELD(SpriteEntry, FlipV, 672, 1)
            .FIELD(SpriteEntry, FlipH, 673, 1)
            .FIELD(SpriteEntry, Pri, 674, 1)
            .FIELD(SpriteEntry, Palette, 675, 1)
            .FIELD(SpriteEntry, Large, 676, 1);
    }
    t.At(0, 0)
        .FIELD(PpuState, OamRotation, 2472, 1)
        .FIELD(PpuState, OamAddr, 2474, 2)
        .FIELD(PpuState, OamWriteLatch, 2476, 1)
        .FIELD(PpuState, OamTileAddr, 2478, 2)
        .FIELD(PpuState, IrqLine, 2480, 2)
        .FIELD(PpuState, IrqColumn, 2482, 2)
        .FIELD(PpuState, VCounterLatch, 2484, 2)
        .FIELD(PpuState, HCounterLatch, 2486, 2)
        .FIELD(PpuState, HCounterReadHigh, 2488, 1)
        .FIELD(PpuState, VCounterReadHigh, 2489, 1)
        .FIELD(PpuState, CountersLatched, 2490, 1)
        .FIELD(PpuState, Mode7A, 2492, 2)
        .FIELD(PpuState, Mode7B, 2494, 2)
        .FIELD(PpuState, Mode7C, 2496, 2)
        .FIELD(PpuState, Mode7D, 2498, 2)
        .FIELD(PpuState, Mode7X, 2500, 2)
        .FIELD(PpuState, Mode7Y, 2502, 2)
        .FIELD(PpuState, Pad1Bit, 2504, 1)
        .FIELD(PpuState, Pad2Bit, 2505, 1)
        .FIELD(PpuState, CgramAddr, 2506, 1)
        .FIELD(PpuState, FixedRed, 2507, 1)
        .FIELD(PpuState, FixedGreen, 2508, 1)
        .FIELD(PpuState, FixedBlue, 2509, 1)
        .FIELD(PpuState, OamAddrReload, 2510, 2)
        .FIELD(PpuState, VisibleLines, 2512, 2)
        .FIELD(PpuState, WramPortAddr, 2516, 4)
        .FIELD(PpuState, ForceBlank, 2524, 4)
        .FIELD(PpuState, ObjSizeSel, 2536, 1)
        .FIELD(PpuState, ObjCharBase, PPU_OBJ_CHAR_BASE_AT, 2)
        .FIELD(PpuState, OamReadHigh, 2544, 1)
        .ARRAY(PpuState, Oam, 2545, 1, 544)
        .FIELD(PpuState, VTimerOn, 3092, 4)
        .FIELD(PpuState, HTimerOn, 3096, 4)
        .FIELD(PpuState, HTimerCycle, 3100, 2)
        .FIELD(PpuState, MosaicSize, 3102, 1)
        .ARRAY(PpuState, MosaicOn, 3104, 4, 4)
        .FIELD(PpuState, Mode7FlipX, 3120, 4)
        .FIELD(PpuState, Mode7FlipY, 3124, 4)
        .FIELD(PpuState, Mode7Outside, 3128, 1)
        .FIELD(PpuState, Win1Left, 3129, 1)
        .FIELD(PpuState, Win1Right, 3130, 1)
        .FIELD(PpuState, Win2Left, 3131, 1)
        .FIELD(PpuState, Win2Right, 3132, 1);
    for (uint32_t area = 0; area < AREA_COUNT; area++) {
        t.ELEMENT(PpuState, WinLogic, area, 3175 + area, 1)
            .ELEMENT(PpuState, Win1Enable, area, 3181 + area, 1)
            .ELEMENT(PpuState, Win2Enable, area, 3187 + area, 1)
            .ELEMENT(PpuState, Win1Outside, area, 3196 + 4 * area, 4)
            .ELEMENT(PpuState, Win2Outside, area, 3220 + 4 * area, 4);
    }
    t.FIELD(PpuState, CgramReadHigh, 3248, 1)
        .FIELD(PpuState, ObjCharGap, PPU_OBJ_CHAR_GAP_AT, 2)
        .FIELD(PpuState, MulPending, 3252, 4)
        .FIELD(PpuState, Pad3Bit, 3256, 1);
    return t.Fields;
}

// The old channel record has the current one's field positions, padded to 40 bytes.
OldTable MakeDmaTable()
{
    OldTableBuilder t;
    for (uint32_t channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        t.At(OLD_DMA_CHANNEL_BYTES * channel, channel * sizeof(DmaChannel))
            .FIELD(DmaChannel, ToCpu, 0, 4)
            .FIELD(DmaChannel, FixedAddress, 4, 4)
            .FIELD(DmaChannel, Decrement, 8, 4)
            .FIELD(DmaChannel, Mode, 12, 1)
            .FIELD(DmaChannel, ABank, 13, 1)
            .FIELD(DmaChannel, AAddress, 14, 2)
            .FIELD(DmaChannel, TableAddress, 16, 2)
            .FIELD(DmaChannel, BAddress, 18, 1)
            .FIELD(DmaChannel, ByteCount, 20, 2)
            .FIELD(DmaChannel, Indirect, 24, 4)
            .FIELD(DmaChannel, IndirectAddress, 28, 2)
            .FIELD(DmaChannel, IndirectBank, 30, 1)
            .FIELD(DmaChannel, TransferOnce, 31, 1)
            .FIELD(DmaChannel, LineCount, 32, 1)
            .FIELD(DmaChannel, FirstLine, 33, 1);
    }
    return t.Fields;
}

// Timer 2's on flag and the touched flags are not in the old record (see ApplyOldState).
OldTable MakeApuTable()
{
    OldTableBuilder t;
    t.FIELD(ApuState, ApuClock, 0, 4)
        .FIELD(ApuState, BootRomMapped, 4, 4)
        .FIELD(ApuState, ApuMiscFlags, 8, 4)
        .FIELD(ApuState, VoicesKeyed, 12, 1)
        .ARRAY(ApuState, PortsToCpu, 13, 1, 4)
        .ARRAY(ApuState, DspRegs, 17, 1, 128)
        .ARRAY(ApuState, RamUnderBootRom, 145, 1, 64)
        .ARRAY(ApuState, TimerCount, 212, 4, 3)
        .ARRAY(ApuState, TimerPeriod, 224, 4, 3)
        .ARRAY(ApuState, TimerOn, 236, 4, 2);
    return t.Fields;
}

// The old SPC700 register record: PSW, then A and Y (so YA reads as one little-endian word), X, SP,
// a filler byte and PC.
OldTable MakeSpcRegTable()
{
    OldTableBuilder t;
    t.FIELD(SpcRegs, RegPsw, 0, 1)
        .FIELD(SpcRegs, RegA, 1, 1)
        .FIELD(SpcRegs, RegY, 2, 1)
        .FIELD(SpcRegs, RegX, 3, 1)
        .FIELD(SpcRegs, RegSp, 4, 1)
        .FIELD(SpcRegs, RegPc, 6, 2);
    return t.Fields;
}

OldTable MakeDspTable()
{
    OldTableBuilder t;
    t.FIELD(DspStateRecord, MasterVolL, 0, 2)
        .FIELD(DspStateRecord, MasterVolR, 2, 2)
        .FIELD(DspStateRecord, EchoVolL, 4, 2)
        .FIELD(DspStateRecord, EchoVolR, 6, 2)
        .FIELD(DspStateRecord, EchoOn, 8, 4)
        .FIELD(DspStateRecord, EchoFeedback, 12, 4)
        .FIELD(DspStateRecord, EchoPos, 16, 4)
        .FIELD(DspStateRecord, EchoLength, 20, 4)
        .FIELD(DspStateRecord, EchoWriteOn, 24, 4)
        .FIELD(DspStateRecord, EchoVoices, 28, 4)
        .FIELD(DspStateRecord, PitchModVoices, 32, 4)
        .ARRAY(DspStateRecord, SpareWords, 36, 4, 3);
    // Bytes 20-8211 of an old voice held its decode buffer; it is rebuilt from sound RAM.
    for (uint32_t voice = 0; voice < 8; voice++) {
        t.At(OLD_DSP_HEAD_BYTES + OLD_VOICE_BYTES * voice,
             offsetof(DspStateRecord, Voices) + voice * sizeof(Voice))
            .FIELD(Voice, Stage, 0, 4)
            .FIELD(Voice, Kind, 4, 4)
            .FIELD(Voice, VolL, 8, 2)
            .FIELD(Voice, VolR, 10, 2)
            .FIELD(Voice, PitchHz, 12, 4)
            .FIELD(Voice, SubPos, 16, 4)
            .FIELD(Voice, Looping, 8212, 4)
            .FIELD(Voice, Env, 8216, 4)
            .FIELD(Voice, LevelL, 8220, 2)
            .FIELD(Voice, LevelR, 8222, 2)
            .FIELD(Voice, EnvTarget, 8224, 2)
            .FIELD(Voice, EnvAcc, 8228, 4)
            .FIELD(Voice, EnvRate, 8232, 4)
            .FIELD(Voice, EnvDir, 8236, 4)
            .FIELD(Voice, AttackMs, 8240, 4)
            .FIELD(Voice, DecayMs, 8244, 4)
            .FIELD(Voice, SustainMs, 8248, 4)
            .FIELD(Voice, ReleaseMs, 8252, 4)
            .FIELD(Voice, SustainLevel, 8256, 4)
            .FIELD(Voice, Sample, 8260, 2)
            .ARRAY(Voice, Block, 8262, 2, 16)
            .ARRAY(Voice, HistorySaved, 8294, 2, 2)
            .FIELD(Voice, SourceNumber, 8298, 2)
            .FIELD(Voice, LastBlock, 8300, 4)
            .FIELD(Voice, NeedDecode, 8304, 4)
            .FIELD(Voice, BlockAddr, 8308, 4)
            .FIELD(Voice, BlockIndex, 8312, 4)
            .FIELD(Voice, EnvMode, 8320, 4);
    }
    return t.Fields;
}

#undef FIELD
#undef SIGNED_FIELD
#undef ARRAY
#undef ELEMENT

const OldTable& CpuTable(int version)
{
    static const OldTable shortCounters = MakeCpuTable(VERSION_SHORT_COUNTERS);
    static const OldTable longCounters = MakeCpuTable(0);
    return version == VERSION_SHORT_COUNTERS ? shortCounters : longCounters;
}
#define CACHED_TABLE(name, maker)                                                                            \
    const OldTable& name()                                                                                   \
    {                                                                                                        \
        static const OldTable table = maker();                                                               \
        return table;                                                                                        \
    }
CACHED_TABLE(RegTable, MakeRegTable)
CACHED_TABLE(PpuTable, MakePpuTable)
CACHED_TABLE(DmaTable, MakeDmaTable)
CACHED_TABLE(ApuTable, MakeApuTable)
CACHED_TABLE(SpcRegTable, MakeSpcRegTable)
CACHED_TABLE(DspTable, MakeDspTable)
#undef CACHED_TABLE

// Stores the fields the block holds completely into the record.
void ApplyOldFields(void* record, const OldTable& table, const std::vector<uint8_t>& data)
{
    auto* base = static_cast<uint8_t*>(record);
    for (const OldField& field : table) {
        if (field.FileOffset + field.FileBytes > data.size()) continue;
        uint64_t value = 0;
        for (uint32_t b = field.FileBytes; b-- > 0;)
            value = value << 8 | data[field.FileOffset + b];
        if (field.SignExtend && field.FileBytes < 8 && (value >> (8 * field.FileBytes - 1) & 1))
            value |= ~uint64_t{0} << (8 * field.FileBytes);
        KorStoreHostValue(base + field.RecordOffset, field.HostBytes, value);
    }
}

std::vector<MemoryBlock> OldMemoryBlocks() { return KorMemoryBlocks(OLD_BATTERY_RAM_BYTES); }

// Every block of an old file, read before the machine is touched.
struct OldStagedState {
    int Version = 0;
    std::vector<uint8_t> Cpu, Regs, Ppu, Dma;
    std::vector<uint8_t> Memory[4]; // in the order of OldMemoryBlocks
    bool HasSound = false;
    std::vector<uint8_t> Apu, SpcRegs, SpcRam, Dsp;
};

int ReadOldBlocks(FreezeInput& in, OldStagedState& staged)
{
    const int version = KorReadHeaderLine(in, OLD_FREEZE_MAGIC);
    if (version < 0) return OLD_STATE_NOT_OLD_FILE;
    if (version > OLD_FREEZE_LAST_VERSION) return OLD_STATE_NEWER_VERSION;
    staged.Version = version;
    if (!KorReadNameBlock(in)) return OLD_STATE_NOT_OLD_FILE;

    std::vector<uint8_t> ignored;
    if (KorReadBlock(in, "HiR", HIRES_BLOCK_MAX_BYTES, ignored) != 1 ||
        KorReadBlock(in, "CPU", OLD_CPU_BYTES, staged.Cpu) != 1 ||
        KorReadBlock(in, "REG", OLD_REG_BYTES, staged.Regs) != 1 ||
        KorReadBlock(in, "PPU", OLD_PPU_BYTES, staged.Ppu) != 1 ||
        KorReadBlock(in, "DMA", OLD_DMA_BYTES, staged.Dma) != 1 ||
        !KorReadMemoryBlocks(in, OldMemoryBlocks(), staged.Memory))
        return OLD_STATE_NOT_OLD_FILE;

    // Files written with sound emulation off end here; an unreadable APU block counts as absent.
    if (KorReadBlock(in, "APU", OLD_APU_BYTES, staged.Apu) != 1) return 1;
    staged.HasSound = true;
    if (KorReadBlock(in, "ARE", OLD_SPC_REG_BYTES, staged.SpcRegs) != 1 ||
        KorReadBlock(in, "ARA", SPC_RAM_BYTES, staged.SpcRam) != 1 ||
        KorReadBlock(in, "SOU", OLD_DSP_BYTES, staged.Dsp) != 1)
        return OLD_STATE_NOT_OLD_FILE;
    return 1;
}

uint16_t LittleWord(const std::vector<uint8_t>& data, size_t at)
{
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

void PutLittleWord(std::vector<uint8_t>& data, size_t at, uint16_t value)
{
    data[at] = static_cast<uint8_t>(value);
    data[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Version 2's sprite character base in the units of later versions, its gap recomputed.
void FixHalfObjBase(std::vector<uint8_t>& ppu)
{
    if (ppu.size() >= PPU_OBJ_CHAR_BASE_AT + 2)
        PutLittleWord(ppu, PPU_OBJ_CHAR_BASE_AT,
                      static_cast<uint16_t>(LittleWord(ppu, PPU_OBJ_CHAR_BASE_AT) * 2));
    if (ppu.size() >= PPU_OBJ_CHAR_GAP_AT + 2) PutLittleWord(ppu, PPU_OBJ_CHAR_GAP_AT, 0);
}

bool ApplyOldSound(const OldStagedState& staged)
{
    if (!staged.HasSound) return false;
    ApplyOldFields(&APU, ApuTable(), staged.Apu);
    ApplyOldFields(&SpcRegisters, SpcRegTable(), staged.SpcRegs);
    std::memcpy(SpcRam, staged.SpcRam.data(), std::min<size_t>(staged.SpcRam.size(), SPC_RAM_BYTES));
    // Timer 2 runs as the loaded control register says; no timer has been read since the load.
    APU.TimerOn[2] = (SpcRam[SPC_CONTROL_ADDR] >> 2) & 1;
    for (int32_t& touched : APU.TimerTouched)
        touched = 0;
    ApplyOldFields(&DspState, DspTable(), staged.Dsp);
    KorSetMute(0);
    return true;
}

void ApplyOldState(OldStagedState& staged)
{
    if (staged.Version == VERSION_HALF_OBJ_BASE) FixHalfObjBase(staged.Ppu);
    KorApplyLoadedParts({
        .Cpu =
            [&] {
                ApplyOldFields(&CPU, CpuTable(staged.Version), staged.Cpu);
                ApplyOldFields(&CpuRegs, RegTable(), staged.Regs);
            },
        .Picture =
            [&] {
                ApplyOldFields(&PPU, PpuTable(), staged.Ppu);
                ApplyOldFields(DmaChannels, DmaTable(), staged.Dma);
            },
        .Memory = [&] { KorApplyMemoryBlocks(OldMemoryBlocks(), staged.Memory); },
        .Sound = [&] { return ApplyOldSound(staged); },
        .Coprocessors = {}, // the layout has none
    });
}

} // namespace

int KorReadOldState(FreezeInput& input)
{
    OldStagedState staged;
    const int result = ReadOldBlocks(input, staged);
    if (result != 1) return result;
    ApplyOldState(staged);
    return 1;
}
