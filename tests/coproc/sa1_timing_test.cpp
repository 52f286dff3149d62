// The SA-1's clock, one instruction at a time with the main CPU off the cartridge: one clock for
// each I-RAM, ROM and internal cycle, two for each BW-RAM byte (its 8-bit bus), and one more after
// a taken branch or a jump. Expected clocks are the 65c816's cycles of each instruction, worked out
// by hand with those costs (8-bit A, emulation mode, as after the SA-1's reset).
#include "core/cpu/operands.h"
#include "tests/coproc/sa1_fixture.h"

namespace {

struct ClockCase {
    const char* Name;
    uint16_t CodeAddress; // where the SA-1 runs it: I-RAM $3xxx or the BW-RAM window $6xxx
    std::vector<uint8_t> Code;
    int Clocks;
};

TEST_F(Sa1Test, InstructionsTakeTheirBusesClocks)
{
    const ClockCase cases[] = {
        // opcode + internal
        {"NOP in I-RAM", 0x3200, {0xEA}, 2},
        // opcode + 2 operand bytes (I-RAM) + ROM byte
        {"LDA abs reading ROM", 0x3200, {0xAD, 0x00, 0x80}, 4},
        // opcode + 2 operand bytes (I-RAM) + BW-RAM byte (2)
        {"LDA abs reading the BW-RAM window", 0x3200, {0xAD, 0x00, 0x60}, 5},
        // opcode + 3 operand bytes + BW-RAM byte (2)
        {"LDA long reading bank $40", 0x3200, {0xAF, 0x10, 0x00, 0x40}, 6},
        // opcode + 2 operand bytes + I-RAM byte written
        {"STA abs to I-RAM", 0x3200, {0x8D, 0x00, 0x31}, 4},
        // opcode + operand + internal (taken) + the SA-1's jump
        {"BRA", 0x3200, {0x80, 0x00}, 4},
        // opcode + 2 operand bytes + the SA-1's jump
        {"JMP abs", 0x3200, {0x4C, 0x00, 0x33}, 4},
        // opcode (2) + internal: running from BW-RAM
        {"NOP in BW-RAM", 0x6200, {0xEA}, 3},
        // opcode (2) + 2 operand bytes (2 each) + I-RAM byte
        {"LDA abs in BW-RAM reading I-RAM", 0x6200, {0xAD, 0x00, 0x31}, 7},
    };
    for (const ClockCase& c : cases) {
        uint8_t* code = c.CodeAddress < 0x6000 ? IRam() + (c.CodeAddress - 0x3000)
                                               : MemoryMap.BatteryRam + (c.CodeAddress - 0x6000);
        std::memcpy(code, c.Code.data(), c.Code.size());
        Write(0x2203, c.CodeAddress & 0xFF);
        Write(0x2204, c.CodeAddress >> 8);
        Write(0x2200, 0x20);
        Write(0x2200, 0x00); // reset: the SA-1 starts at the code
        const int32_t before = SA1.Cpu.CycleCount;
        KorSA1RunInstruction();
        EXPECT_EQ(SA1.Cpu.CycleCount - before, c.Clocks * cpu65816::INTERNAL_CYCLES) << c.Name;
    }
}

} // namespace
