// The outside exhaustive 8-bit ADC/SBC tables (testdata/adc-sbc), dumped from the chip: for every
// accumulator and operand, ADC with carry clear and SBC with carry set, binary and decimal, the
// result A and the flags N, V, Z and C. Every case must match, decimal mode with digits above 9
// included.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "core/cpu/cpu.h"
#include "core/settings.h"
#include "tests/support/flat_memory.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint8_t FLAG_MASK = STATUS_NEGATIVE | STATUS_OVERFLOW | STATUS_ZERO | STATUS_CARRY;
constexpr uint32_t CODE_ADDRESS = 0x008000;

struct Table {
    const char* Folder;
    const char* FileStem; // e.g. "adc_%s-clc-cld"
    uint8_t Opcode;       // ADC # or SBC #
    bool CarryIn;
    bool Decimal;
};

const Table Tables[] = {
    {"adc_clc_cld", "adc_%s-clc-cld", 0x69, false, false},
    {"adc_clc_sed", "adc_%s-clc-sed", 0x69, false, true},
    {"sbc_sec_cld", "sbc_%s-sec-cld", 0xE9, true, false},
    {"sbc_sec_sed", "sbc_%s-sec-sed", 0xE9, true, true},
};

// The 65,536 bytes of one table, indexed by operand * 256 + A.
std::vector<uint8_t> ReadTable(const Table& t, char kind)
{
    std::vector<uint8_t> all;
    for (const char* half : {"0000-7fff", "8000-ffff"}) {
        char stem[64];
        std::snprintf(stem, sizeof stem, t.FileStem, half);
        const std::vector<uint8_t> part =
            ReadWholeFile(TestDataDir() + "/adc-sbc/" + t.Folder + "/" + stem + "-" + kind + ".ufo");
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Runs ADC/SBC #operand in native mode with an 8-bit accumulator; returns A and the packed P.
std::pair<uint8_t, uint8_t> RunImmediate(uint8_t* memory, const Table& t, uint8_t a, uint8_t operand)
{
    memory[CODE_ADDRESS] = t.Opcode;
    memory[CODE_ADDRESS + 1] = operand;
    std::memset(&CPU, 0, sizeof CPU);
    CPU.NextEventCycle = 0x7FFFFFFF;
    CpuRegs = {};
    CpuRegs.PC = CODE_ADDRESS & 0xFFFF;
    CpuRegs.S = 0x1FF;
    CpuRegs.A = a;
    CpuRegs.P = static_cast<uint16_t>(STATUS_MEMORY8 | STATUS_INDEX8 | (t.CarryIn ? STATUS_CARRY : 0) |
                                      (t.Decimal ? STATUS_DECIMAL : 0));
    KorRebuildCpuDispatch();
    KorCpuStep(CpuRegs, CpuDispatch, CPU);
    KorPackStatus(CpuRegs, CpuDispatch);
    return {static_cast<uint8_t>(CpuRegs.A), static_cast<uint8_t>(CpuRegs.P)};
}

} // namespace

TEST(AdcSbcTables, EveryCaseMatchesTheChip)
{
    REQUIRE_TESTDATA();
    StartCoreForTest();
    uint8_t* memory = UseFlatMemory();
    for (const Table& t : Tables) {
        const std::vector<uint8_t> results = ReadTable(t, 'a');
        const std::vector<uint8_t> flags = ReadTable(t, 'p');
        ASSERT_EQ(results.size(), 65536u) << t.Folder;
        ASSERT_EQ(flags.size(), 65536u) << t.Folder;
        size_t passed = 0, failed = 0;
        for (uint32_t operand = 0; operand < 256; operand++) {
            for (uint32_t a = 0; a < 256; a++) {
                const size_t index = operand * 256 + a;
                const auto [gotA, gotP] =
                    RunImmediate(memory, t, static_cast<uint8_t>(a), static_cast<uint8_t>(operand));
                const uint8_t wantA = results[index];
                const uint8_t wantFlags = flags[index] & FLAG_MASK;
                const uint8_t gotFlags = gotP & FLAG_MASK;
                if (gotA == wantA && gotFlags == wantFlags) {
                    passed++;
                } else if (++failed <= 10) {
                    ADD_FAILURE() << t.Folder << ": A=$" << std::hex << a << " operand=$" << operand
                                  << " gave A=$" << int(gotA) << " flags=$" << int(gotFlags)
                                  << ", the chip A=$" << int(wantA) << " flags=$" << int(wantFlags);
                }
            }
        }
        std::cout << t.Folder << ": " << passed << " of 65536 match\n";
        EXPECT_EQ(failed, 0u) << t.Folder;
    }
}
