// Emulated 65c816 instructions per second: a 16-bit loop of loads, adds, stores, compares and
// branches over work RAM, run from LoROM. "CpuInstructions" times the instruction path alone (fetch,
// window check, dispatch, handler); "EmulatedFrames" runs whole frames through the main loop with
// its scan-line events and the other chips' per-line work.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/cartridge/layouts.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

namespace {

// At $00:8000:
//   CLC; XCE; REP #$30; PEA $7E7E; PLB; PLB
// restart: LDX #0
// loop:    LDA $1000,X; ADC $2000,X; STA $3000,X; INX; INX; CPX #$0800; BNE loop; BRA restart
const uint8_t Program[] = {
    0x18, 0xFB, 0xC2, 0x30, 0xF4, 0x7E, 0x7E, 0xAB, 0xAB, // set-up
    0xA2, 0x00, 0x00,                                     // restart
    0xBD, 0x00, 0x10, 0x7D, 0x00, 0x20, 0x9D, 0x00, 0x30, // loop
    0xE8, 0xE8, 0xE0, 0x00, 0x08, 0xD0, 0xF0, 0x80, 0xEE,
};

void StartProgram()
{
    StartCoreForTest();
    MemoryMap.RomSize = 0x8000;
    std::memset(MemoryMap.RomImage, 0, 0x8000);
    std::memcpy(MemoryMap.RomImage, Program, sizeof Program);
    MemoryMap.RomImage[0x7FFC] = 0x00; // reset vector $8000
    MemoryMap.RomImage[0x7FFD] = 0x80;
    KorBuildLayout(MemoryLayout::LoRom, {});
    KorReset();
    for (int i = 0; i < 6; i++)
        KorCpuStep(CpuRegs, CpuDispatch, CPU); // the set-up, outside the timing
}

void CpuInstructions(benchmark::State& state)
{
    StartProgram();
    constexpr int STEPS = 1 << 16;
    for (auto _ : state) {
        for (int i = 0; i < STEPS; i++)
            KorCpuStep(CpuRegs, CpuDispatch, CPU);
        CPU.CycleCount = 0; // no scan-line events here: keep the counter from growing
    }
    state.SetItemsProcessed(state.iterations() * STEPS);
}
BENCHMARK(CpuInstructions);

void EmulatedFrames(benchmark::State& state)
{
    StartProgram();
    // Instructions per frame: the loop has no interrupts, so a counted frame stands for the others.
    int64_t passes = 0;
    while (KorRunMainLoopPass())
        passes++;
    for (auto _ : state)
        KorEmulateFrame();
    state.SetItemsProcessed(state.iterations() * passes);
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EmulatedFrames);

} // namespace
