// The freeze file's record blocks as field tables, in file order, with the declared lengths of the
// format. Repeated sub-records (layers, sprites, DMA channels, voices, window areas) are laid out
// one after another, each with its fields in order.
#include "core/persist/freeze_fields.h"

#include <cstring>

#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu_state.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"

// Holds SA-1 registers in the CpuRegsRecord layout, so the SAR table, whose offsets come from
// CpuRegsRecord, can pack and unpack it like CpuRegs.
CpuRegsRecord Sa1FreezeRegs;

namespace {

// A scalar field of `fileBytes` bytes; an array field of `count` elements; one element of an array
// as a scalar (for arrays the file interleaves with others).
#define SCALAR(Record, field, fileBytes)                                                                     \
    Add(offsetof(Record, field), fileBytes, FIELD_SCALAR, sizeof(Record::field))
// Unlike SCALAR, the element count is passed in. The kind fixes each element's file width, and the
// element's sizeof fixes its host width.
#define ARRAY(Record, field, kind, count) Add(offsetof(Record, field), count, kind, sizeof(Record::field[0]))
// Addresses one array element by index as a scalar. The window loop below uses it to write the
// five per-area values area by area instead of each array whole.
#define ELEMENT(Record, field, index, fileBytes)                                                             \
    Add(offsetof(Record, field) + (index) * sizeof(Record::field[0]), fileBytes, FIELD_SCALAR,               \
        sizeof(Record::field[0]))

// The packed fields come to 38 bytes: 4, then five 1-byte fields, then six 4-byte fields, then 1
// and 4. The remaining 34 bytes of the declared 72 are filler.
FieldTable MakeCpuTable()
{
    FieldList f;
    f.SCALAR(CpuState, PendingFlags, 4)
        .SCALAR(CpuState, SkipNextBranch, 1)
        .SCALAR(CpuState, NmiRaised, 1)
        .SCALAR(CpuState, IrqSources, 1)
        .SCALAR(CpuState, WaiActive, 1)
        .SCALAR(CpuState, NextEventKind, 1)
        .SCALAR(CpuState, CycleCount, 4)
        .SCALAR(CpuState, NextEventCycle, 4)
        .SCALAR(CpuState, ScanLine, 4)
        .SCALAR(CpuState, FetchCost, 4)
        .SCALAR(CpuState, FetchCost2, 4)
        .SCALAR(CpuState, FastRomCost, 4)
        // Within the block's reserved 72 bytes: older files give 0 for both.
        .SCALAR(CpuState, OddField, 1)
        .SCALAR(CpuState, LineStartMasterCycle, 4);
    return {"CPU", f.Fields, 72};
}

// Shared by REG and SAR. PB and DB take 1 byte each and the seven 16-bit registers take 2, so the
// list packs to 16 bytes.
void AddRegs(FieldList& f)
{
    f.SCALAR(CpuRegsRecord, PB, 1)
        .SCALAR(CpuRegsRecord, DB, 1)
        .SCALAR(CpuRegsRecord, P, 2)
        .SCALAR(CpuRegsRecord, A, 2)
        .SCALAR(CpuRegsRecord, D, 2)
        .SCALAR(CpuRegsRecord, S, 2)
        .SCALAR(CpuRegsRecord, X, 2)
        .SCALAR(CpuRegsRecord, Y, 2)
        .SCALAR(CpuRegsRecord, PC, 2);
}

// Of the declared 24 bytes, 8 are filler after the 16 register bytes.
FieldTable MakeRegTable(const char* tag)
{
    FieldList f;
    AddRegs(f);
    return {tag, f.Fields, 24};
}

// Base starts at 0, so the first fields use plain PpuState offsets.
FieldTable MakePpuTable()
{
    FieldList f;
    f.SCALAR(PpuState, ScreenMode, 1)
        .SCALAR(PpuState, Bg3OnTop, 1)
        .SCALAR(PpuState, MasterLevel, 1)
        .SCALAR(PpuState, VramIncOnHigh, 1)
        .SCALAR(PpuState, VramStep, 1)
        .SCALAR(PpuState, VramAddr, 2)
        .SCALAR(PpuState, VramRemapMask, 2)
        .SCALAR(PpuState, VramRemapCount, 2)
        .SCALAR(PpuState, VramRemapShift, 2);
    // Each layer packs to 11 bytes. At moves Base to that layer's LayerRegs inside Layers, so
    // LayerRegs offsets land on the right copy.
    for (int bg = 0; bg < 4; bg++) {
        f.At(offsetof(PpuState, Layers) + bg * sizeof(LayerRegs))
            .SCALAR(LayerRegs, MapAddr, 2)
            .SCALAR(LayerRegs, ScrollY, 2)
            .SCALAR(LayerRegs, ScrollX, 2)
            .SCALAR(LayerRegs, BigTiles, 1)
            .SCALAR(LayerRegs, CharAddr, 2)
            .SCALAR(LayerRegs, MapShape, 2);
    }
    // At(0) puts Base back to the record start. Without it, the PpuState offsets that follow would
    // be shifted by the last layer's position.
    f.At(0)
        .SCALAR(PpuState, CgramHighNext, 1)
        .ARRAY(PpuState, Cgram, FIELD_WORDS, 256)
        .SCALAR(PpuState, SpriteStart, 1);
    // There are 128 sprites of 11 file bytes each, 1408 bytes in all. Each sprite is addressed as
    // Sprites plus its index times sizeof(SpriteEntry).
    for (int sprite = 0; sprite < 128; sprite++) {
        f.At(offsetof(PpuState, Sprites) + sprite * sizeof(SpriteEntry))
            .SCALAR(SpriteEntry, X, 2)
            .SCALAR(SpriteEntry, Y, 2)
            .SCALAR(SpriteEntry, Tile, 2)
            .SCALAR(SpriteEntry, FlipV, 1)
            .SCALAR(SpriteEntry, FlipH, 1)
            .SCALAR(SpriteEntry, Pri, 1)
            .SCALAR(SpriteEntry, Palette, 1)
            .SCALAR(SpriteEntry, Large, 1);
    }
    // Base is reset again after the sprite loop, for the same reason as after the layers.
    f.At(0)
        .SCALAR(PpuState, OamRotation, 1)
        .SCALAR(PpuState, OamAddr, 2)
        .SCALAR(PpuState, OamWriteLatch, 1)
        .SCALAR(PpuState, OamTileAddr, 2)
        .SCALAR(PpuState, IrqLine, 2)
        .SCALAR(PpuState, IrqColumn, 2)
        .SCALAR(PpuState, VCounterLatch, 2)
        .SCALAR(PpuState, HCounterLatch, 2)
        .SCALAR(PpuState, HCounterReadHigh, 1)
        .SCALAR(PpuState, VCounterReadHigh, 1)
        .SCALAR(PpuState, CountersLatched, 1)
        .SCALAR(PpuState, Mode7A, 2)
        .SCALAR(PpuState, Mode7B, 2)
        .SCALAR(PpuState, Mode7C, 2)
        .SCALAR(PpuState, Mode7D, 2)
        .SCALAR(PpuState, Mode7X, 2)
        .SCALAR(PpuState, Mode7Y, 2)
        // Serial read positions of joypads 1, 2 and 3.
        .SCALAR(PpuState, Pad1Bit, 1)
        .SCALAR(PpuState, Pad2Bit, 1)
        .SCALAR(PpuState, Pad3Bit, 1)
        .SCALAR(PpuState, CgramAddr, 1)
        .SCALAR(PpuState, FixedRed, 1)
        .SCALAR(PpuState, FixedGreen, 1)
        .SCALAR(PpuState, FixedBlue, 1)
        .SCALAR(PpuState, OamAddrReload, 2)
        .SCALAR(PpuState, VisibleLines, 2)
        .SCALAR(PpuState, WramPortAddr, 4)
        .SCALAR(PpuState, ForceBlank, 1)
        .SCALAR(PpuState, ObjCharGap, 2)
        .SCALAR(PpuState, ObjSizeSel, 1)
        .SCALAR(PpuState, ObjCharBase, 2)
        .SCALAR(PpuState, OamReadHigh, 1)
        .SCALAR(PpuState, VTimerOn, 1)
        .SCALAR(PpuState, HTimerOn, 1)
        .SCALAR(PpuState, HTimerCycle, 2)
        .SCALAR(PpuState, MosaicSize, 1)
        .SCALAR(PpuState, Mode7FlipX, 1)
        .SCALAR(PpuState, Mode7FlipY, 1)
        .SCALAR(PpuState, Mode7Outside, 1)
        .SCALAR(PpuState, Win1Left, 1)
        .SCALAR(PpuState, Win1Right, 1)
        .SCALAR(PpuState, Win2Left, 1)
        .SCALAR(PpuState, Win2Right, 1);
    // Base is already 0 here, so ELEMENT offsets are plain PpuState offsets. The file holds, for
    // each area in turn, its logic, both enables and both outside flags.
    for (int area = 0; area < AREA_COUNT; area++) {
        f.ELEMENT(PpuState, WinLogic, area, 1)
            .ELEMENT(PpuState, Win1Enable, area, 1)
            .ELEMENT(PpuState, Win2Enable, area, 1)
            .ELEMENT(PpuState, Win1Outside, area, 1)
            .ELEMENT(PpuState, Win2Outside, area, 1);
    }
    f.SCALAR(PpuState, CgramReadHigh, 1)
        .SCALAR(PpuState, MulPending, 1)
        .ARRAY(PpuState, MosaicOn, FIELD_BYTES, 4)
        .ARRAY(PpuState, Oam, FIELD_BYTES, 544)
        .SCALAR(PpuState, MulPending, 1)
        .ARRAY(PpuState, MouseSensitivity, FIELD_BYTES, 2)
        // In the block's filler: older readers skip it, older files give the reset value 0.
        .SCALAR(PpuState, PortNoise, 4);
    // The declared length of 2871 covers the packed fields, with filler after them up to that
    // length.
    return {"PPU", f.Fields, 2871};
}

// Each channel's fields are offset by channel times sizeof(DmaChannel), so the record passed in
// must be the start of the channel array. Each channel packs to 19 bytes.
FieldTable MakeDmaTable()
{
    FieldList f;
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++) {
        f.At(channel * sizeof(DmaChannel))
            .SCALAR(DmaChannel, ToCpu, 1)
            .SCALAR(DmaChannel, FixedAddress, 1)
            .SCALAR(DmaChannel, Decrement, 1)
            .SCALAR(DmaChannel, Mode, 1)
            .SCALAR(DmaChannel, ABank, 1)
            .SCALAR(DmaChannel, AAddress, 2)
            .SCALAR(DmaChannel, TableAddress, 2)
            .SCALAR(DmaChannel, BAddress, 1)
            .SCALAR(DmaChannel, ByteCount, 2)
            .SCALAR(DmaChannel, Indirect, 1)
            .SCALAR(DmaChannel, IndirectAddress, 2)
            .SCALAR(DmaChannel, IndirectBank, 1)
            .SCALAR(DmaChannel, TransferOnce, 1)
            .SCALAR(DmaChannel, LineCount, 1)
            .SCALAR(DmaChannel, FirstLine, 1);
    }
    return {"DMA", f.Fields, 286};
}

