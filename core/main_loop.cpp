// The main loop: per instruction the sound CPU catches up, a pending interrupt is taken when its
// input had risen by the start of the previous instruction's last bus cycle (the 65c816 samples NMI
// and IRQ there), one 65c816 instruction runs, the SA-1 gets its turn and every scan-line event the
// cycle counter has reached runs. Master cycles count within the current line; the line end takes
// one line's worth off the counter (and off the interrupt times kept in the CPU record). The frame's
// geometry comes from the console's timing record: 262 lines (NTSC) or 312 (PAL) of 1,364 master
// cycles, one more line on every other interlaced field, NTSC's line 240 four cycles short on every
// other field without interlace, PAL's line 311 four cycles long on the other interlaced field. Each
// line's events, in order: the DRAM refresh (the CPU stops for 40 cycles), the H/V timer where it
// falls, HDMA at dot 278, the line end.
#include "core/cartridge/cartridge.h"
#include "core/console_timing.h"
#include "core/coproc/c4.h"
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/coproc/superfx.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/cpu_registers.h"
#include "core/io/dma.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/picture/ppu_state.h"
#include "core/picture/renderer.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"

namespace {

// The frame buffer holds 239 lines; a visible-line count from a damaged saved position must not
// reach past it.
constexpr uint32_t MAX_VISIBLE_LINES = 239;

bool InterlaceOn() { return MemoryMap.RegisterShadow[0x2133] & 1; }

// The H-timer fires on every line, or with the V-timer on only on line VTIME; HTIME 337-339 fire
// early in the line after it (line 0 after the frame's last line).
bool IrqLineMatches()
{
    if (!PPU.VTimerOn) return true;
    if (!KorHTimerOnNextLine()) return CPU.ScanLine == PPU.IrqLine;
    const uint32_t lastLine = KorLastScanLine() + (InterlaceOn() && !CPU.OddField ? 1 : 0);
    return CPU.ScanLine == (PPU.IrqLine >= lastLine ? 0u : PPU.IrqLine + 1);
}

// Positions of the line's fixed events, in proportion to a slowed or hastened line.
struct LineEventPositions {
    int32_t Refresh, Hdma, End, RefreshCycles;
};

LineEventPositions PositionsOf(const CpuState& cpu)
{
    const int64_t line = EmuSettings.CyclesPerLine;
    LineEventPositions p;
    p.Refresh = static_cast<int32_t>(line * REFRESH_START_CYCLE / MASTER_CYCLES_PER_LINE);
    p.Hdma = static_cast<int32_t>(line * HDMA_LINE_CYCLE / MASTER_CYCLES_PER_LINE);
    p.RefreshCycles = static_cast<int32_t>(line * REFRESH_CYCLES / MASTER_CYCLES_PER_LINE);
    p.End = static_cast<int32_t>(line);
    // The short line: NTSC, no interlace, field 1, line 240. The long line: PAL, interlace, field 1,
    // line 311 (dot 340 exists there).
    if (!EmuSettings.Pal && cpu.OddField && cpu.ScanLine == 240 && !InterlaceOn()) p.End -= 4;
    if (EmuSettings.Pal && cpu.OddField && cpu.ScanLine == 311 && InterlaceOn()) p.End += 4;
    return p;
}

// The first of the line's fixed events at or after `from`.
void FixedEventFrom(const CpuState& cpu, int32_t from, int32_t& kind, int32_t& position)
{
    const LineEventPositions p = PositionsOf(cpu);
    kind = EVENT_LINE_END;
    position = p.End;
    if (p.Hdma >= from) {
        kind = EVENT_HBLANK_START;
        position = p.Hdma;
    }
    if (p.Refresh >= from) {
        kind = EVENT_REFRESH;
        position = p.Refresh;
    }
}

bool TimerIrqOn() { return PPU.HTimerOn || PPU.VTimerOn; }

// The timer replaces the chosen fixed event when it comes first and lies at or after `from`. With
// the V-timer alone it stands at the position of dot 0 of line VTIME.
void ChooseTimerBefore(int32_t from, int32_t& kind, int32_t& position)
{
    const int32_t hTimer = PPU.HTimerCycle;
    if (!TimerIrqOn() || hTimer < from || hTimer >= position || !IrqLineMatches()) return;
    kind = hTimer < EmuSettings.HBlankCycle ? EVENT_HTIMER_BEFORE_HBLANK : EVENT_HTIMER_AFTER_HBLANK;
    position = hTimer;
}

void LineEnd()
{
    CpuState& cpu = CPU;
    // This line's length: the CPU's clock and the Cx4's both take it off (the short line included).
    const int32_t lineCycles = PositionsOf(cpu).End;
    if (EmuSettings.SuperFx) KorSuperFxLineSlice();
    if (EmuSettings.C4) KorC4LineEnd(lineCycles);
    if (EmuSettings.SoundSync) Platform.AudioPump();

    // Interlace adds a line to the even field.
    const uint32_t lastLine = KorLastScanLine() + (InterlaceOn() && !cpu.OddField ? 1 : 0);
    const uint32_t newLine = cpu.ScanLine + 1 > lastLine ? 0 : cpu.ScanLine + 1;
    cpu.CycleCount -= lineCycles;
    for (int32_t* cycle : {&cpu.LastBusCycleStart, &cpu.NmiSeenCycle, &cpu.IrqSeenCycle, &cpu.IrqFlagCycle,
                           &cpu.IdleLoopPassCycle})
        *cycle = *cycle - lineCycles < LONG_AGO_CYCLE ? LONG_AGO_CYCLE : *cycle - lineCycles;
    cpu.LineStartMasterCycle += static_cast<uint32_t>(lineCycles);
    KorApuLineEnd(lineCycles, newLine);

    cpu.NextEventCycle = -1;
    CpuDispatch.LinesRun++;
    cpu.ScanLine++;
    if (cpu.ScanLine > lastLine) {
        PPU.OamAddr = PPU.OamAddrReload;
        PPU.OamWriteLatch = 0;
        cpu.ScanLine = 0;
        cpu.OddField ^= 1;
        cpu.NmiRaised = 0;
        CpuDispatch.FramesRun++;
        PPU.CountersLatched = 0;
        cpu.PendingFlags |= PENDING_FRAME_ENDED;
        KorBeginHdmaFrame();
        cpu.CycleCount += KorHdmaSetUpCycles();
    }

    const uint32_t visibleLines = PPU.VisibleLines;
    uint8_t* shadow = MemoryMap.RegisterShadow;
    if (cpu.ScanLine == visibleLines + 1) { // V-blank starts
        KorEndFrame();
        KorBatteryRamFrameEnd();
        PPU.SpriteStart = 0;
        HdmaActiveMask = 0;
        PPU.ForceBlank = (shadow[0x2100] >> 7) & 1;
        // The flag rises at cycle 2 of this line ($4210 reads look at the time); the CPU's input
        // follows NMI_SEEN_DELAY_CYCLES later.
        shadow[0x4210] = 0x80;
        if (shadow[0x4200] & 0x80) KorRaiseNmiAt(NMI_FLAG_CYCLE + NMI_SEEN_DELAY_CYCLES);
    }
    if (cpu.ScanLine == visibleLines + 3) KorLatchPads();
    // V-blank ends with line 0, which also resets the NMI flag.
    if (cpu.ScanLine == 0) shadow[0x4210] = 0;
    if (cpu.ScanLine == 1) {
        cpu.PendingFlags &= ~PENDING_NMI;
        KorStartFrame();
    }
    if (cpu.ScanLine >= 1 && cpu.ScanLine <= visibleLines && cpu.ScanLine <= MAX_VISIBLE_LINES)
        KorCaptureLine(static_cast<int>(cpu.ScanLine - 1));
}

// Interrupt work gathered in PendingFlags; returns true when the frame has ended.
bool HandlePendingWork(CpuState& cpu)
{
    // An interrupt whose input rose after the start of the last instruction's last bus cycle waits
    // for the next instruction.
    if (cpu.PendingFlags & PENDING_NMI) {
        if (--cpu.NmiCountdown <= 0 && cpu.NmiSeenCycle <= cpu.LastBusCycleStart) {
            cpu.PendingFlags &= ~PENDING_NMI;
            if (cpu.WaiActive) {
                cpu.WaiActive = 0;
                cpu.PC++;
            }
            KorNmi();
        }
    }
    if (cpu.PendingFlags & PENDING_IRQ) {
        if (cpu.IrqCountdown <= 0 && cpu.IrqSeenCycle <= cpu.LastBusCycleStart) {
            if (cpu.WaiActive) {
                cpu.WaiActive = 0;
                cpu.PC++;
            }
            // A taken IRQ leaves the pending bit set: it repeats while a source stays active.
            if (cpu.IrqSources == 0)
                cpu.PendingFlags &= ~PENDING_IRQ;
            else if (!(CpuRegs.P & STATUS_IRQ_DISABLE))
                KorIrq();
        } else if (cpu.IrqCountdown > 0) {
            cpu.IrqCountdown--;
        }
        if (cpu.IrqSourcesAcked) {
            KorLowerIrq(cpu.IrqSourcesAcked);
            cpu.IrqSourcesAcked = 0;
        }
    }
    return cpu.PendingFlags & PENDING_FRAME_ENDED;
}

void LeaveFrame(CpuState& cpu)
{
    CpuRegs.PC = KorPcOffset(cpu);
    KorPackStatus(CpuRegs, CpuDispatch);
    KorSpcStoreRegisters();
    Platform.UpdateFrameSkip();
    cpu.PendingFlags &= ~PENDING_FRAME_ENDED;
    KorRetryImageOrderAfterBrk();
}

// One pass for one instruction: the sound CPU catches up, pending NMI/IRQ work is counted down and
// taken, the instruction runs, the SA-1 takes its turn, and a scan-line event runs when its cycle has
// come. False when the frame has ended (nothing ran).
inline bool MainLoopPass(CpuRegsRecord& regs, CpuDispatchRecord& dispatch, CpuState& cpu)
{
    if (SpcCore.SpcRunning) KorSpcCatchUp(cpu.CycleCount);
    if (cpu.PendingFlags && HandlePendingWork(cpu)) return false;
    KorCpuStep(regs, dispatch, cpu);
    if (SA1.Executing) KorSA1MainLoop();
    // Every event the instruction passed runs now, before the next interrupt check.
    while (cpu.CycleCount >= cpu.NextEventCycle)
        KorRunScanLineEvent();
    return true;
}

} // namespace

