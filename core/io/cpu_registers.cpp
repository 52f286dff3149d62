// The CPU's I/O registers at $4000-$5FFF. Hardware facts kept: $4000-$41FF are slow (12 master
// cycles a byte), multiply and divide results are ready at once, $4210 and $4211 clear themselves
// when read, and the H/V timers raise IRQ sources 1 and 2 through the scan-line events. Every write
// is also kept in RegisterShadow, from which unlisted registers read back.
// Timing: a read samples the time REGISTER_SAMPLE_CYCLES into its bus cycle, a write takes effect
// at the end of its bus cycle; the scan-line events up to that time run first. The NMI flag of
// $4210 and the timer flag of $4211 read as set from the cycle they rise; a read within
// 4 cycles of the rise leaves the flag set (it is still being raised), a later read clears it.
// Disabling the timer with a write that ends by the flag's cycle prevents the IRQ; NMI can be
// withdrawn until the CPU's input follows the flag. Enabling NMI while the $4210 flag is set
// raises NMI. The status bits of $4212 come from the cycle position of the current line.
#include "core/io/cpu_registers.h"

#include "core/cartridge/game_fixes.h"
#include "core/console_timing.h"
#include "core/coproc/sdd1.h"
#include "core/coproc/spc7110.h"
#include "core/emulation.h"
#include "core/io/controllers.h"
#include "core/io/dma.h"
#include "core/io/math_unit.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu_state.h"
#include "core/picture/render_state.h"
#include "core/settings.h"