// The packed fields come to 221 bytes: 7 scalar bytes, 4 ports, 128 DSP registers, 64 RAM bytes,
// two 3-word timer arrays (6 bytes each) and two 3-byte timer arrays. The rest of the declared 251
// is filler.
FieldTable MakeApuTable()
{
    FieldList f;
    f.SCALAR(ApuState, ApuClock, 4)
        .SCALAR(ApuState, BootRomMapped, 1)
        .SCALAR(ApuState, ApuMiscFlags, 1)
        .SCALAR(ApuState, VoicesKeyed, 1)
        .ARRAY(ApuState, PortsToCpu, FIELD_BYTES, 4)
        .ARRAY(ApuState, DspRegs, FIELD_BYTES, 128)
        .ARRAY(ApuState, RamUnderBootRom, FIELD_BYTES, 64)
        .ARRAY(ApuState, TimerCount, FIELD_WORDS, 3)
        .ARRAY(ApuState, TimerPeriod, FIELD_WORDS, 3)
        .ARRAY(ApuState, TimerOn, FIELD_BYTES, 3)
        .ARRAY(ApuState, TimerTouched, FIELD_BYTES, 3);
    return {"APU", f.Fields, 251};
}

// The registers pack to 7 bytes (five single bytes and a 2-byte PC) out of the declared 17.
FieldTable MakeSpcRegTable()
{
    FieldList f;
    // YA is one big-endian word: Y is its high byte.
    f.SCALAR(SpcRegs, RegPsw, 1)
        .SCALAR(SpcRegs, RegY, 1)
        .SCALAR(SpcRegs, RegA, 1)
        .SCALAR(SpcRegs, RegX, 1)
        .SCALAR(SpcRegs, RegSp, 1)
        .SCALAR(SpcRegs, RegPc, 2);
    return {"ARE", f.Fields, 17};
}

