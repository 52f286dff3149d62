// Machine reset: memory to its power-on contents, the CPU to its reset state at line 0 with the first
// event at H-blank start, then every other chip of the machine and cartridge.
#include <cstring>

#include "core/cartridge/cartridge.h"
#include "core/console_timing.h"
#include "core/coproc/c4.h"
#include "core/coproc/cart_chips.h"
#include "core/coproc/dsp1.h"
#include "core/coproc/sa1.h"
#include "core/coproc/sdd1.h"
#include "core/coproc/spc7110.h"
#include "core/coproc/srtc.h"
#include "core/coproc/superfx.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/io/dma.h"
#include "core/io/math_unit.h"
#include "core/memory/memory_map.h"
#include "core/persist/battery_ram.h"
#include "core/picture/ppu.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/sound/apu.h"

namespace {
// Work RAM holds no defined value at power-on; a fixed pattern keeps every run repeatable.
constexpr uint8_t WORK_RAM_FILL_BYTE = 0x55;
constexpr uint32_t RESET_VECTOR = 0xFFFC;
} // namespace

void KorResetCPU()
{
    KorTrace("KorResetCPU Start\n");
    CpuState& cpu = CPU;
    CpuRegsRecord& regs = CpuRegs;
    CpuDispatchRecord& dispatch = CpuDispatch;

    regs.PB = 0;
    regs.DB = 0;
    regs.D = 0;
    regs.S = 0x01FF;
    regs.X &= 0xFF;
    regs.Y &= 0xFF;
    regs.P = STATUS_EMULATION | STATUS_MEMORY8 | STATUS_INDEX8 | STATUS_IRQ_DISABLE;
    dispatch.BankPB = 0;
    dispatch.BankDB = 0;
    dispatch.CpuRunning = 1;
    KorUnpackStatus(regs, dispatch);

    cpu.PendingFlags = 0;
    cpu.SkipNextBranch = 0;
    cpu.NmiRaised = 0;
    cpu.IrqSources = 0;
    cpu.WaiActive = 0;
    cpu.DmaActive = 0;
    cpu.PC = nullptr;
    cpu.PcBankBase = nullptr;
    cpu.OpcodeStartPC = nullptr;
    cpu.IdleLoopAddress = nullptr;
    cpu.IdleLoopCounter = 0;
    cpu.ScanLine = 0;
    BatteryRamTimer = {};
    ImageOrderRetry.BrkSeen = 0;
    cpu.NmiCountdown = 0;
    cpu.IrqCountdown = 0;
    cpu.LastBusCycleStart = 0;
    cpu.NmiSeenCycle = cpu.IrqSeenCycle = cpu.IrqFlagCycle = cpu.IdleLoopPassCycle = LONG_AGO_CYCLE;
    cpu.IrqSourcesAcked = 0;
    cpu.StatusPollAddress = nullptr;
    cpu.OddField = 0;
    cpu.FetchCost = 8;
    cpu.FetchCost2 = 16;
    cpu.FastRomCost = 8;

    regs.PC = KorReadWord(RESET_VECTOR, cpu);
    // The vector read is part of the reset, not of line 0.
    cpu.CycleCount = 0;
    cpu.NextEventCycle = -1; // as after a line end: the line's first event comes next
    KorScheduleNextEvent();
    cpu.IdleLoopAddress = nullptr;
    KorSetFetchPointer(regs.PC, cpu);
    KorSelectOpcodeTable(regs, dispatch);
    KorTrace("KorResetCPU END\n");
}

void KorReset()
{
    KorTrace("KorReset Start\n");
    std::memset(MemoryMap.RegisterShadow, 0, REGISTER_SHADOW_BYTES);
    std::memset(MemoryMap.VideoRam, 0, VIDEO_RAM_BYTES);
    std::memset(MemoryMap.WorkRam, WORK_RAM_FILL_BYTE, WORK_RAM_BYTES);
    KorResetCPU();
    KorPowerUpPpu();
    // After the open-bus fill of the shadow: the GSU's register window starts cleared.
    if (EmuSettings.SuperFx) KorResetSuperFX();
    KorSrtcResetRegisters();
    if (EmuSettings.Sdd1) KorSdd1Reset();
    if (EmuSettings.Spc7110) KorSpc7110Reset();
    KorClearDmaChannels();
    KorStopMathUnit();
    KorSpcReset();
    KorDsp1Reset();
    KorResetCartridgeChips();
    KorSA1Init();
    if (EmuSettings.C4) {
        MemoryMap.C4Window = MemoryMap.RegisterShadow + 0x6000;
        KorC4Reset();
    }
    KorTrace("KorReset END\n");
}
