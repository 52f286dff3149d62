// A LoROM machine at power-on with no program running: the tests drive the CPU registers, DMA and
// HDMA directly, the way the bus and the scan-line events reach them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/cartridge/game_fixes.h"
#include "core/cartridge/layouts.h"
#include "core/io/cpu_registers.h"
#include "core/io/dma.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"
#include "core/platform.h"
#include "core/settings.h"
#include "tests/support/bare_machine.h"
#include "tests/support/test_support.h"

class IoTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        PrepareBareLoRomMachine();
        std::memset(MemoryMap.WorkRam, 0, WORK_RAM_BYTES);
        std::memset(MemoryMap.VideoRam, 0, VIDEO_RAM_BYTES);
    }

    void TearDown() override { KorResetPlatformHooks(); }

    static void Write(uint16_t address, uint8_t value) { KorWriteCpuReg(value, address); }
    static uint8_t Read(uint16_t address) { return KorReadCpuReg(address); }
    static uint8_t Shadow(uint16_t address) { return MemoryMap.RegisterShadow[address]; }

    // Programs DMA channel `channel` for an A-to-B transfer.
    static void ProgramDma(int channel, uint8_t control, uint8_t bAddress, uint32_t source,
                           uint16_t byteCount)
    {
        const uint16_t base = static_cast<uint16_t>(0x4300 + 16 * channel);
        Write(base + 0, control);
        Write(base + 1, bAddress);
        Write(base + 2, static_cast<uint8_t>(source));
        Write(base + 3, static_cast<uint8_t>(source >> 8));
        Write(base + 4, static_cast<uint8_t>(source >> 16));
        Write(base + 5, static_cast<uint8_t>(byteCount));
        Write(base + 6, static_cast<uint8_t>(byteCount >> 8));
    }
};
