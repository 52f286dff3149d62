#include "core/persist/freeze_checks.h"

#include <cstdint>

#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/ppu_state.h"
#include "core/picture/render_state.h"
#include "core/settings.h"

namespace {

int32_t LineCycles() { return EmuSettings.CyclesPerLine > 0 ? EmuSettings.CyclesPerLine : 1368; }

template <typename T> void Flag(T& value) { value = value != 0; }

} // namespace

void KorCheckLoadedCpu()
{
    CpuState& cpu = CPU;
    Flag(cpu.SkipNextBranch);
    Flag(cpu.NmiRaised);
    Flag(cpu.WaiActive);
    cpu.OddField &= 1;
    cpu.IrqSources &= 0xFF;
    if (cpu.NextEventKind < EVENT_HBLANK_START || cpu.NextEventKind > EVENT_REFRESH)
        cpu.NextEventKind = EVENT_HBLANK_START;
    if (cpu.ScanLine > KorLastScanLine()) cpu.ScanLine = 0;
    // Cycle positions count within one line; a wild one would run the CPU for minutes before the
    // next event.
    const int32_t line = LineCycles();
    if (cpu.CycleCount < -line || cpu.CycleCount > 2 * line) cpu.CycleCount = 0;
    if (cpu.NextEventCycle < -1 || cpu.NextEventCycle > line + 1) cpu.NextEventCycle = -1;
    // Fast, slow and extra-slow bytes; a zero or negative cost would stop the clock.
    if (cpu.FetchCost < 6 || cpu.FetchCost > 12) cpu.FetchCost = 8;
    if (cpu.FetchCost2 < 12 || cpu.FetchCost2 > 24) cpu.FetchCost2 = 2 * cpu.FetchCost;
    if (cpu.FastRomCost != 6 && cpu.FastRomCost != 8) cpu.FastRomCost = 8;

    CpuRegs.P &= 0x1FF;
    CpuRegs.PB &= 0xFF;
    CpuRegs.DB &= 0xFF;
    CpuRegs.PC &= 0xFFFF;
}

void KorCheckLoadedPpu()
{
    PpuState& ppu = PPU;
    ppu.ScreenMode &= 7;
    ppu.Bg3OnTop &= 1;
    ppu.MasterLevel &= 15;
    Flag(ppu.VramIncOnHigh);
    if (ppu.VramStep != 1 && ppu.VramStep != 32 && ppu.VramStep != 128) ppu.VramStep = 1;
    if (ppu.VramRemapCount != 32 && ppu.VramRemapCount != 64 && ppu.VramRemapCount != 128)
        ppu.VramRemapCount = 0;
    ppu.VramRemapMask &= 0x3FF;
    ppu.VramRemapShift &= 7;
    for (LayerRegs& layer : ppu.Layers) {
        layer.MapAddr &= 0x7C00;
        layer.CharAddr &= 0x7000;
        layer.BigTiles &= 1;
        layer.MapShape &= 3;
    }
    Flag(ppu.CgramHighNext);
    for (uint16_t& colour : ppu.Cgram)
        colour &= 0x7FFF;
    ppu.SpriteStart &= 0x7F;
    for (SpriteEntry& sprite : ppu.Sprites) {
        const int x = sprite.X & 0x1FF;
        sprite.X = static_cast<int16_t>(x >= 256 ? x - 512 : x);
        sprite.Y &= 0xFF;
        sprite.Tile &= 0x1FF;
        sprite.FlipV &= 1;
        sprite.FlipH &= 1;
        sprite.Pri &= 3;
        sprite.Palette &= 7;
        sprite.Large &= 1;
    }
    ppu.OamRotation &= 1;
    ppu.OamAddr &= 0x1FF;
    ppu.OamAddrReload &= 0x1FF;
    ppu.OamWriteLatch &= 3;
    ppu.OamReadHigh &= 1;
    ppu.IrqLine &= 0x1FF;
    ppu.IrqColumn &= 0x1FF;
    ppu.HCounterReadHigh &= 1;
    ppu.VCounterReadHigh &= 1;
    ppu.CountersLatched &= 1;
    ppu.CgramReadHigh &= 1;
    if (ppu.VisibleLines != 239) ppu.VisibleLines = 224;
    ppu.WramPortAddr &= 0x1FFFF;
    ppu.ForceBlank &= 1;
    ppu.ObjCharGap &= 0x6000;
    ppu.ObjSizeSel &= 7;
    ppu.ObjCharBase &= 0xC000;
    Flag(ppu.VTimerOn);
    Flag(ppu.HTimerOn);
    const int32_t line = LineCycles();
    // H-timer columns past the line's end (up to 511) place the timer where it never fires.
    if (ppu.HTimerCycle < 0 || ppu.HTimerCycle > 2 * line) ppu.HTimerCycle = static_cast<int16_t>(line + 1);
    // The mosaic block size divides line numbers where mosaic is on (0 until $2106 is written).
    if (ppu.MosaicSize > 16) ppu.MosaicSize = 1;
    for (uint32_t& on : ppu.MosaicOn)
        on = on != 0 && ppu.MosaicSize >= 2;
    Flag(ppu.Mode7FlipX);
    Flag(ppu.Mode7FlipY);
    ppu.Mode7Outside &= 3;
    for (int area = 0; area < AREA_COUNT; area++) {
        ppu.WinLogic[area] &= 3;
        ppu.Win1Enable[area] &= 1;
        ppu.Win2Enable[area] &= 1;
        Flag(ppu.Win1Outside[area]);
        Flag(ppu.Win2Outside[area]);
    }
    ppu.WindowsDirty = 1;
    Flag(ppu.MulPending);
    for (uint8_t& speed : ppu.MouseSensitivity)
        speed %= 3;
}

void KorCheckLoadedDma()
{
    for (DmaChannel& ch : DmaChannels) {
        Flag(ch.ToCpu);
        Flag(ch.FixedAddress);
        Flag(ch.Decrement);
        Flag(ch.Indirect);
        ch.TransferOnce &= 1;
        ch.FirstLine &= 1;
        // Older files kept the repeat flag apart from a 7-bit line count; the count is now the
        // whole $43xA register.
        if (!ch.TransferOnce && !(ch.LineCount & 0x80)) ch.LineCount |= 0x80;
        ch.TransferOnce = (ch.LineCount & 0x80) ? 0 : 1;
    }
}

void KorRescheduleLoadedEvent()
{
    // The fixed events from the saved position on, or the H-timer where the clock has not passed it.
    KorRecheckPendingEvent();
}

void KorRefreshLoadedPicture()
{
    Render.PaletteDirty = 1;
    Render.SpriteListDirty = 1;
    Render.DirectColourDirty = 1;
    CPU.DmaActive = 0;
    KorRebuildColours();
}

void KorResumeLoadedTiming()
{
    KorRebuildCpuDispatch();
    KorRescheduleLoadedEvent();
    if (CPU.ScanLine == 0) {
        // The set-up reloads the enabled channels; the others keep their saved "do transfer" flag.
        uint8_t transferFlags[DMA_CHANNEL_COUNT];
        for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++)
            transferFlags[channel] = DmaChannels[channel].FirstLine;
        KorBeginHdmaFrame();
        const uint8_t enabled = MemoryMap.RegisterShadow[0x420C];
        for (int channel = 0; channel < DMA_CHANNEL_COUNT; channel++)
            if (!(enabled & (1 << channel))) DmaChannels[channel].FirstLine = transferFlags[channel];
    }
}
