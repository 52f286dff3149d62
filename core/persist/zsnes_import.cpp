// Import of ZSNES v0.6 save states. The file is a dump of that emulator's variables; only the bytes
// listed here are used. Picture and I/O registers that have side effects (OAM, palette, DMA
// channels, colour maths) go through the normal register writes so that everything derived from
// them is rebuilt; the rest is stored directly and then brought into range like a loaded freeze
// file. The whole file is read and its length checked before the machine is reset, so a file cut
// short fails without touching the game being played.
// Simplifications: the last 692 bytes of the SuperFX tail hold the GSU's registers in a layout no
// description we have gives (the format is a memory dump of that program's variables), so the GSU
// keeps its reset state and only its RAM is restored; the SA-1 keeps no state of its own yet, so
// its CPU registers go to the freeze files' SA-1 register record only.
#include "core/persist/zsnes_import.h"

#include <cstring>
#include <span>
#include <vector>

#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/io/cpu_registers.h"
#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/persist/freeze_fields.h"
#include "core/persist/load_sequence.h"
#include "core/picture/ppu.h"
#include "core/picture/ppu_ports.h"
#include "core/picture/ppu_state.h"
#include "core/picture/render_state.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"

namespace {

constexpr uint32_t MAGIC_BYTES = sizeof ZSNES_STATE_MAGIC - 1;
constexpr uint32_t BANK_BYTES = 0x10000;
constexpr uint32_t OAM_BYTES = 544;
constexpr uint32_t CGRAM_BYTES = 512;
constexpr uint32_t SA1_IRAM_BYTES = 2048;
// The file holds the SA-1's BW-RAM window as an address, in 8 KB steps from this one.
constexpr uint32_t SA1_BWRAM_WINDOW_BASE = 0x3FA000;

// The staged file with little-endian reads at file offsets.
struct StateFile {
    std::span<const uint8_t> Bytes; // at least as long as the parts the import uses