void KorEmulateFrame()
{
    CpuState& cpu = CPU;
    CpuRegsRecord& regs = CpuRegs;
    CpuDispatchRecord& dispatch = CpuDispatch;
    KorTrace("MAIN LOOP START\n");
    // A saved position or a new layout may have moved the fetch pointer since the last frame.
    KorForgetFetchWindow();
    while (MainLoopPass(regs, dispatch, cpu)) {
    }
    LeaveFrame(cpu);
}

bool KorRunMainLoopPass()
{
    if (MainLoopPass(CpuRegs, CpuDispatch, CPU)) return true;
    LeaveFrame(CPU);
    return false;
}

void KorRunScanLineEvent()
{
    CpuState& cpu = CPU;
    cpu.IdleLoopCounter++;
    switch (cpu.NextEventKind) {
    case EVENT_HBLANK_START:
        if (HdmaActiveMask && cpu.ScanLine <= PPU.VisibleLines)
            HdmaActiveMask = KorRunHdmaLine(HdmaActiveMask);
        break;
    case EVENT_LINE_END: LineEnd(); break;
    case EVENT_REFRESH: cpu.CycleCount += PositionsOf(cpu).RefreshCycles; break;
    default: // the timer, before or after H-blank
        if (TimerIrqOn() && IrqLineMatches())
            KorRaiseTimerIrq(PPU.HTimerOn ? IRQ_SOURCE_HTIMER : IRQ_SOURCE_VTIMER, cpu.NextEventCycle);
        break;
    }
    KorScheduleNextEvent();
}