namespace {

uint8_t* const& Shadow = MemoryMap.RegisterShadow;

// $4000-$41FF take six more master cycles than the rest of the block.
constexpr int SLOW_PORT_EXTRA_CYCLES = 6;

// The 5A22's version number, read in the low bits of $4210.
constexpr uint8_t CPU_VERSION = 2;

// The time a read of a 6-cycle register samples, with the events up to it run (the CPU's clock is
// already past the access when the register is read).
int32_t ReadSampleCycle()
{
    const int32_t cycle = CPU.CycleCount - REGISTER_ACCESS_CYCLES + REGISTER_SAMPLE_CYCLES;
    KorRunEventsBefore(cycle + 1);
    return CPU.CycleCount - REGISTER_ACCESS_CYCLES + REGISTER_SAMPLE_CYCLES;
}

// The H-blank flag is set from dot 274 to dot 1 of the next line.
constexpr int32_t HBLANK_END_CYCLE = 1 * MASTER_CYCLES_PER_DOT;
bool InHBlank(int32_t cycle) { return cycle >= EmuSettings.HBlankCycle || cycle < HBLANK_END_CYCLE; }

uint8_t StatusByte()
{
    CPU.IdleLoopAddress = CPU.OpcodeStartPC;
    CPU.StatusPollAddress = CPU.OpcodeStartPC;
    const int32_t cycle = ReadSampleCycle();
    const uint32_t vblankStart = PPU.VisibleLines + 1u;
    uint8_t status = 0;
    if (CPU.ScanLine >= vblankStart) status |= 0x80;
    if (InHBlank(cycle)) status |= 0x40;
    // The automatic joypad read runs for the first three lines of V-blank.
    if (CPU.ScanLine >= vblankStart && CPU.ScanLine < vblankStart + 3) status |= 0x01;
    return status;
}

uint8_t ReadChannelRegister(uint16_t address)
{
    const int channel = (address >> 4) & 7;
    switch (address & 0xF) {
    // HDMA moves the table address, the indirect address and the line counter as it runs.
    case 0x5: return static_cast<uint8_t>(KorHdmaIndirectAddress(channel));
    case 0x6: return static_cast<uint8_t>(KorHdmaIndirectAddress(channel) >> 8);
    case 0x7: return DmaChannels[channel].IndirectBank;
    case 0x8: return static_cast<uint8_t>(DmaChannels[channel].TableAddress);
    case 0x9: return static_cast<uint8_t>(DmaChannels[channel].TableAddress >> 8);
    case 0xA: return DmaChannels[channel].LineCount;
    default: return Shadow[address];
    }
}

void WriteChannelRegister(uint8_t value, uint16_t address)
{
    DmaChannel& ch = DmaChannels[(address >> 4) & 7];
    switch (address & 0xF) {
    case 0x0:
        ch.ToCpu = value >> 7;
        ch.Indirect = (value >> 6) & 1;
        ch.Decrement = (value >> 4) & 1;
        ch.FixedAddress = (value >> 3) & 1;
        ch.Mode = value & 7;
        break;
    case 0x1: ch.BAddress = value; break;
    case 0x2: ch.AAddress = static_cast<uint16_t>((ch.AAddress & 0xFF00) | value); break;
    case 0x3: ch.AAddress = static_cast<uint16_t>((ch.AAddress & 0x00FF) | value << 8); break;
    case 0x4: ch.ABank = value; break;
    case 0x5:
        ch.ByteCount = static_cast<uint16_t>((ch.ByteCount & 0xFF00) | value);
        ch.IndirectAddress = static_cast<uint16_t>((ch.IndirectAddress & 0xFF00) | value);
        break;
    case 0x6:
        ch.ByteCount = static_cast<uint16_t>((ch.ByteCount & 0x00FF) | value << 8);
        ch.IndirectAddress = static_cast<uint16_t>((ch.IndirectAddress & 0x00FF) | value << 8);
        break;
    case 0x7: ch.IndirectBank = value; break;
    case 0x8: ch.TableAddress = static_cast<uint16_t>((ch.TableAddress & 0xFF00) | value); break;
    case 0x9: ch.TableAddress = static_cast<uint16_t>((ch.TableAddress & 0x00FF) | value << 8); break;
    case 0xA:
        ch.LineCount = value;
        ch.TransferOnce = (value & 0x80) ? 0 : 1;
        break;
    default: break;
    }
    Shadow[address] = value;
}

void WriteInterruptEnable(uint8_t value)
{
    // Events before the end of this write see the old value; a timer flag rising at the very cycle
    // the write ends is prevented.
    KorRunEventsBefore(CPU.CycleCount);
    const uint8_t old = Shadow[0x4200];
    const bool lateLineIgnored = GameFixes.IgnoreLateVIrq && PPU.IrqLine > 208;
    const uint8_t vOn = (value & 0x20) && !lateLineIgnored ? 1 : 0;
    const uint8_t hOn = (value & 0x10) ? 1 : 0;
    if (vOn != PPU.VTimerOn || hOn != PPU.HTimerOn) {
        PPU.VTimerOn = vOn;
        PPU.HTimerOn = hOn;
        KorPlaceHTimer();
    }
    // Disabling both timers also acknowledges their IRQ.
    if (!(value & 0x30)) KorAcknowledgeTimerIrq();
    // Bit 7 (NMI enable) is read from the shadow at the V-blank start.
    Shadow[0x4200] = value;
    CpuState& cpu = CPU;
    if ((value & 0x80) && !(old & 0x80) && (Shadow[0x4210] & 0x80) && !(cpu.PendingFlags & PENDING_NMI))
        KorRaiseNmiAt(cpu.CycleCount + NMI_SEEN_DELAY_CYCLES);
    else if (!(value & 0x80) && (cpu.PendingFlags & PENDING_NMI) && cpu.CycleCount < cpu.NmiSeenCycle)
        cpu.PendingFlags &= ~PENDING_NMI;
}

void SetIrqColumn(uint16_t column)
{
    column &= 0x1FF;
    const bool changed = column != PPU.IrqColumn;
    PPU.IrqColumn = column;
    if (PPU.HTimerOn && changed) KorPlaceHTimer();
}

void SetIrqLine(uint16_t line)
{
    line &= 0x1FF;
    const bool changed = line != PPU.IrqLine;
    PPU.IrqLine = line;
    if (!PPU.VTimerOn || !changed) return;
    KorPlaceHTimer();
}

void WriteMemorySpeed(uint8_t value)
{
    if ((value ^ Shadow[0x420D]) & 1) {
        CPU.FastRomCost = (value & 1) ? 6 : 8;
        KorApplyFastRomCost();
    }
}

} // namespace

