// A SuperFX on the real core: programs go into ROM bank $40 (the linear view of the first 64 KB),
// the CPU's side is the register window, reached through the same entry points as the bus.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/coproc/superfx.h"
#include "core/coproc/superfx_state.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/support/test_support.h"

using GsuBytes = std::vector<uint8_t>;

// A few encodings, to keep the programs readable.
inline GsuBytes Iwt(int reg, uint16_t value)
{
    return {static_cast<uint8_t>(0xF0 | reg), static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}
inline GsuBytes Ibt(int reg, uint8_t value) { return {static_cast<uint8_t>(0xA0 | reg), value}; }
inline GsuBytes Op(uint8_t opcode) { return {opcode}; }
inline GsuBytes Alt1(uint8_t opcode) { return {0x3D, opcode}; }
inline GsuBytes Alt2(uint8_t opcode) { return {0x3E, opcode}; }
inline GsuBytes Alt3(uint8_t opcode) { return {0x3F, opcode}; }
inline GsuBytes To(int reg) { return {static_cast<uint8_t>(0x10 | reg)}; }
inline GsuBytes From(int reg) { return {static_cast<uint8_t>(0xB0 | reg)}; }
inline GsuBytes With(int reg) { return {static_cast<uint8_t>(0x20 | reg)}; }
inline const GsuBytes STOP = {0x00, 0x01}; // STOP and the NOP programs put after it

inline GsuBytes Join(std::initializer_list<GsuBytes> parts)
{
    GsuBytes bytes;
    for (const GsuBytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// SCMR's colour-mode values and the height bits for each screen height (128 lines is neither bit).
constexpr uint8_t MODE_2BPP = 0, MODE_4BPP = 1, MODE_4BPP_TOO = 2, MODE_8BPP = 3;
constexpr uint8_t HEIGHT_160 = SCMR_HEIGHT_LOW, HEIGHT_192 = SCMR_HEIGHT_HIGH;
constexpr uint8_t HEIGHT_256 = SCMR_HEIGHT_LOW | SCMR_HEIGHT_HIGH;

class GsuFixture : public ::testing::Test {
  protected:
    static constexpr uint8_t BOTH_BUSES = SCMR_RAM_ACCESS | SCMR_ROM_ACCESS;

    void SetUp() override
    {
        StartCoreForTest();
        EmuSettings.SuperFx = 1;
        EmuSettings.SuperFxSpeedFix = 0;
        std::memset(MemoryMap.RomImage, 0, 0x10000);
        std::memset(MemoryMap.BatteryRam, 0, 0x20000);
        KorGsuSetRomBanks(2); // 64 KB
        KorResetSuperFX();
        std::memset(&CPU, 0, sizeof CPU);
        Write(0x303A, BOTH_BUSES);
        Write(0x3034, 0x40);
        Write(0x3036, 0x40);
    }

    void TearDown() override
    {
        EmuSettings.SuperFx = 0;
        EmuSettings.SuperFxSpeedFix = 0;
        std::memset(&CPU, 0, sizeof CPU);
    }

    // Cartridge ROM never changes, so the cache never holds stale ROM code on the console; a test
    // that rewrites the ROM at $0000-$01FF (cached from CBR = 0) empties the cache too.
    static void Load(const GsuBytes& program, uint16_t at = 0)
    {
        std::memcpy(MemoryMap.RomImage + at, program.data(), program.size());
        Gsu.GsuCacheLines = 0;
    }

    static void Write(uint16_t address, uint8_t value) { KorSuperFxWriteRegister(value, address); }
    static uint8_t Read(uint16_t address) { return KorSuperFxReadRegister(address); }
    static uint8_t* Window() { return MemoryMap.RegisterShadow + 0x3000; }

    static void SetReg(int reg, uint16_t value)
    {
        Window()[2 * reg] = static_cast<uint8_t>(value);
        Window()[2 * reg + 1] = static_cast<uint8_t>(value >> 8);
    }
    static uint16_t Reg(int reg)
    {
        return static_cast<uint16_t>(Window()[2 * reg] | Window()[2 * reg + 1] << 8);
    }
    static uint16_t Sfr() { return static_cast<uint16_t>(Window()[0x30] | Window()[0x31] << 8); }

    // The CPU's start: R15 written low byte, then high byte.
    static void Start(uint16_t pc = 0)
    {
        Write(0x301E, static_cast<uint8_t>(pc));
        Write(0x301F, static_cast<uint8_t>(pc >> 8));
    }

    static void Run(const GsuBytes& program)
    {
        Load(program);
        Start(0);
    }

    static uint8_t* Ram() { return MemoryMap.BatteryRam; }
};
