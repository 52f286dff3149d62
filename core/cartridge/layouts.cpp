// The ten cartridge layouts. Banks $00-$3F and their mirrors $80-$BF follow a common template (work
// RAM, PPU and CPU registers, a layout-specific $6000-$7FFF, ROM above $8000); the other banks hold
// ROM or RAM as each layout says. Offsets "mod size" wrap inside the image; "no modulo" ones may run
// past a small image into the zeroed rest of the buffer.
#include "core/cartridge/layouts.h"
#include "core/coproc/sa1_state.h"

#include <cstring>

#include "core/cartridge/cartridge.h"
#include "core/coproc/sa1.h"
#include "core/memory/memory_map.h"

namespace {

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * KB;

BlockEntry Pointer(const uint8_t* base, intptr_t bias = 0)
{
    return reinterpret_cast<uintptr_t>(base) + bias;
}

void SetBlock(int block, BlockEntry entry, int cost, bool ram = false, bool rom = false)
{
    MemoryMap.ReadMap[block] = entry;
    MemoryMap.AccessCost[block] = static_cast<uint8_t>(cost);
    MemoryMap.BlockHoldsRam[block] = ram;
    MemoryMap.BlockHoldsRom[block] = rom;
}

void SetBlocks(int bank, int firstBlock, int lastBlock, BlockEntry entry, int cost, bool ram, bool rom)
{
    for (int b = firstBlock; b <= lastBlock; b++)
        SetBlock(bank * 16 + b, entry, cost, ram, rom);
}

uint32_t ModSize(uint32_t offset)
{
    return MemoryMap.RomSize > 0 ? offset % static_cast<uint32_t>(MemoryMap.RomSize) : 0;
}

// The 32 KB of ROM at `offset` seen at $8000-$FFFF.
void LoRomHalf(int bank, uint32_t offset, bool rom = true)
{
    SetBlocks(bank, 8, 15, Pointer(MemoryMap.RomImage + offset, -0x8000), 8, false, rom);
}

// The same 32 KB seen unbiased at $0000-$7FFF.
void LoRomLowHalf(int bank, uint32_t offset)
{
    SetBlocks(bank, 0, 7, Pointer(MemoryMap.RomImage + offset), 8, false, true);
}

// A whole 64 KB bank of ROM at `offset`, blocks `firstBlock`-15.
void LinearBank(int bank, uint32_t offset, int firstBlock = 0)
{
    SetBlocks(bank, firstBlock, 15, Pointer(MemoryMap.RomImage + offset), 8, false, true);
}

// Banks $00-$3F/$80-$BF below $6000: work RAM, PPU and CPU registers; blocks 6-7 as given.
void TemplateLowBlocks(int bank, BlockEntry blocks67, bool blocks67Ram = false)
{
    const int cost = (bank & 0x40) ? 8 : 6;
    SetBlocks(bank, 0, 1, Pointer(MemoryMap.WorkRam), 8, true, false);
    SetBlocks(bank, 2, 3, MAP_PPU, cost, false, false);
    SetBlocks(bank, 4, 5, MAP_CPU, 8, false, false);
    SetBlocks(bank, 6, 7, blocks67, 8, blocks67Ram, false);
}

template <typename BankBuilder> void ForSystemBanks(BankBuilder build)
{
    for (int b = 0; b < 0x40; b++) {
        build(b, b);
        build(b + 0x80, b);
    }
}

template <typename BankBuilder> void ForUpperBanks(BankBuilder build)
{
    for (int n = 0; n < 0x40; n++) {
        build(0x40 + n, n, false);
        build(0xC0 + n, n, true);
    }
}

void HiRomSramBlocks()
{
    for (int b = 0x30; b < 0x40; b++)
        for (int bank : {b, b + 0x80})
            SetBlocks(bank, 6, 7, MAP_HIROM_SRAM, 8, true, false);
}

// Banks $40-$7F and $C0-$FF showing the 32 KB at 2 MB + n x 32 KB in both halves.
void UpperBanksSecondImageHalf()
{
    ForUpperBanks([](int bank, int n, bool) {
        LoRomLowHalf(bank, 2 * MB + n * 32 * KB);
        LoRomHalf(bank, 2 * MB + n * 32 * KB);
    });
}

void Dsp1Extras()
{
    for (int b = 0x30; b < 0x40; b++)
        for (int bank : {b, b + 0x80})
            SetBlocks(bank, 8, 15, MAP_DSP, 8, false, false);
    for (int bank = 0xE0; bank < 0xF0; bank++)
        SetBlocks(bank, 0, 15, MAP_DSP, 8, false, false);
}

void PlaceWorkRamBanks()
{
    SetBlocks(0x7E, 0, 15, Pointer(MemoryMap.WorkRam), 8, true, false);
    SetBlocks(0x7F, 0, 15, Pointer(MemoryMap.WorkRam + 64 * KB), 8, true, false);
}

BlockEntry SpareAreaEntry() { return Pointer(MemoryMap.SpareArea, -0x6000); }

// Cx4 boards carry no battery RAM: $70-$77:$0000-$7FFF read $00 and ignore writes.
void AbsentCx4BatteryRam()
{
    static uint8_t zeros[32 * KB];
    for (int bank = 0x70; bank < 0x78; bank++)
        SetBlocks(bank, 0, 7, Pointer(zeros), 8, false, true);
}

void BuildLoRom(const LayoutOptions& options)
{
    const BlockEntry blocks67 = options.Dsp1 ? MAP_DSP : options.C4 ? MAP_C4_REGS : SpareAreaEntry();
    ForSystemBanks([&](int bank, int b) {
        TemplateLowBlocks(bank, blocks67);
        LoRomHalf(bank, ModSize(b * 32 * KB));
    });
    ForUpperBanks([](int bank, int n, bool) {
        LoRomLowHalf(bank, ModSize(n * 32 * KB));
        LoRomHalf(bank, ModSize(n * 32 * KB + 2 * MB));
    });
    if (options.Dsp1) Dsp1Extras();
    KorPlaceWorkRam();
    if (options.C4) AbsentCx4BatteryRam();
}

void BuildHiRom(const LayoutOptions& options)
{
    ForSystemBanks([&](int bank, int b) {
        TemplateLowBlocks(bank, options.Dsp1 ? MAP_DSP : MAP_UNMAPPED);
        LinearBank(bank, ModSize(b * 64 * KB), 8);
    });
    HiRomSramBlocks();
    ForUpperBanks([](int bank, int n, bool) { LinearBank(bank, ModSize(n * 64 * KB)); });
    KorPlaceWorkRam();
}

void BuildExtendedHiRom(const LayoutOptions& options)
{
    const uint32_t systemOffset = options.Deinterleaved ? 0 : 4 * MB;
    const uint32_t lowerOffset = systemOffset;
    const uint32_t upperOffset = options.Deinterleaved ? 2 * MB : 0;
    ForSystemBanks([&](int bank, int b) {
        TemplateLowBlocks(bank, MAP_UNMAPPED);
        LinearBank(bank, ModSize(b * 64 * KB + systemOffset), 8);
    });
    HiRomSramBlocks();
    ForUpperBanks([&](int bank, int n, bool upper) {
        LinearBank(bank, ModSize(n * 64 * KB + (upper ? upperOffset : lowerOffset)));
    });
    KorPlaceWorkRam();
}

void BuildLinearBankLoRom()
{
    ForSystemBanks([](int bank, int b) {
        TemplateLowBlocks(bank, MAP_DSP);
        LoRomHalf(bank, b * 32 * KB, bank < 0x80);
    });
    ForUpperBanks([](int bank, int n, bool) { LinearBank(bank, ModSize(n * 64 * KB)); });
    KorPlaceWorkRam();
}

// The SuperFX core reads ROM as 64 KB banks: each 32 KB unit of the first 2 MB appears twice in a
// copy that starts at 2 MB.
void SpreadSuperFxRom()
{
    uint8_t* rom = MemoryMap.RomImage;
    // Past an image of at most 2 MB everything is zero: units past its end would copy zeros over
    // zeros.
    const uint32_t romBytes = static_cast<uint32_t>(std::max(MemoryMap.RomSize, 0));
    const uint32_t units = romBytes > 2 * MB ? 64 : (romBytes + 32 * KB - 1) / (32 * KB);
    KorNoteRomImageWritten(2 * MB + units * 64 * KB);
    for (uint32_t i = 0; i < units; i++) {
        std::memcpy(rom + 2 * MB + i * 64 * KB, rom + i * 32 * KB, 32 * KB);
        std::memcpy(rom + 2 * MB + i * 64 * KB + 32 * KB, rom + i * 32 * KB, 32 * KB);
    }
}

void BuildSuperFx()
{
    ForSystemBanks([](int bank, int b) {
        TemplateLowBlocks(bank, Pointer(MemoryMap.BatteryRam, -0x6000), true);
        LoRomHalf(bank, b * 32 * KB);
    });
    ForUpperBanks([](int bank, int n, bool) { LinearBank(bank, ModSize(n * 64 * KB)); });
    PlaceWorkRamBanks();
    SetBlocks(0x70, 0, 15, Pointer(MemoryMap.BatteryRam), 8, true, false);
    SetBlocks(0x71, 0, 15, Pointer(MemoryMap.BatteryRam + 64 * KB), 8, true, false);
    SpreadSuperFxRom();
}

void BuildSa1Maps()
{
    // The SA-1's character conversion uses the end of the buffer as scratch.
    KorNoteRomImageWritten(ROM_IMAGE_BYTES);
    std::memcpy(SA1.ReadMap, MemoryMap.ReadMap, sizeof MemoryMap.ReadMap);
    std::memcpy(SA1.WriteMap, MemoryMap.WriteMap, sizeof MemoryMap.WriteMap);
    ForSystemBanks([](int bank, int) {
        for (uintptr_t* map : {SA1.ReadMap, SA1.WriteMap}) {
            map[bank * 16] = Pointer(MemoryMap.RegisterShadow + 0x3000); // the SA-1's I-RAM
            map[bank * 16 + 1] = MAP_UNMAPPED;
        }
    });
    // The SA-1 decodes banks $40-$7F without bit 4 of the bank: BW-RAM repeats in $50-$5F and its
    // bitmap view in $70-$7F (it has no work RAM).
    for (int bank = 0x50; bank < 0x60; bank++)
        for (int b = 0; b < 16; b++) {
            const BlockEntry entry = Pointer(MemoryMap.BatteryRam + (bank & 1) * 64 * KB);
            SA1.ReadMap[bank * 16 + b] = SA1.WriteMap[bank * 16 + b] = entry;
        }
    for (int block = 0x600; block < 0x800; block++)
        SA1.ReadMap[block] = SA1.WriteMap[block] = MAP_BWRAM_BITMAP_BANKS;
}

void BuildSa1()
{
    ForSystemBanks([](int bank, int b) {
        TemplateLowBlocks(bank, MAP_BWRAM);
        SetBlock(bank * 16 + 3, Pointer(MemoryMap.RegisterShadow), 6);
        LoRomHalf(bank, b * 32 * KB);
    });
    // The main CPU reaches BW-RAM in banks $40-$4F only; $50-$7D are open bus.
    ForUpperBanks([](int bank, int n, bool upper) {
        if (upper)
            LinearBank(bank, ModSize(n * 64 * KB));
        else if (bank < 0x50)
            SetBlocks(bank, 0, 15, Pointer(MemoryMap.BatteryRam + (n & 1) * 64 * KB), 8, true, false);
    });
    PlaceWorkRamBanks();
}

void BuildLoRom24Mbit()
{
    ForSystemBanks([](int bank, int b) {
        TemplateLowBlocks(bank, MAP_UNMAPPED);
        LoRomHalf(bank, b * 32 * KB);
    });
    for (int bank = 0x80; bank < 0xA0; bank++) {
        TemplateLowBlocks(bank, MAP_UNMAPPED);
        LoRomHalf(bank, 2 * MB + (bank - 0x80) * 32 * KB);
    }
    UpperBanksSecondImageHalf();
    KorPlaceWorkRamLinearSram();
}

void BuildSufamiBase(const LayoutOptions& options)
{
    ForSystemBanks([](int bank, int b) {
        TemplateLowBlocks(bank, MAP_UNMAPPED);
        LoRomHalf(bank, b * 32 * KB);
    });
    UpperBanksSecondImageHalf();
    if (options.Dsp1) Dsp1Extras();
    PlaceWorkRamBanks();
    for (int bank = 0x60; bank < 0x68; bank++)
        SetBlocks(bank, 0, 15, MAP_LOROM_SRAM, 8, true, false);
}

void BuildLoRomLinearSram()
{
    ForSystemBanks([](int bank, int b) {
        TemplateLowBlocks(bank, MAP_UNMAPPED);
        LoRomHalf(bank, b * 32 * KB);
    });
    UpperBanksSecondImageHalf();
    KorPlaceWorkRamLinearSram();
}

void BuildLoRomFourMirrors()
{
    for (int bank = 0; bank < 0x100; bank++) {
        TemplateLowBlocks(bank, MAP_UNMAPPED);
        LoRomHalf(bank, (bank & 0x3F) * 32 * KB);
    }
    KorPlaceWorkRamLinearSram();
}

// SPC7110: the first megabyte is program ROM ($C0-$CF, its mirror $40-$4F, and the upper halves of
// $00-$3F/$80-$BF); the chip maps the data ROM windows and, once enabled, the battery RAM at
// $6000-$7FFF (KorSpc7110Reset).
void BuildSpc7110()
{
    const auto programOffset = [](uint32_t offset) { return offset % (1 * MB); };
    ForSystemBanks([&](int bank, int b) {
        TemplateLowBlocks(bank, MAP_UNMAPPED);
        LinearBank(bank, programOffset(b * 64 * KB), 8);
    });
    ForUpperBanks([&](int bank, int n, bool) {
        if ((n & 0x30) == 0)
            LinearBank(bank, programOffset(n * 64 * KB));
        else
            SetBlocks(bank, 0, 15, MAP_UNMAPPED, 8, false, true);
    });
    PlaceWorkRamBanks();
}

} // namespace