void KorScheduleNextEvent()
{
    CpuState& cpu = CPU;
    // The events after the one just run (at NextEventCycle; -1 after a line end).
    const int32_t from = cpu.NextEventCycle + 1;
    int32_t kind, position;
    FixedEventFrom(cpu, from, kind, position);
    ChooseTimerBefore(from, kind, position);
    cpu.NextEventKind = kind;
    cpu.NextEventCycle = position;
}

int32_t KorHdmaEventCycle() { return PositionsOf(CPU).Hdma; }

void KorRecheckPendingEvent()
{
    CpuState& cpu = CPU;
    int32_t kind, position;
    // The pending event's position is at or before every fixed event not yet run; a timer counts
    // only where the clock has not passed it.
    FixedEventFrom(cpu, cpu.NextEventCycle, kind, position);
    ChooseTimerBefore(cpu.CycleCount, kind, position);
    cpu.NextEventKind = kind;
    cpu.NextEventCycle = position;
}

void KorRaiseIrq(uint32_t sources)
{
    CpuState& cpu = CPU;
    cpu.IrqSources |= sources;
    cpu.PendingFlags |= PENDING_IRQ;
    cpu.IrqCountdown = 3;
    cpu.IrqSeenCycle = LONG_AGO_CYCLE;
    if (cpu.WaiActive) {
        cpu.WaiActive = 0;
        cpu.PC++;
    }
}