uint8_t KorReadCpuReg(uint16_t address)
{
    if (address < 0x4200) {
        CPU.CycleCount += SLOW_PORT_EXTRA_CYCLES;
        switch (address) {
        case 0x4000:
        case 0x4001: return 0x40;
        case 0x4016: return KorReadPort1();
        case 0x4017: return KorReadPort2();
        default: return Shadow[address & 0x7FFF];
        }
    }
    if (address >= 0x4300 && address < 0x4380) return ReadChannelRegister(address);
    switch (address) {
    case 0x4200:
        if (GameFixes.Read4200AsStatus) return StatusByte();
        return Shadow[0x4200];
    case 0x4207: return static_cast<uint8_t>(PPU.IrqColumn);
    case 0x4208: return static_cast<uint8_t>(PPU.IrqColumn >> 8);
    case 0x4209: return static_cast<uint8_t>(PPU.IrqLine);
    case 0x420A: return static_cast<uint8_t>(PPU.IrqLine >> 8);
    case 0x420B: return Shadow[0x420B] = Shadow[0x420B] ? 0 : 1;
    case 0x420C: return HdmaActiveMask;
    case 0x4210: {
        // NMI flag in bit 7, the CPU's version number in bits 0-3; bits 4-6 are not driven and keep
        // the last byte on the bus, the address's high byte $42 after an absolute operand.
        CPU.IdleLoopAddress = CPU.OpcodeStartPC;
        const int32_t cycle = ReadSampleCycle();
        const bool vblankLine = CPU.ScanLine == PPU.VisibleLines + 1u;
        uint8_t flag = Shadow[0x4210] & 0x80;
        if (vblankLine && cycle < NMI_FLAG_CYCLE) flag = 0; // not risen yet
        const bool rising = vblankLine && cycle < NMI_FLAG_CYCLE + NMI_SEEN_DELAY_CYCLES;
        if (!rising) Shadow[0x4210] = 0;
        return static_cast<uint8_t>(flag | (0x42 & 0x70) | CPU_VERSION);
    }
    case 0x4211: {
        const int32_t cycle = ReadSampleCycle();
        uint8_t value = (CPU.IrqSources & (IRQ_SOURCE_HTIMER | IRQ_SOURCE_VTIMER)) ? 0x80 : 0;
        if (InHBlank(cycle)) value |= 0x40;
        if (!(value & 0x80) || cycle >= CPU.IrqFlagCycle + IRQ_SEEN_DELAY_CYCLES) KorAcknowledgeTimerIrq();
        return value;
    }
    case 0x4212: return StatusByte();
    case 0x4214:
    case 0x4215:
    case 0x4216:
    case 0x4217: return KorReadMathResult(address);
    default:
        if (EmuSettings.Spc7110 && address >= 0x4800 && address <= 0x484F) return KorSpc7110Read(address);
        return Shadow[address & 0x7FFF];
    }
}

void KorWriteCpuReg(uint8_t value, uint16_t address)
{
    if (address < 0x4200) {
        CPU.CycleCount += SLOW_PORT_EXTRA_CYCLES;
        if (address == 0x4016) KorWriteStrobe(value);
        Shadow[address & 0x7FFF] = value;
        return;
    }
    if (address >= 0x4300 && address < 0x4380) {
        WriteChannelRegister(value, address);
        return;
    }
    switch (address) {
    case 0x4200: WriteInterruptEnable(value); return;
    case 0x4203: KorStartMultiply(value); break;
    case 0x4206: KorStartDivide(value); break;
    case 0x4207: SetIrqColumn(static_cast<uint16_t>((PPU.IrqColumn & 0x100) | value)); break;
    case 0x4208: SetIrqColumn(static_cast<uint16_t>((PPU.IrqColumn & 0xFF) | (value & 1) << 8)); break;
    case 0x4209: SetIrqLine(static_cast<uint16_t>((PPU.IrqLine & 0x100) | value)); break;
    case 0x420A: SetIrqLine(static_cast<uint16_t>((PPU.IrqLine & 0xFF) | (value & 1) << 8)); break;
    case 0x420B: KorStartDma(value); break;
    case 0x420C: KorWriteHdmaEnable(value); break;
    case 0x420D: WriteMemorySpeed(value); break;
    case 0x4210: Shadow[0x4210] = 0; return;
    case 0x4211: KorLowerIrq(IRQ_SOURCE_HTIMER | IRQ_SOURCE_VTIMER); break;
    case 0x4804:
    case 0x4805:
    case 0x4806:
    case 0x4807:
        if (EmuSettings.Sdd1) KorSdd1MapWindow(address - 0x4804, value & 7);
        if (EmuSettings.Spc7110) {
            KorSpc7110Write(value, address);
            return;
        }
        break;
    default:
        if (EmuSettings.Spc7110 && address >= 0x4800 && address <= 0x484F) {
            KorSpc7110Write(value, address);
            return;
        }
        // The read-only results and pad words are not writable.
        if (address >= 0x4212 && address <= 0x421F) return;
        break;
    }
    Shadow[address & 0x7FFF] = value;
}