void KorPlaceWorkRam()
{
    PlaceWorkRamBanks();
    for (int bank = 0x70; bank < 0x78; bank++)
        SetBlocks(bank, 0, 15, MAP_LOROM_SRAM, 8, true, false);
}

void KorPlaceWorkRamLinearSram()
{
    PlaceWorkRamBanks();
    for (int i = 0; i < 4; i++)
        SetBlocks(0x70 + i, 0, 15, Pointer(MemoryMap.BatteryRam + i * 32 * KB), 8, true, false);
    // Bank $73 offsets $8000-$FFFF would lie past the 128 KB of battery RAM: they read as open bus
    // and ignore writes.
    SetBlocks(0x73, 8, 15, MAP_UNMAPPED, 8, false, false);
}

void KorLockRomBlocks()
{
    for (int block = 0; block < BLOCK_COUNT; block++)
        MemoryMap.WriteMap[block] = MemoryMap.BlockHoldsRom[block] ? MAP_UNMAPPED : MemoryMap.ReadMap[block];
}

void KorBuildLayout(MemoryLayout layout, const LayoutOptions& options)
{
    for (int block = 0; block < BLOCK_COUNT; block++)
        SetBlock(block, MAP_UNMAPPED, 8);
    std::memset(MemoryMap.SpareArea, 0, SPARE_AREA_BYTES);
    switch (layout) {
    case MemoryLayout::LoRom: BuildLoRom(options); break;
    case MemoryLayout::HiRom: BuildHiRom(options); break;
    case MemoryLayout::ExtendedHiRom: BuildExtendedHiRom(options); break;
    case MemoryLayout::LinearBankLoRom: BuildLinearBankLoRom(); break;
    case MemoryLayout::SuperFx: BuildSuperFx(); break;
    case MemoryLayout::Sa1: BuildSa1(); break;
    case MemoryLayout::LoRom24Mbit: BuildLoRom24Mbit(); break;
    case MemoryLayout::SufamiBase: BuildSufamiBase(options); break;
    case MemoryLayout::LoRomLinearSram: BuildLoRomLinearSram(); break;
    case MemoryLayout::LoRomFourMirrors: BuildLoRomFourMirrors(); break;
    case MemoryLayout::Spc7110: BuildSpc7110(); break;
    }
    KorLockRomBlocks();
    if (layout == MemoryLayout::Sa1) {
        BuildSa1Maps();
        MemoryMap.BwRamWindow = MemoryMap.BatteryRam;
    }
}