    uint8_t Byte(uint32_t offset) const { return Bytes[offset]; }
    uint16_t Word(uint32_t offset) const
    {
        return static_cast<uint16_t>(Bytes[offset] | Bytes[offset + 1] << 8);
    }
    uint32_t Long(uint32_t offset) const
    {
        return Bytes[offset] | Bytes[offset + 1] << 8 | Bytes[offset + 2] << 16 |
               static_cast<uint32_t>(Bytes[offset + 3]) << 24;
    }
    const uint8_t* At(uint32_t offset) const { return Bytes.data() + offset; }
};

// Sprite size selection from the small and large sprite sizes in tiles.
uint8_t ObjSizeSelFor(uint8_t small, uint8_t large)
{
    if (large == 4) return small == 1 ? 0 : 6;
    if (large == 16) return small == 1 ? 1 : 3;
    return small == 1 ? 2 : small == 4 ? 4 : 5;
}

// The main CPU's registers and the line the state was saved on.
void ApplyHeader(const StateFile& file)
{
    CPU.ScanLine = file.Word(29);
    CpuRegs.A = file.Word(41);
    CpuRegs.DB = file.Byte(43);
    CpuRegs.PB = file.Byte(44);
    CpuRegs.S = file.Word(45);
    CpuRegs.D = file.Word(47);
    CpuRegs.X = file.Word(49);
    CpuRegs.Y = file.Word(51);
    CpuRegs.P = file.Word(53); // bit 8 is the emulation flag
    CpuRegs.PC = file.Word(55);
}

void WriteRegisters(const StateFile& file, uint32_t offset, uint32_t count, uint16_t address)
{
    for (uint32_t i = 0; i < count; i++)
        KorWritePpu(file.Byte(offset + i), address);
}

void ApplyIoAndPicture(const StateFile& file)
{
    PpuState& ppu = PPU;
    uint8_t* shadow = MemoryMap.RegisterShadow;

    KorWriteCpuReg(file.Byte(74), 0x4200);
    shadow[0x4210] = file.Byte(75);
    ppu.IrqLine = file.Word(76) & 0x1FF;
    ppu.IrqColumn = file.Word(2599) & 0x1FF;
    ppu.MasterLevel = file.Byte(78);
    ppu.ForceBlank = file.Byte(80) >> 7;
    // OAM from address 0 (the reset left the address there), so the sprite records follow it.
    WriteRegisters(file, 380, OAM_BYTES, 0x2104);

    ppu.ObjCharBase = file.Word(81);
    ppu.ObjCharGap = static_cast<uint16_t>(file.Word(85) - ppu.ObjCharBase);
    ppu.ObjSizeSel = ObjSizeSelFor(file.Byte(89), file.Byte(90));
    ppu.OamAddr = file.Word(97);
    ppu.OamAddrReload = file.Word(99);
    ppu.SpriteStart = file.Byte(101);
    ppu.ScreenMode = file.Byte(102);
    ppu.Bg3OnTop = file.Byte(103);
    const uint8_t bigTiles = file.Byte(104);
    ppu.MosaicSize = static_cast<uint8_t>(file.Byte(105) + 1);
    const uint8_t mosaicOn = file.Byte(106);
    for (int bg = 0; bg < 4; bg++) {
        LayerRegs& layer = ppu.Layers[bg];
        layer.BigTiles = (bigTiles >> bg) & 1;
        ppu.MosaicOn[bg] = (mosaicOn >> bg) & 1;
        // Byte addresses in the file, word addresses here.
        layer.MapAddr = file.Word(107 + 2 * bg) >> 1;
        layer.MapShape = file.Byte(139 + bg);
        layer.CharAddr = file.Word(143 + 2 * bg) >> 1;
        layer.ScrollX = file.Word(151 + 2 * bg);
        layer.ScrollY = file.Word(161 + 2 * bg);
    }
    ppu.VramStep = static_cast<uint8_t>(file.Word(169) >> 1);
    ppu.VramIncOnHigh = file.Byte(171);
    const bool readAheadFresh = file.Byte(172) != 0;
    KorWritePpu(file.Byte(2584), 0x2115);
    ppu.VramAddr = file.Word(173);
    // Fresh: the read-ahead holds the word at the address; else the word before it.
    Render.VramPrefetchWord = KorRemapVramAddress(
        static_cast<uint16_t>(readAheadFresh ? ppu.VramAddr : ppu.VramAddr - ppu.VramStep));
    // CGRAM from entry 0, through the port so the colour tables follow it.
    WriteRegisters(file, 1560, CGRAM_BYTES, 0x2122);
    ppu.CgramAddr = file.Byte(177);
    shadow[0x212C] = file.Byte(180);
    shadow[0x212D] = file.Byte(181);
    ppu.VisibleLines = file.Word(183);
    shadow[0x4202] = file.Byte(185);
    shadow[0x4204] = file.Byte(186);
    shadow[0x4205] = file.Byte(187);
    for (uint32_t i = 0; i < 4; i++)
        shadow[0x4214 + i] = file.Byte(188 + i);
    ppu.HCounterLatch = file.Word(192);
    ppu.VCounterLatch = file.Word(194);
    ppu.Win1Left = file.Byte(199);
    ppu.Win1Right = file.Byte(200);
    ppu.Win2Left = file.Byte(201);
    ppu.Win2Right = file.Byte(202);
    // The window selections are kept as one nibble per layer.
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t at = 203 + 2 * i;
        KorWritePpu(static_cast<uint8_t>(file.Byte(at) | file.Byte(at + 1) << 4),
                    static_cast<uint16_t>(0x2123 + i));
    }
    static constexpr uint16_t LATER_WRITES[] = {0x212A, 0x212B, 0x212E, 0x212F, 0x211A};
    for (uint32_t i = 0; i < 5; i++)
        KorWritePpu(file.Byte(209 + i), LATER_WRITES[i]);
    int16_t* matrix[] = {&ppu.Mode7A, &ppu.Mode7B, &ppu.Mode7C, &ppu.Mode7D, &ppu.Mode7X, &ppu.Mode7Y};
    for (uint32_t i = 0; i < 6; i++)
        *matrix[i] = static_cast<int16_t>(file.Word(214 + 2 * i));
    ppu.WramPortAddr = file.Long(233);
    for (uint32_t i = 0; i < 0x80; i++)
        KorWriteCpuReg(file.Byte(237 + i), static_cast<uint16_t>(0x4300 + i));
    if (file.Byte(366)) CPU.IrqSources |= IRQ_SOURCE_HTIMER | IRQ_SOURCE_VTIMER;
    KorWriteCpuReg(file.Byte(368), 0x420C);
    ppu.FixedRed = file.Byte(522);
    ppu.FixedGreen = file.Byte(523);
    ppu.FixedBlue = file.Byte(524);
    KorWritePpu(file.Byte(526), 0x2130);
    KorWritePpu(file.Byte(527), 0x2131);
    shadow[0x2133] = file.Byte(2598);

