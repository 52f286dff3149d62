// Emulated GSU instructions per second. "GsuPlotLoop" runs a drawing loop (PLOT, ADD, INC, BRA and
// its delay slot) in 4 bits per pixel through the CPU's start and the per-line slices, as a game's
// renderer does; "GsuAluLoop" runs the same loop without PLOT, for the fetch and dispatch alone.
// Both sit at $40:0000, inside the cache from CBR = 0, so their code runs from the cache RAM;
// "GsuAluLoopFromRom" runs the ALU loop at $40:0400, fetched from ROM.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/coproc/superfx.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

namespace {

// At $40:0000 (or $0400): IBT R0,#5; COLOR; then endless: PLOT (or NOP); ADD R1; INC R3; BRA back; NOP in the
// delay slot.
const uint8_t PlotLoop[] = {0xA0, 0x05, 0x4E, 0x4C, 0x51, 0xD3, 0x05, 0xFB, 0x01};
const uint8_t AluLoop[] = {0xA0, 0x05, 0x4E, 0x01, 0x51, 0xD3, 0x05, 0xFB, 0x01};

void StartGsu(const uint8_t* program, size_t bytes, uint16_t at)
{
    StartCoreForTest();
    EmuSettings.SuperFx = 1;
    EmuSettings.SuperFxSpeedFix = 0;
    std::memset(MemoryMap.RomImage, 0, 0x10000);
    std::memcpy(MemoryMap.RomImage + at, program, bytes);
    KorGsuSetRomBanks(2);
    KorResetSuperFX();
    KorSuperFxWriteRegister(0x40, 0x3034); // PBR
    KorSuperFxWriteRegister(0x40, 0x3036); // ROMBR
    KorSuperFxWriteRegister(0x01, 0x3039); // CLSR: fast clock
    KorSuperFxWriteRegister(0x19, 0x303A); // SCMR: 4 bits per pixel, both buses
    KorSuperFxWriteRegister(static_cast<uint8_t>(at), 0x301E);
    KorSuperFxWriteRegister(static_cast<uint8_t>(at >> 8), 0x301F); // start: runs its first slice
}

void RunSlices(benchmark::State& state, const uint8_t* program, size_t bytes, uint16_t at = 0)
{
    StartGsu(program, bytes, at);
    const uint64_t before = KorGsuInstructionCount();
    for (auto _ : state)
        KorSuperFxLineSlice(); // the program never stops: every slice is a full one
    state.SetItemsProcessed(static_cast<int64_t>(KorGsuInstructionCount() - before));
    EmuSettings.SuperFx = 0;
}

void GsuPlotLoop(benchmark::State& state) { RunSlices(state, PlotLoop, sizeof PlotLoop); }
BENCHMARK(GsuPlotLoop);

void GsuAluLoop(benchmark::State& state) { RunSlices(state, AluLoop, sizeof AluLoop); }
BENCHMARK(GsuAluLoop);

void GsuAluLoopFromRom(benchmark::State& state) { RunSlices(state, AluLoop, sizeof AluLoop, 0x0400); }
BENCHMARK(GsuAluLoopFromRom);

} // namespace