void KorRaiseTimerIrq(uint32_t sources, int32_t flagCycle)
{
    CpuState& cpu = CPU;
    const bool waiting = cpu.WaiActive;
    KorRaiseIrq(sources);
    cpu.IrqCountdown = 0;
    cpu.IrqFlagCycle = flagCycle;
    cpu.IrqSeenCycle = flagCycle + IRQ_SEEN_DELAY_CYCLES;
    // A CPU stopped by WAI wakes when the IRQ reaches its input.
    if (waiting) {
        if (cpu.CycleCount < cpu.IrqSeenCycle) cpu.CycleCount = cpu.IrqSeenCycle;
        cpu.LastBusCycleStart = cpu.CycleCount;
    }
}

void KorRaiseNmiAt(int32_t seenCycle)
{
    CpuState& cpu = CPU;
    cpu.NmiRaised = 1;
    cpu.PendingFlags |= PENDING_NMI;
    // A title's extra delay (passes beyond the first) on top of the timed one.
    cpu.NmiCountdown = cpu.NmiDelay - 3;
    cpu.NmiSeenCycle = seenCycle;
}

void KorRunEventsBefore(int32_t cycle)
{
    static bool running = false;
    CpuState& cpu = CPU;
    if (running || cpu.DmaActive) return;
    running = true;
    // A line end moves the clock back by a line: keep the distance from the clock.
    const int32_t ahead = cycle - cpu.CycleCount;
    while (cpu.NextEventCycle < cpu.CycleCount + ahead)
        KorRunScanLineEvent();
    running = false;
}

void KorAcknowledgeTimerIrq()
{
    CpuState& cpu = CPU;
    constexpr uint32_t timers = IRQ_SOURCE_HTIMER | IRQ_SOURCE_VTIMER;
    // Sampled already at the start of this (last) bus cycle with I clear: the IRQ is taken all the same.
    if ((cpu.PendingFlags & PENDING_IRQ) && cpu.IrqCountdown <= 0 &&
        cpu.IrqSeenCycle <= cpu.LastBusCycleStart && (cpu.IrqSources & timers) &&
        !(CpuRegs.P & STATUS_IRQ_DISABLE))
        cpu.IrqSourcesAcked |= timers;
    else
        KorLowerIrq(timers);
}

void KorLowerIrq(uint32_t sources)
{
    CPU.IrqSources &= ~sources;
    if (CPU.IrqSources == 0) CPU.PendingFlags &= ~PENDING_IRQ;
}