    // Fixed-colour components are 5-bit intensities.
    ppu.FixedRed &= 31;
    ppu.FixedGreen &= 31;
    ppu.FixedBlue &= 31;
    // The H-timer's position follows the column loaded after $4200 enabled it.
    KorPlaceHTimer();
}

void ApplySpcRegisters(const StateFile& file)
{
    const uint32_t at = ZSNES_SPC_REGS_OFFSET;
    SpcRegisters.RegPc = file.Long(at) & 0xFFFF;
    SpcRegisters.RegA = file.Byte(at + 4);
    SpcRegisters.RegX = file.Byte(at + 8);
    SpcRegisters.RegY = file.Byte(at + 12);
    SpcRegisters.RegPsw = file.Byte(at + 16);
    SpcRegisters.RegSp = file.Byte(at + 24);
    APU.ApuClock = static_cast<int32_t>(file.Long(at + 32));
    for (int port = 0; port < 4; port++)
        APU.PortsToCpu[port] = file.Byte(at + 36 + port);
    const uint8_t timersOn = file.Byte(at + 40);
    for (int t = 0; t < 3; t++) {
        APU.TimerOn[t] = (timersOn >> t) & 1;
        const uint8_t period = file.Byte(at + 41 + t);
        SpcRam[0xFA + t] = period;
        APU.TimerPeriod[t] = period ? period : 256;
        APU.TimerTouched[t] = 1;
        APU.TimerCount[t] = file.Byte(at + 44 + t);
    }
    std::memcpy(APU.RamUnderBootRom, file.At(at + 48), sizeof APU.RamUnderBootRom);
    APU.BootRomMapped = SpcRam[0xF1] >> 7;
}

// The DSP registers through their port, so the voices and echo are set up as the game set them.
// FLG's soft-reset bit would silence every voice, and KON comes last so its voices start with all
// their other registers in place; KOF is not replayed.
void ApplyDspRegisters(const StateFile& file)
{
    const uint8_t* regs = file.At(ZSNES_DSP_OFFSET);
    const uint8_t selected = SpcRam[0xF2];
    for (int r = 0; r < 0x80; r++) {
        if (r == DSP_KON || r == DSP_KOF) continue;
        SpcRam[0xF2] = static_cast<uint8_t>(r);
        KorDspWrite(r == DSP_FLG ? regs[r] & 0x7F : regs[r]);
    }
    SpcRam[0xF2] = DSP_KON;
    KorDspWrite(regs[DSP_KON]);
    SpcRam[0xF2] = selected;
}

void ApplySa1Block(const StateFile& file, uint32_t at)
{
    struct RegisterByte {
        uint32_t Offset;
        uint16_t Address;
    };
    static constexpr RegisterByte FIRST_WRITES[] = {{4, 0x2200},  {12, 0x2203}, {13, 0x2204}, {14, 0x2205},
                                                    {15, 0x2206}, {16, 0x2207}, {17, 0x2208}};
    for (const RegisterByte& w : FIRST_WRITES)
        KorSA1WriteRegister(file.Byte(at + w.Offset), w.Address);
    KorSA1WriteRegister(static_cast<uint8_t>((file.Long(at + 28) - SA1_BWRAM_WINDOW_BASE) >> 13), 0x2224);
    KorSA1WriteRegister(file.Byte(at + 36), 0x2201);
    KorSA1WriteRegister(file.Byte(at + 41), 0x2209);

    CpuRegsRecord& regs = Sa1FreezeRegs;
    regs.A = file.Word(at + 592);
    regs.X = file.Word(at + 596);
    regs.Y = file.Word(at + 600);
    regs.D = file.Word(at + 604);
    regs.DB = file.Byte(at + 608);
    regs.PB = file.Byte(at + 612);
    regs.S = file.Word(at + 616);
    regs.P = static_cast<uint16_t>((file.Byte(at + 620) | file.Byte(at + 624) << 8) & 0x1FF);
    regs.PC = file.Long(at + 636) & 0xFFFF;
    SA1.Registers = regs;
    KorSA1Restore();
    // The SA-1's internal RAM sits in the register shadow at $3000.
    std::memcpy(MemoryMap.RegisterShadow + 0x3000, file.At(at + 692), SA1_IRAM_BYTES);
}

