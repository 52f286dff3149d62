// Shared by the SA-1 tests: a machine with the SA-1 layout built and the SA-1 initialised, and
// helpers to reach its registers from either side and to run SA-1 code placed in I-RAM.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/cartridge/layouts.h"
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/machine.h"
#include "core/memory/bus_watch.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

class Sa1Test : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        EmuSettings.Sa1 = 1;
        std::memset(MemoryMap.RomImage, 0, ROM_IMAGE_BYTES);
        std::memset(MemoryMap.BatteryRam, 0, BATTERY_RAM_BYTES);
        std::memset(MemoryMap.RegisterShadow, 0, REGISTER_SHADOW_BYTES);
        MemoryMap.BatteryRamMask = 0xFFFF;
        MemoryMap.RomSize = 0x400000;
        KorBuildLayout(MemoryLayout::Sa1, LayoutOptions{});
        SA1.WaitLoopPC = nullptr;
        BusWatch.Bytes[0] = BusWatch.Bytes[1] = nullptr;
        CPU.IrqSources = 0;
        CPU.PendingFlags = 0;
        KorSA1Init();
        EnableWrites();
    }
    void TearDown() override
    {
        EmuSettings.Sa1 = 0;
        EmuSettings.IdleLoopSkip = 1;
        SA1.Executing = 0;
    }

    static void Write(uint16_t address, uint8_t value) { KorSA1WriteRegister(value, address); }
    static uint8_t Read(uint16_t address) { return KorSA1ReadRegister(address); }
    static uint8_t& Shadow(uint32_t address) { return MemoryMap.RegisterShadow[address]; }
    static uint8_t* IRam() { return MemoryMap.RegisterShadow + 0x3000; }

    // The SA-1 program goes to I-RAM at `offset` (the SA-1 sees it at $3000 + offset) and the SA-1
    // is released from reset there, both CPUs free to write I-RAM and BW-RAM (power-on and the
    // SA-1's reset protect them; a program's first instructions would enable its writes).
    static void StartSa1(const std::vector<uint8_t>& code, uint16_t offset = 0x200)
    {
        if (!code.empty()) std::memcpy(IRam() + offset, code.data(), code.size());
        const uint16_t start = static_cast<uint16_t>(0x3000 + offset);
        Write(0x2203, start & 0xFF);
        Write(0x2204, start >> 8);
        Write(0x2200, 0x00);
        EnableWrites();
    }
    static void EnableWrites()
    {
        Write(0x2226, 0x80);
        Write(0x2227, 0x80);
        Write(0x2229, 0xFF);
        Write(0x222A, 0xFF);
    }
    static void Steps(int count)
    {
        for (int i = 0; i < count && SA1.Executing; i++)
            KorSA1Step();
    }
    static uint16_t Sa1Pc() { return KorPcOffset(SA1.Cpu); }
};
