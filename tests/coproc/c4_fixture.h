// Shared by the Cx4 tests: a LoROM cartridge with the chip's window, programs placed in its ROM at the
// base the games use ($02:8000, ROM offset $10000), and helpers that start and finish them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/cartridge/layouts.h"
#include "core/coproc/c4.h"
#include "core/coproc/c4_state.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

class C4Fixture : public ::testing::Test {
  protected:
    static constexpr uint32_t C4_PROGRAM_ROM_OFFSET = 0x10000; // LoROM $02:8000
    static constexpr int32_t C4_TEST_ROM_BYTES = 0x100000;

    void SetUp() override
    {
        StartCoreForTest();
        EmuSettings.C4 = 1;
        MemoryMap.RomSize = C4_TEST_ROM_BYTES;
        std::memset(MemoryMap.RomImage, 0, C4_TEST_ROM_BYTES);
        KorBuildLayout(MemoryLayout::LoRom, LayoutOptions{.C4 = true});
        std::memset(&CPU, 0, sizeof CPU);
        std::memset(MemoryMap.RegisterShadow + 0x6000, 0, 0x2000);
        KorC4Reset();
    }
    void TearDown() override
    {
        KorC4SetHighLevel(true);
        KorC4Reset();
        EmuSettings.C4 = 0;
    }

    static uint8_t Read(uint32_t address) { return KorReadByte(address, CPU); }
    static void Write(uint32_t address, uint8_t value) { KorWriteByte(value, address, CPU); }

    // Program words from word `word` of page `page`, little-endian as the chip fetches them.
    static void Place(uint32_t page, uint32_t word, std::initializer_list<uint16_t> program)
    {
        uint32_t at = C4_PROGRAM_ROM_OFFSET + (page * 256 + word) * 2;
        for (uint16_t opcode : program) {
            MemoryMap.RomImage[at++] = opcode & 0xFF;
            MemoryMap.RomImage[at++] = opcode >> 8;
        }
    }

    // R0-R15 through the window ($7F80 + 3 x n).
    static void SetR(int n, uint32_t value)
    {
        for (int i = 0; i < 3; i++)
            Write(0x7F80 + 3 * n + i, (value >> (8 * i)) & 0xFF);
    }
    static uint32_t R(int n)
    {
        return Read(0x7F80 + 3 * n) | Read(0x7F81 + 3 * n) << 8 | Read(0x7F82 + 3 * n) << 16;
    }

    // Sets the base to $028000 and the page, and starts the program at `word`, as a game does.
    static void Start(uint32_t page, uint8_t word)
    {
        Write(0x7F49, 0x00);
        Write(0x7F4A, 0x80);
        Write(0x7F4B, 0x02);
        Write(0x7F4D, page & 0xFF);
        Write(0x7F4E, page >> 8);
        Write(0x7F4F, word);
    }

    // Lets the CPU's clock run on by `cycles` and looks at the status byte, as a polling game does.
    static uint8_t StatusAfter(int32_t cycles)
    {
        CPU.CycleCount += cycles;
        return Read(0x7F5E);
    }

    // Starts the program and lets it run to its stop.
    static void Run(uint32_t page, uint8_t word)
    {
        Start(page, word);
        KorC4Execute(1000000);
        ASSERT_FALSE(C4.Running) << "the program did not stop";
    }
};
