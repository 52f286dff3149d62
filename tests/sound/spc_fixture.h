// Shared set-up of the SPC700 tests: a freshly reset sound unit with sound emulation on, small
// programs poked into sound RAM, and helpers that play the 65c816's side of the ports. These run
// the instruction-level SPC700 (the handheld path, with its idle-loop sleeping and line-rate
// timers); the bus-cycle SPC700 has its own fixture in smp_bus_test.cpp.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/cpu/cpu.h"
#include "core/machine.h"
#include "core/settings.h"
#include "core/sound/apu.h"
#include "core/sound/smp_bus.h"
#include "core/sound/spc700.h"
#include "tests/support/test_support.h"

class SpcFixture : public ::testing::Test {
  public:
    void SetUp() override
    {
        StartCoreForTest(1);
        EmuSettings.ApuRunsAtReset = 1;
        EmuSettings.IdleLoopSkip = 1;
        EmuSettings.ApuRamFillByte = 0xFF;
        SpcFlatRam = false;
        SpcBusCycles = false;
        SpcCore.CycleUnit = SPC_DEFAULT_CYCLE_UNIT;
        CpuDispatch.CpuRunning = 1;
        KorSpcReset();
    }
    void TearDown() override { SpcBusCycles = true; }

    // Puts `bytes` into sound RAM at `address` (straight into RAM, no I/O).
    static void Poke(uint32_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t byte : bytes)
            SpcRam[address++ & 0xFFFF] = byte;
    }

    // Places a program at `address` and points the SPC700 at it, awake.
    static void LoadProgram(uint32_t address, std::initializer_list<uint8_t> bytes)
    {
        Poke(address, bytes);
        SpcCore.PcPtr = SpcRam + address;
        SpcCore.SpcRunning = 1;
    }

    static uint32_t Pc() { return uint32_t(SpcCore.PcPtr - SpcRam); }

    static void Step(int count)
    {
        for (int i = 0; i < count; i++)
            KorSpcStep();
    }

    // Lets the SPC700 run for one slice of 65c816 time, as the main loop does between instructions.
    static void RunFor(int32_t masterCycles)
    {
        APU.ApuClock = 0;
        KorSpcCatchUp(masterCycles);
    }
};