// The shared header fields come first, including three 32-bit spare words. Then the eight voices
// follow, each at Voices plus its index times sizeof(Voice).
FieldTable MakeDspTable()
{
    FieldList f;
    f.SCALAR(DspStateRecord, MasterVolL, 2)
        .SCALAR(DspStateRecord, MasterVolR, 2)
        .SCALAR(DspStateRecord, EchoVolL, 2)
        .SCALAR(DspStateRecord, EchoVolR, 2)
        .SCALAR(DspStateRecord, EchoOn, 4)
        .SCALAR(DspStateRecord, EchoFeedback, 4)
        .SCALAR(DspStateRecord, EchoPos, 4)
        .SCALAR(DspStateRecord, EchoLength, 4)
        .SCALAR(DspStateRecord, EchoWriteOn, 4)
        .SCALAR(DspStateRecord, EchoVoices, 4)
        .SCALAR(DspStateRecord, PitchModVoices, 4)
        .ARRAY(DspStateRecord, SpareWords, FIELD_LONGS, 3);
    for (int voice = 0; voice < 8; voice++) {
        f.At(offsetof(DspStateRecord, Voices) + voice * sizeof(Voice))
            .SCALAR(Voice, Stage, 4)
            .SCALAR(Voice, Kind, 4)
            .SCALAR(Voice, VolL, 2)
            .SCALAR(Voice, VolR, 2)
            .SCALAR(Voice, PitchHz, 4)
            .SCALAR(Voice, SubPos, 4)
            .SCALAR(Voice, Looping, 1)
            .SCALAR(Voice, Env, 4)
            .SCALAR(Voice, LevelL, 2)
            .SCALAR(Voice, LevelR, 2)
            .SCALAR(Voice, EnvTarget, 2)
            .SCALAR(Voice, EnvAcc, 4)
            .SCALAR(Voice, EnvRate, 4)
            .SCALAR(Voice, EnvDir, 4)
            .SCALAR(Voice, AttackMs, 4)
            .SCALAR(Voice, DecayMs, 4)
            .SCALAR(Voice, SustainMs, 4)
            .SCALAR(Voice, ReleaseMs, 4)
            .SCALAR(Voice, SustainLevel, 4)
            .SCALAR(Voice, Sample, 2)
            .ARRAY(Voice, Block, FIELD_WORDS, 16)
            .ARRAY(Voice, HistorySaved, FIELD_WORDS, 2)
            .SCALAR(Voice, SourceNumber, 2)
            .SCALAR(Voice, LastBlock, 1)
            .SCALAR(Voice, NeedDecode, 1)
            .SCALAR(Voice, BlockAddr, 4)
            .SCALAR(Voice, BlockIndex, 4)
            .SCALAR(Voice, EnvMode, 4);
    }
    return {"SOU", f.Fields, 1564};
}

