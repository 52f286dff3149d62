// The main loop: per instruction the sound CPU catches up, pending interrupts are counted down and
// taken, one 65c816 instruction runs, the SA-1 gets its turn and, when the cycle counter reaches the
// next event position, the scan-line event runs. Master cycles count within the current line; the
// line end takes one line's worth off the counter. An NTSC frame has 263 lines, a PAL frame 313.
#include "core/coproc/c4.h"
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/coproc/superfx.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/cpu_registers.h"
#include "core/io/dma.h"
#include "core/memory/battery_ram.h"
#include "core/memory/cartridge.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu_state.h"
#include "core/picture/renderer.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"

namespace {

// The frame buffer holds 239 lines; a visible-line count from a damaged saved position must not
// reach past it.
constexpr uint32_t MAX_VISIBLE_LINES = 239;

bool IrqLineMatches() { return !PPU.VTimerOn || CPU.ScanLine == PPU.IrqLine; }

void LineEnd()
{
    CpuState& cpu = CPU;
    if (EmuSettings.SuperFx) KorSuperFxLineSlice();
    if (EmuSettings.C4) KorC4LineEnd(EmuSettings.CyclesPerLine);
    if (EmuSettings.SoundSync) Platform.AudioPump();

    const uint32_t lastLine = KorLastScanLine();
    const uint32_t newLine = cpu.ScanLine + 1 > lastLine ? 0 : cpu.ScanLine + 1;
    cpu.CycleCount -= EmuSettings.CyclesPerLine;
    KorApuLineEnd(EmuSettings.CyclesPerLine, newLine);

    cpu.NextEventCycle = -1;
    CpuDispatch.LinesRun++;
    cpu.ScanLine++;
    if (cpu.ScanLine > lastLine) {
        PPU.OamAddr = PPU.OamAddrReload;
        PPU.OamWriteLatch = 0;
        cpu.ScanLine = 0;
        cpu.NmiRaised = 0;
        CpuDispatch.FramesRun++;
        PPU.CountersLatched = 0;
        cpu.PendingFlags |= PENDING_FRAME_ENDED;
        KorBeginHdmaFrame();
    }

    if (PPU.VTimerOn && !PPU.HTimerOn && cpu.ScanLine == PPU.IrqLine) KorRaiseIrq(IRQ_SOURCE_VTIMER);

    const uint32_t visibleLines = PPU.VisibleLines;
    uint8_t* shadow = MemoryMap.RegisterShadow;
    if (cpu.ScanLine == visibleLines + 1) { // V-blank starts
        KorEndFrame();
        KorBatteryRamFrameEnd();
        PPU.SpriteStart = 0;
        HdmaActiveMask = 0;
        PPU.ForceBlank = (shadow[0x2100] >> 7) & 1;
        shadow[0x4210] = 0x80;
        if (shadow[0x4200] & 0x80) {
            cpu.NmiRaised = 1;
            cpu.PendingFlags |= PENDING_NMI;
            cpu.NmiCountdown = cpu.NmiDelay;
        }
    }
    if (cpu.ScanLine == visibleLines + 3) KorLatchPads();
    if (cpu.ScanLine == 1) {
        shadow[0x4210] = 0;
        cpu.PendingFlags &= ~PENDING_NMI;
        KorStartFrame();
    }
    if (cpu.ScanLine >= 1 && cpu.ScanLine <= visibleLines && cpu.ScanLine <= MAX_VISIBLE_LINES)
        KorCaptureLine(static_cast<int>(cpu.ScanLine - 1));
}

// Interrupt work gathered in PendingFlags; returns true when the frame has ended.
bool HandlePendingWork(CpuState& cpu)
{
    if (cpu.PendingFlags & PENDING_NMI) {
        if (--cpu.NmiCountdown <= 0) {
            cpu.PendingFlags &= ~PENDING_NMI;
            if (cpu.WaiActive) {
                cpu.WaiActive = 0;
                cpu.PC++;
            }
            KorNmi();
        }
    }
    if (cpu.PendingFlags & PENDING_IRQ) {
        if (cpu.IrqCountdown <= 0) {
            if (cpu.WaiActive) {
                cpu.WaiActive = 0;
                cpu.PC++;
            }
            // A taken IRQ leaves the pending bit set: it repeats while a source stays active.
            if (cpu.IrqSources == 0)
                cpu.PendingFlags &= ~PENDING_IRQ;
            else if (!(CpuRegs.P & STATUS_IRQ_DISABLE))
                KorIrq();
        } else {
            cpu.IrqCountdown--;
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
    if (cpu.CycleCount >= cpu.NextEventCycle) KorRunScanLineEvent();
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
    default: // the H-timer, before or after H-blank
        if (PPU.HTimerOn && IrqLineMatches()) KorRaiseIrq(IRQ_SOURCE_HTIMER);
        break;
    }
    KorScheduleNextEvent();
}

void KorScheduleNextEvent()
{
    CpuState& cpu = CPU;
    int32_t kind, position;
    if (cpu.NextEventKind == EVENT_HBLANK_START || cpu.NextEventKind == EVENT_HTIMER_AFTER_HBLANK) {
        kind = EVENT_LINE_END;
        position = EmuSettings.CyclesPerLine;
    } else {
        kind = EVENT_HBLANK_START;
        position = EmuSettings.HBlankCycle;
    }
    const int32_t hTimer = PPU.HTimerCycle;
    if (PPU.HTimerOn && hTimer < position && cpu.NextEventCycle < hTimer && IrqLineMatches()) {
        kind = hTimer < EmuSettings.HBlankCycle ? EVENT_HTIMER_BEFORE_HBLANK : EVENT_HTIMER_AFTER_HBLANK;
        position = hTimer;
    }
    cpu.NextEventKind = kind;
    cpu.NextEventCycle = position;
}

void KorRaiseIrq(uint32_t sources)
{
    CpuState& cpu = CPU;
    cpu.IrqSources |= sources;
    cpu.PendingFlags |= PENDING_IRQ;
    cpu.IrqCountdown = 3;
    if (cpu.WaiActive) {
        cpu.WaiActive = 0;
        cpu.PC++;
    }
}

void KorLowerIrq(uint32_t sources)
{
    CPU.IrqSources &= ~sources;
    if (CPU.IrqSources == 0) CPU.PendingFlags &= ~PENDING_IRQ;
}
