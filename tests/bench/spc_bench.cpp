// Emulated SPC700 instructions per second. "SpcTightLoop" is a sound driver's inner loop (direct-page
// load, add, store, index count-down, branch) stepped one instruction at a time; "SpcCatchUp" runs
// the same loop the way the main loop's catch-up does, one scan line at a time, with the line end
// that rebases the clock and advances the timers.
#include <benchmark/benchmark.h>

#include "core/cpu/cpu.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "tests/support/test_support.h"

namespace {

// At $0400:
// loop: MOV A,$10 ; ADC A,#$01 ; MOV $10,A ; MOV A,[$20]+Y ; INC Y ; DEC X ; BNE loop ; BRA loop
const uint8_t Program[] = {0xE4, 0x10, 0x88, 0x01, 0xC4, 0x10, 0xF7,
                           0x20, 0xFC, 0x1D, 0xD0, 0xF4, 0x2F, 0xF2};

void StartProgram()
{
    StartCoreForTest(1);
    EmuSettings.ApuRunsAtReset = 1;
    EmuSettings.IdleLoopSkip = 1;
    SpcCore.CycleUnit = SPC_DEFAULT_CYCLE_UNIT;
    CpuDispatch.CpuRunning = 1;
    KorSpcReset();
    for (size_t i = 0; i < sizeof Program; i++)
        SpcRam[0x0400 + i] = Program[i];
    SpcRam[0x20] = 0x00;
    SpcRam[0x21] = 0x30;
    SpcCore.PcPtr = SpcRam + 0x0400;
    SpcRam[0xFA] = 0x10; // timer 0 running, as a driver has it
    SpcRam[0xF1] = 0;
    APU.TimerOn[0] = 1;
    APU.TimerPeriod[0] = 0x10;
}

void SpcTightLoop(benchmark::State& state)
{
    StartProgram();
    constexpr int STEPS = 10000;
    for (auto _ : state) {
        for (int i = 0; i < STEPS; i++)
            KorSpcStep();
    }
    state.SetItemsProcessed(state.iterations() * STEPS);
    benchmark::DoNotOptimize(SpcRegisters.RegA);
}
BENCHMARK(SpcTightLoop);

void SpcCatchUp(benchmark::State& state)
{
    StartProgram();
    int64_t instructions = 0;
    uint32_t line = 0;
    for (auto _ : state) {
        // One line of 65c816 time (about 20 instructions of this loop); the loop is the body of
        // KorSpcCatchUp with a count added.
        while (SpcCore.SpcRunning && APU.ApuClock <= 1368) {
            KorSpcStep();
            instructions++;
        }
        KorApuLineEnd(1368, ++line);
    }
    state.SetItemsProcessed(instructions);
}
BENCHMARK(SpcCatchUp);

} // namespace