#undef SCALAR
#undef ARRAY
#undef ELEMENT

// For a scalar, Count already holds its file size. For the array kinds, the width is fixed by the
// kind and Count is the number of elements.
uint32_t FileElementBytes(const FieldDesc& field)
{
    switch (field.Kind) {
    case FIELD_SCALAR: return field.Count;
    case FIELD_BYTES: return 1;
    case FIELD_WORDS: return 2;
    case FIELD_LONGS: return 4;
    }
    // Reached only for a Kind outside the four enumerators; such a field is treated as 1 byte per
    // element.
    return 1;
}

// A scalar is a single value of Count bytes; an array has Count elements.
uint32_t FileElements(const FieldDesc& field) { return field.Kind == FIELD_SCALAR ? 1 : field.Count; }

} // namespace

// memcpy reads the value in host byte order with no alignment or aliasing requirement on the
// record. Any width other than 1, 2 or 4 takes the default branch and reads 8 bytes.
uint64_t KorLoadHostValue(const uint8_t* at, uint8_t hostBytes)
{
    switch (hostBytes) {
    case 1: return *at;
    case 2: {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    default: {
        uint64_t v;
        std::memcpy(&v, at, 8);
        return v;
    }
    }
}

// The casts drop the high bytes. For example, 0x1234 stored at width 1 leaves 0x34.
void KorStoreHostValue(uint8_t* at, uint8_t hostBytes, uint64_t value)
{
    switch (hostBytes) {
    case 1: *at = static_cast<uint8_t>(value); break;
    case 2: {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(at, &v, 2);
        break;
    }
    case 4: {
        const auto v = static_cast<uint32_t>(value);
        std::memcpy(at, &v, 4);
        break;
    }
    default: std::memcpy(at, &value, 8); break;
    }
}

// Each accessor builds its table on the first call and returns that same table on every later
// call.
const FieldTable& CpuFieldTable()
{
    static const FieldTable table = MakeCpuTable();
    return table;
}
const FieldTable& RegFieldTable()
{
    static const FieldTable table = MakeRegTable("REG");
    return table;
}
const FieldTable& PpuFieldTable()
{
    static const FieldTable table = MakePpuTable();
    return table;
}
const FieldTable& DmaFieldTable()
{
    static const FieldTable table = MakeDmaTable();
    return table;
}
const FieldTable& ApuFieldTable()
{
    static const FieldTable table = MakeApuTable();
    return table;
}
const FieldTable& SpcRegFieldTable()
{
    static const FieldTable table = MakeSpcRegTable();
    return table;
}
const FieldTable& DspFieldTable()
{
    static const FieldTable table = MakeDspTable();
    return table;
}
const FieldTable& Sa1RegFieldTable()
{
    static const FieldTable table = MakeRegTable("SAR");
    return table;
}

// Adds elements times file width over all fields. For example, REG gives 2 × 1 + 7 × 2 = 16.
uint32_t KorPackedBytes(const FieldTable& table)
{
    uint32_t bytes = 0;
    for (const FieldDesc& field : table.Fields)
        bytes += FileElements(field) * FileElementBytes(field);
    return bytes;
}

// Element i of a field is read at Offset + i × HostBytes. It is written most significant byte
// first over fileBytes bytes. A 2-byte field holding 0x1234 becomes 0x12, 0x34. A 4-byte host
// value 0x00012345 packed into 2 file bytes becomes 0x23, 0x45, because shifts past the file width
// are never taken.
void KorPackFields(const void* record, const FieldTable& table, uint8_t* buffer)
{
    const auto* base = static_cast<const uint8_t*>(record);
    for (const FieldDesc& field : table.Fields) {
        const uint32_t fileBytes = FileElementBytes(field);
        for (uint32_t i = 0; i < FileElements(field); i++) {
            const uint64_t value =
                KorLoadHostValue(base + field.Offset + i * field.HostBytes, field.HostBytes);
            for (uint32_t b = 0; b < fileBytes; b++)
                *buffer++ = static_cast<uint8_t>(value >> (8 * (fileBytes - 1 - b)));
        }
    }
}

// Each value is rebuilt by shifting in fileBytes bytes, most significant first, and stored at the
// field's host width. The buffer advances exactly KorPackedBytes(table) bytes, and record bytes
// outside the listed fields are left unchanged.
void KorUnpackFields(void* record, const FieldTable& table, const uint8_t* buffer)
{
    auto* base = static_cast<uint8_t*>(record);
    for (const FieldDesc& field : table.Fields) {
        const uint32_t fileBytes = FileElementBytes(field);
        for (uint32_t i = 0; i < FileElements(field); i++) {
            uint64_t value = 0;
            for (uint32_t b = 0; b < fileBytes; b++)
                value = value << 8 | *buffer++;
            KorStoreHostValue(base + field.Offset + i * field.HostBytes, field.HostBytes, value);
        }
    }
}