void ApplySound(const StateFile& file)
{
    std::memcpy(SpcRam, file.At(ZSNES_SOUND_OFFSET), SPC_RAM_BYTES);
    ApplySpcRegisters(file);
    ApplyDspRegisters(file);
    // Sound again, unless the state's FLG mutes it.
    KorSetMute((APU.DspRegs[DSP_FLG] >> 6) & 1);
}

// The coprocessors' parts, which start at `tail` (after the sound part when there is one).
void ApplyCoprocessorTails(const StateFile& file, uint32_t tail)
{
    if (EmuSettings.SuperFx) {
        // The 692 bytes after the skipped 64 KB hold the GSU registers in an undocumented layout:
        // guessing would start the GSU at a wrong address, so they stay unread.
        std::memcpy(MemoryMap.BatteryRam, file.At(tail), BANK_BYTES);
        tail += ZSNES_SUPERFX_TAIL_BYTES;
    }
    if (EmuSettings.Sa1) {
        ApplySa1Block(file, tail);
        std::memcpy(MemoryMap.BatteryRam, file.At(tail + ZSNES_SA1_BLOCK_BYTES), BANK_BYTES);
    }
}

// The whole state: the header says which parts follow. False when the bytes are not in this
// layout or cut short before the last part used.
bool TakeStateBytes(const uint8_t* bytes, size_t size, StateFile& file)
{
    if (!bytes || size < ZSNES_HEADER_BYTES || std::memcmp(bytes, ZSNES_STATE_MAGIC, MAGIC_BYTES) != 0)
        return false;
    const uint32_t total = KorZsnesStateBytes(bytes[36] != 0, EmuSettings.SuperFx, EmuSettings.Sa1);
    if (size < total) return false;
    file.Bytes = std::span<const uint8_t>(bytes, total);
    return true;
}

} // namespace

uint32_t KorZsnesStateBytes(bool withSound, bool superFx, bool sa1)
{
    uint32_t bytes = withSound ? ZSNES_SOUND_END : ZSNES_SOUND_OFFSET;
    if (superFx) bytes += ZSNES_SUPERFX_TAIL_BYTES;
    // The SA-1 tail's last 64 KB are not used.
    if (sa1) bytes += ZSNES_SA1_BLOCK_BYTES + BANK_BYTES;
    return bytes;
}

int KorImportZsnesState(const uint8_t* bytes, size_t size)
{
    if (!MemoryMap.WorkRam) return 0;
    StateFile file;
    if (!TakeStateBytes(bytes, size, file)) return 0;

    const bool withSound = file.Byte(36) != 0;
    KorApplyLoadedParts({
        .Cpu = [&] { ApplyHeader(file); },
        .Picture = [&] { ApplyIoAndPicture(file); },
        .Memory =
            [&] {
                std::memcpy(MemoryMap.WorkRam, file.At(ZSNES_WORK_RAM_OFFSET), WORK_RAM_BYTES);
                std::memcpy(MemoryMap.VideoRam, file.At(ZSNES_VIDEO_RAM_OFFSET), VIDEO_RAM_BYTES);
            },
        .Sound =
            [&] {
                if (withSound) ApplySound(file);
                return withSound;
            },
        .Coprocessors =
            [&] { ApplyCoprocessorTails(file, withSound ? ZSNES_SOUND_END : ZSNES_SOUND_OFFSET); },
    });
    return 1;
}
