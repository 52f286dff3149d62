// A machine with the picture registers at power-on and no cartridge: the tests write and read the
// registers through the same two entry points the bus and DMA use.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/picture/ppu.h"
#include "core/picture/render_state.h"
#include "tests/support/test_support.h"

class PpuTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartCoreForTest();
        std::memset(&CPU, 0, sizeof CPU);
        std::memset(MemoryMap.VideoRam, 0, VIDEO_RAM_BYTES);
        KorPowerUpPpu();
        // Nothing captured: no register write needs a flush.
        Render.LinesDone = Render.LineReached = 0;
    }

    static void Write(uint16_t address, uint8_t value) { KorWritePpu(value, address); }
    static uint8_t Read(uint16_t address) { return KorReadPpu(address); }
    static uint8_t Shadow(uint16_t address) { return MemoryMap.RegisterShadow[address]; }
};