namespace {

// The master cycle of a full-speed line at which the IRQ flag of $4211 rises for dot HTIME: 14
// cycles after the start of the dot (long dots included), or cycle 10 for HTIME 0. For HTIME
// 337-339 this lies past the line's 1,364 cycles, early in the next line.
// The V-timer alone fires at the position of HTIME 0.
uint16_t TimerColumn() { return PPU.HTimerOn ? PPU.IrqColumn : 0; }

int32_t HTimerConsoleCycle()
{
    const uint16_t column = TimerColumn();
    return column ? KorCycleOfDot(column) + TIMER_FLAG_AFTER_DOT_CYCLES : TIMER_FLAG_DOT0_CYCLE;
}

} // namespace

bool KorHTimerOnNextLine() { return TimerColumn() < 340 && HTimerConsoleCycle() >= MASTER_CYCLES_PER_LINE; }

void KorPlaceHTimer()
{
    if (!PPU.HTimerOn && !PPU.VTimerOn) {
        PPU.HTimerCycle = static_cast<int16_t>(EmuSettings.CyclesPerLine + 1);
        KorRecheckPendingEvent();
        return;
    }
    const int32_t lineCycles = EmuSettings.CyclesPerLine;
    // A dot past the last one (339) never comes. The flag of the last dots rises in the next line,
    // at that line's position (with the V-timer on: on the line after VTIME).
    int32_t cycle = lineCycles + 1;
    if (TimerColumn() < 340) {
        int32_t consoleCycle = HTimerConsoleCycle();
        if (consoleCycle >= MASTER_CYCLES_PER_LINE) consoleCycle -= MASTER_CYCLES_PER_LINE;
        cycle =
            static_cast<int32_t>(static_cast<int64_t>(consoleCycle) * lineCycles / MASTER_CYCLES_PER_LINE);
        // Never at the same position as the line's fixed events.
        if (cycle == lineCycles || cycle == EmuSettings.HBlankCycle || cycle == KorHdmaEventCycle()) cycle--;
        if (cycle >= lineCycles) cycle = lineCycles + 1;
    }
    PPU.HTimerCycle = static_cast<int16_t>(cycle);
    KorRecheckPendingEvent();
}

void KorResetCpuSideIo()
{
    PPU.IrqLine = PPU.IrqColumn = 0;
    PPU.Pad1Bit = PPU.Pad2Bit = PPU.Pad3Bit = 0;
    PPU.VTimerOn = PPU.HTimerOn = 0;
    PPU.HTimerCycle = static_cast<int16_t>(EmuSettings.CyclesPerLine + 1);
    PPU.MouseSensitivity[0] = PPU.MouseSensitivity[1] = 0;
    for (uint32_t& word : Render.PadWords)
        word = 0;
    // The option names the first device; the reset then steps to the next one the cartridge allows.
    const int32_t option = EmuSettings.ControllerOption;
    Render.ControllerMode =
        (option >= 1 && option <= 5) ? static_cast<uint32_t>(option - 1) : CONTROLLERS_SUPER_SCOPE;
    KorAdvanceControllerMode();
}
