// Effective addresses and cycle charges of every addressing mode, with their wrap rules: direct page
// and stack wrap at 16 bits in bank 0, absolute indexing carries into the next bank, long indexing
// wraps at 24 bits, and the bytes of a [dp] pointer follow one another within bank 0.
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "tests/cpu/cpu_fixture.h"

namespace {

constexpr uint8_t MARKER = 0x5A;

struct AddressCase {
    const char* Name;
    uint16_t D, X, Y, S;
    uint8_t DB;
    std::vector<uint8_t> Code; // one load at $00:8000, 8-bit registers
    std::vector<std::pair<uint32_t, uint8_t>> Data;
    uint32_t Target;    // where the loaded byte must come from
    int Cycles;         // opcode fetch 8, operand fetches 8 per byte, +6 per internal cycle, bus 8 per byte
    bool IntoX = false; // LDX instead of LDA
};

// clang-format off
const AddressCase AddressCases[] = {
    {"dp", 0x1234, 0, 0, 0x1FF, 0, {0xA5, 0x10}, {}, 0x001244, 24},
    {"dp,X wraps within bank 0", 0xFF00, 0x10, 0, 0x1FF, 0, {0xB5, 0xFF}, {}, 0x00000F, 30},
    {"dp,Y for LDX", 0x0100, 0, 0x20, 0x1FF, 0, {0xB6, 0x10}, {}, 0x000130, 30, true},
    {"(dp)", 0, 0, 0, 0x1FF, 0x12, {0xB2, 0x20}, {{0x0020, 0x56}, {0x0021, 0x34}}, 0x123456, 40},
    {"(dp,X) pointer wraps within bank 0", 0xFFF0, 0x10, 0, 0x1FF, 0x7E, {0xA1, 0x08},
     {{0x0008, 0x00}, {0x0009, 0x40}}, 0x7E4000, 46},
    {"(dp),Y carries into the next bank", 0, 0, 0x20, 0x1FF, 0x12, {0xB1, 0x30},
     {{0x0030, 0xF0}, {0x0031, 0xFF}}, 0x130010, 40},
    {"[dp] at $FFFF takes its bank byte from $00:0001", 0xFF00, 0, 0, 0x1FF, 0, {0xA7, 0xFF},
     {{0x00FFFF, 0x34}, {0x000000, 0x12}, {0x000001, 0x7E}, {0x010001, 0x11}}, 0x7E1234, 48},
    {"[dp],Y wraps at 24 bits", 0, 0, 0x02, 0x1FF, 0, {0xB7, 0x40},
     {{0x0040, 0xFF}, {0x0041, 0xFF}, {0x0042, 0xFF}}, 0x000001, 48},
    {"sr,S", 0, 0, 0, 0x01F0, 0, {0xA3, 0x05}, {}, 0x0001F5, 30},
    {"sr,S wraps within bank 0", 0, 0, 0, 0xFFF8, 0, {0xA3, 0x10}, {}, 0x000008, 30},
    {"(sr,S),Y carries into the next bank", 0, 0, 0x04, 0x01F0, 0x20, {0xB3, 0x02},
     {{0x01F2, 0xFE}, {0x01F3, 0xFF}}, 0x210002, 52},
    {"abs", 0, 0, 0, 0x1FF, 0x7E, {0xAD, 0x34, 0x12}, {}, 0x7E1234, 32},
    {"abs,X does not wrap within the bank", 0, 0x01, 0, 0x1FF, 0x7E, {0xBD, 0xFF, 0xFF}, {}, 0x7F0000, 32},
    {"abs,Y", 0, 0, 0x80, 0x1FF, 0x7E, {0xB9, 0x00, 0x20}, {}, 0x7E2080, 32},
    {"long", 0, 0, 0, 0x1FF, 0, {0xAF, 0x56, 0x34, 0x12}, {}, 0x123456, 40},
    {"long,X wraps at 24 bits", 0, 0x02, 0, 0x1FF, 0, {0xBF, 0xFF, 0xFF, 0xFF}, {}, 0x000001, 40},
};
// clang-format on

class AddressingTest : public CpuTest, public ::testing::WithParamInterface<AddressCase> {};
using OperandTest = CpuTest;

TEST_P(AddressingTest, LoadsFromTheEffectiveAddress)
{
    const AddressCase& c = GetParam();
    for (size_t i = 0; i < c.Code.size(); i++)
        Memory[CODE + i] = c.Code[i];
    for (const auto& [address, byte] : c.Data)
        Memory[address] = byte;
    Memory[c.Target] = MARKER;
    StartNative8();
    CpuRegs.D = c.D;
    CpuRegs.X = c.X;
    CpuRegs.Y = c.Y;
    CpuRegs.S = c.S;
    CpuRegs.DB = c.DB;
    CpuDispatch.BankDB = c.DB << 16;

    EXPECT_EQ(Step(), c.Cycles);
    EXPECT_EQ(c.IntoX ? CpuRegs.X : CpuRegs.A & 0xFF, MARKER);
    EXPECT_EQ(Pc(), CODE + c.Code.size());
}

INSTANTIATE_TEST_SUITE_P(Modes, AddressingTest, ::testing::ValuesIn(AddressCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.Name; *p; p++)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST_F(OperandTest, StoresUseTheSameAddressesAndWriteBothBytesWhenWide)
{
    // STA $FF,X with D = $FF00, X = $10 writes $00:000F; 16-bit STZ abs clears two bytes.
    Poke(CODE, {0x95, 0xFF, 0x9C, 0x00, 0x30});
    Poke(0x7E3000, {0xAA, 0xBB, 0xCC});
    StartNative16();
    CpuRegs.D = 0xFF00;
    CpuRegs.X = 0x10;
    CpuRegs.A = 0x1234;
    CpuRegs.DB = 0x7E;
    CpuDispatch.BankDB = 0x7E0000;
    EXPECT_EQ(Step(), 8 + 8 + 6 + 16);
    EXPECT_EQ(PeekWord(0x00000F), 0x1234);
    EXPECT_EQ(Step(), 8 + 16 + 16);
    EXPECT_EQ(PeekWord(0x7E3000), 0);
    EXPECT_EQ(Memory[0x7E3002], 0xCC);
}

// A 16-bit operand at $xx:FFFF: data addressed with 24 bits continues in the next bank, the direct
// page and the stack at $00:0000, and a JMP (abs,X) pointer at the start of the program bank.
TEST_F(OperandTest, WordsAtTheEndOfABankContinueByAddressingMode)
{
    struct Case {
        const char* Name;
        std::vector<uint8_t> Code;
        uint16_t D;
        uint32_t Low, High; // where the two bytes come from
    } const cases[] = {
        {"LDA abs", {0xAD, 0xFF, 0xFF}, 0, 0x7EFFFF, 0x7F0000},
        {"LDA dp", {0xA5, 0xFF}, 0xFF00, 0x00FFFF, 0x000000},
        {"LDA sr,S", {0xA3, 0x0F}, 0, 0x00FFFF, 0x000000},
        {"LDA long", {0xAF, 0xFF, 0xFF, 0x12}, 0, 0x12FFFF, 0x130000},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.Code.size(); i++)
            Memory[CODE + i] = c.Code[i];
        Memory[c.Low] = 0x34;
        Memory[c.High] = 0x12;
        StartNative16();
        CpuRegs.D = c.D;
        CpuRegs.S = 0xFFF0;
        CpuRegs.DB = 0x7E;
        CpuDispatch.BankDB = 0x7E0000;
        Step();
        EXPECT_EQ(CpuRegs.A, 0x1234) << c.Name;
        Memory[c.Low] = Memory[c.High] = 0;
    }

    // JMP ($FFFE,X) with X = 1 in bank $12: the pointer at $12:FFFF continues at $12:0000.
    Poke(0x128000, {0x7C, 0xFE, 0xFF});
    Poke(0x12FFFF, {0x00});
    Poke(0x120000, {0x90});
    Poke(0x130000, {0x55});
    StartNative16(0x128000);
    CpuRegs.X = 1;
    Step();
    EXPECT_EQ(Pc(), 0x129000u);
}

TEST_F(OperandTest, ImmediateOperandsFollowTheirRegisterWidth)
{
    // LDA #, LDX # with 8-bit and 16-bit registers: 16-bit operands cost a second fetch.
    Poke(CODE, {0xA9, 0x34, 0xA2, 0x56});
    StartNative8();
    EXPECT_EQ(Step(), 16);
    EXPECT_EQ(Step(), 16);
    EXPECT_EQ(CpuRegs.A & 0xFF, 0x34);
    EXPECT_EQ(CpuRegs.X, 0x56);

    Poke(CODE, {0xA9, 0x34, 0x12, 0xA2, 0x78, 0x56});
    StartNative16();
    EXPECT_EQ(Step(), 24);
    EXPECT_EQ(Step(), 24);
    EXPECT_EQ(CpuRegs.A, 0x1234);
    EXPECT_EQ(CpuRegs.X, 0x5678);
}

TEST_F(OperandTest, AdcAndSbcImmediatePayTheBusCostOfTheirBlock)
{
    // The fetch cost stays what it was when PC was set; the operand read is charged by the block.
    Poke(CODE, {0x69, 0x01, 0xE9, 0x01, 0xA9, 0x01});
    StartNative8();
    MemoryMap.AccessCost[BlockOf(CODE)] = 6;
    EXPECT_EQ(Step(), 8 + 6);
    EXPECT_EQ(Step(), 8 + 6);
    EXPECT_EQ(Step(), 8 + 8);
}

} // namespace
