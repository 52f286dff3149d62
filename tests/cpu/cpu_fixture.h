// A 65c816 on the flat 16 MB test memory, reset as the machine resets it: small programs are poked
// into memory and run an instruction (or a main-loop pass) at a time.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/cpu/cpu.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "tests/support/flat_memory.h"
#include "tests/support/test_support.h"

class CpuTest : public ::testing::Test {
  protected:
    static constexpr uint32_t CODE = 0x008000;

    void SetUp() override
    {
        StartCoreForTest();
        Memory = UseFlatMemory();
        Poke(0x00FFFC, {0x00, 0x80}); // reset vector: $8000
        KorReset();
        EmuSettings.IdleLoopSkip = 0;
    }

    void Poke(uint32_t address, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t byte : bytes)
            Memory[address++ & 0xFFFFFF] = byte;
    }
    void PokeWord(uint32_t address, uint16_t value) { Poke(address, {uint8_t(value), uint8_t(value >> 8)}); }
    uint16_t PeekWord(uint32_t address) const
    {
        return uint16_t(Memory[address] | (Memory[address + 1] << 8));
    }

    // Puts the CPU at `address` with status `p` (bit 8 = E) and no pending work.
    void StartAt(uint32_t address, uint16_t p)
    {
        CpuRegs.PB = address >> 16;
        CpuRegs.PC = address & 0xFFFF;
        CpuRegs.P = p;
        CPU.PendingFlags = 0;
        CPU.CycleCount = 0;
        CPU.NextEventCycle = 0x7FFFFFFF;
        KorRebuildCpuDispatch();
    }
    // Native mode with 8-bit A and index registers, or 16-bit ones.
    void StartNative8(uint32_t address = CODE) { StartAt(address, STATUS_MEMORY8 | STATUS_INDEX8); }
    void StartNative16(uint32_t address = CODE) { StartAt(address, 0); }
    void StartEmulation(uint32_t address = CODE) { StartAt(address, STATUS_EMULATION | 0x34); }

    // Runs one instruction; returns the master cycles it took.
    int Step()
    {
        const int before = CPU.CycleCount;
        KorCpuStep(CpuRegs, CpuDispatch, CPU);
        return CPU.CycleCount - before;
    }
    uint32_t Pc() const { return CpuDispatch.BankPB | KorPcOffset(CPU); }
    uint8_t PackedP()
    {
        KorPackStatus(CpuRegs, CpuDispatch);
        return uint8_t(CpuRegs.P);
    }
    bool Flag(uint16_t bit) { return PackedP() & bit; }

    uint8_t* Memory = nullptr;
};
