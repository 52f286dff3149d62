// The MAP_PPU blocks ($2000-$3FFF): the picture registers $2100-$213F, the sound ports
// $2140-$217F (four ports, mirrored) and the work-RAM port $2180-$2183; the cartridge chips' ranges
// go to chip_ports. Unlisted registers keep what was written in RegisterShadow and read it back.
// Simplifications: the multiply result, the counters and the port registers are the only live
// reads; with sound emulation off the sound ports answer invented values and ask the CPU to skip
// its next backward branch, so that games polling the sound CPU move on.

#include "core/picture/ppu_ports.h"

#include <algorithm>

#include "core/cartridge/game_fixes.h"
#include "core/console_timing.h"
#include "core/coproc/chip_ports.h"
#include "core/emulation.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/settings.h"
#include "core/sound/apu.h"

namespace {

uint8_t* const& Shadow = MemoryMap.RegisterShadow;

// The last value read from the second picture chip's ports (not kept in saved positions).
uint8_t Ppu2OpenBus = 0;

constexpr uint32_t WRAM_PORT_MASK = 0x1FFFF;

uint8_t ReadMultiplyResult(uint16_t address)
{
    if (PPU.MulPending) {
        const int32_t product = PPU.Mode7A * static_cast<int8_t>(PPU.Mode7B >> 8);
        Shadow[0x2134] = static_cast<uint8_t>(product);
        Shadow[0x2135] = static_cast<uint8_t>(product >> 8);
        Shadow[0x2136] = static_cast<uint8_t>(product >> 16);
        PPU.MulPending = 0;
    }
    return Shadow[address];
}

void LatchCounters()
{
    // The read latches REGISTER_SAMPLE_CYCLES into its 6-cycle bus cycle, as its read strobe falls;
    // the clock already stands at the access's end. Line events due before then run first (a DMA
    // read takes no time of the CPU's and runs none).
    constexpr int32_t LATCH_BEFORE_READ_END_CYCLES = REGISTER_ACCESS_CYCLES - REGISTER_SAMPLE_CYCLES;
    if (!CPU.DmaActive) KorRunEventsBefore(CPU.CycleCount - LATCH_BEFORE_READ_END_CYCLES + 1);
    PPU.CountersLatched = 1;
    Shadow[0x213F] |= 0x40;
    // The counter's dot at that position, the position scaled to a full-speed line first; a read
    // that still lies past the line end latches in the next line.
    auto consoleCycle =
        static_cast<int32_t>(static_cast<int64_t>(CPU.CycleCount - LATCH_BEFORE_READ_END_CYCLES) *
                             MASTER_CYCLES_PER_LINE / EmuSettings.CyclesPerLine);
    uint32_t line = CPU.ScanLine;
    if (consoleCycle >= MASTER_CYCLES_PER_LINE) {
        consoleCycle -= MASTER_CYCLES_PER_LINE;
        const uint32_t lastLine = KorLastScanLine() + ((Shadow[0x2133] & 1) && !CPU.OddField ? 1 : 0);
        line = line + 1 > lastLine ? 0 : line + 1;
    }
    PPU.VCounterLatch = static_cast<uint16_t>(line);
    PPU.HCounterLatch = static_cast<uint16_t>(KorDotAtCycle(consoleCycle < 0 ? 0 : consoleCycle));
    if (GameFixes.LatchResetsVToggle) PPU.VCounterReadHigh = 0;
}

uint8_t ReadCounter(uint16_t latch, uint8_t& readHigh)
{
    const uint8_t value = static_cast<uint8_t>(readHigh ? latch >> 8 : latch);
    readHigh = !readHigh;
    return value;
}

// The sound ports' stand-in answers: the C library's example generator (15-bit results), its state
// in the PPU record so that a saved position replays the same answers.
int NextPortNoise()
{
    PPU.PortNoise = PPU.PortNoise * 1103515245u + 12345u;
    return static_cast<int>((PPU.PortNoise >> 16) & 0x7FFF);
}

uint8_t ReadSoundPort(uint16_t address)
{
    const int port = address & 3;
    const uint8_t fromSoundCpu = KorApuPortRead(port); // also wakes the sound CPU
    if (EmuSettings.SoundEmulation) {
        if (GameFixes.ApuPortFix && address <= 0x2143 && CPU.ScanLine == 0) {
            const int draw = NextPortNoise();
            return static_cast<uint8_t>((port & 1) ? draw >> 8 : draw);
        }
        return fromSoundCpu;
    }
    CPU.SkipNextBranch = 1;
    const int r = NextPortNoise();
    return (r & 2) ? static_cast<uint8_t>(r >> 3) : Shadow[address];
}

uint8_t ReadWorkRamPort()
{
    const uint8_t value = MemoryMap.WorkRam[PPU.WramPortAddr & WRAM_PORT_MASK];
    PPU.WramPortAddr = (PPU.WramPortAddr + 1) & WRAM_PORT_MASK;
    return value;
}

uint8_t ReadRegister21(uint16_t address)
{
    switch (address) {
    case 0x2102: return static_cast<uint8_t>(PPU.OamAddr);
    case 0x2103: return static_cast<uint8_t>(PPU.OamRotation << 7 | ((PPU.OamAddr >> 8) & 1));
    case 0x2116: return static_cast<uint8_t>(PPU.VramAddr);
    case 0x2117: return static_cast<uint8_t>(PPU.VramAddr >> 8);
    case 0x2121: return PPU.CgramAddr;
    case 0x2134:
    case 0x2135:
    case 0x2136: return ReadMultiplyResult(address);
    case 0x2137: LatchCounters(); return 0;
    case 0x2138: return KorReadOam();
    case 0x2139: return KorReadVram(false);
    case 0x213A: return KorReadVram(true);
    case 0x213B: {
        // The second read gives colour bits 8-14; bit 7 is PPU2's open bus, the last value read
        // from it (fullsnes; byuu's test_hdma reads $9A after $BC for colour $1ABC).
        const bool highHalf = PPU.CgramReadHigh;
        uint8_t value = KorReadCgram();
        if (highHalf) value = static_cast<uint8_t>((value & 0x7F) | (Ppu2OpenBus & 0x80));
        return Ppu2OpenBus = value;
    }
    case 0x213C: return ReadCounter(PPU.HCounterLatch, PPU.HCounterReadHigh);
    case 0x213D: return ReadCounter(PPU.VCounterLatch, PPU.VCounterReadHigh);
    case 0x213E: return GameFixes.Ppu213EValue;
    case 0x213F: {
        // Bit 7 the field, bit 6 a counter latch since the last read, bit 4 PAL.
        PPU.HCounterReadHigh = PPU.VCounterReadHigh = 0;
        const auto value = static_cast<uint8_t>((CPU.OddField ? 0x80 : 0) | (EmuSettings.Pal ? 0x10 : 0) |
                                                (Shadow[0x213F] & 0x40));
        Shadow[0x213F] &= static_cast<uint8_t>(~0x40);
        return value;
    }
    case 0x2180: return ReadWorkRamPort();
    case 0x2181:
    case 0x2182:
    case 0x2183: return Shadow[address];
    case 0x2190: return 1;
    default: break;
    }
    if (address <= 0x2133) return Shadow[address];
    if (address >= 0x2140 && address <= 0x217F) return ReadSoundPort(address);
    if (address > 0x2190) {
        const int chip = KorReadChipPort(address);
        if (chip >= 0) return static_cast<uint8_t>(chip);
    }
    if (address == 0x21C2) return 0x20;
    return 0;
}

void WriteWorkRamPort(uint8_t value, uint16_t address)
{
    switch (address) {
    case 0x2180:
        MemoryMap.WorkRam[PPU.WramPortAddr & WRAM_PORT_MASK] = value;
        PPU.WramPortAddr = (PPU.WramPortAddr + 1) & WRAM_PORT_MASK;
        break;
    case 0x2181: PPU.WramPortAddr = (PPU.WramPortAddr & 0x1FF00) | value; break;
    case 0x2182: PPU.WramPortAddr = (PPU.WramPortAddr & 0x100FF) | value << 8; break;
    case 0x2183: PPU.WramPortAddr = (PPU.WramPortAddr & 0x0FFFF) | (value & 1u) << 16; break;
    default: break;
    }
    PPU.WramPortAddr &= WRAM_PORT_MASK;
}

} // namespace

uint8_t KorReadPpu(uint16_t address)
{
    if (address <= 0x21FF && address >= 0x2100) return ReadRegister21(address);
    const int chip = KorReadChipPort(address);
    return chip >= 0 ? static_cast<uint8_t>(chip) : 0;
}

void KorWritePpu(uint8_t value, uint16_t address)
{
    if (address >= 0x2100 && address <= 0x2133) {
        KorWritePictureRegister(value, address);
        return;
    }
    if (address >= 0x2134 && address <= 0x213F) return; // read-only, not even shadowed
    if (address >= 0x2140 && address <= 0x217F) {
        Shadow[address] = value;
        KorApuPortWrite(address & 3, value);
        return;
    }
    if (address >= 0x2180 && address <= 0x2183) {
        WriteWorkRamPort(value, address);
    } else if ((address > 0x21FF || address < 0x2100) && KorWriteChipPort(value, address)) {
        return;
    }
    Shadow[address & 0x7FFF] = value;
}
