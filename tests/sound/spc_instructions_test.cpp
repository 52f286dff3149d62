// SPC700 instruction results worked out by hand from the chip's documented behaviour (half carry,
// decimal adjust, the divider, the flags of MUL, TSET1 and TCLR1, pointer and stack wraps), plus
// the flag packing they rely on.
#include "tests/sound/spc_fixture.h"

namespace {

using SpcInstructions = SpcFixture;

struct RegisterCase {
    const char* What;
    std::vector<uint8_t> Program; // at $0200, one instruction
    uint8_t A, X, Y, Psw;
    std::vector<std::pair<uint16_t, uint8_t>> Ram; // set before
    uint8_t WantA, WantY, WantPsw;
    std::vector<std::pair<uint16_t, uint8_t>> WantRam;
};

TEST_F(SpcInstructions, ResultsAndFlags)
{
    // clang-format off
    const RegisterCase cases[] = {
        // $1234 / 0: 255 - $12 and $34 (the divider's folded result), V and H set.
        {"DIV by zero", {0x9E}, 0x34, 0x00, 0x12, 0x00, {}, 0xED, 0x34, 0xC8, {}},
        {"DIV quotient above 255 keeps its low byte and sets V", {0x9E}, 0x34, 0x10, 0x12, 0x40, {}, 0x23, 0x04,
         0x48, {}},
        {"DAA corrects by carry and H", {0xDF}, 0x9A, 0, 0, 0x09, {}, 0x00, 0, 0x0B, {}},
        {"DAS corrects by borrow and missing H", {0xBE}, 0xA5, 0, 0, 0x00, {}, 0x3F, 0, 0x00, {}},
        {"MUL takes N and Z from Y", {0xCF}, 0x10, 0, 0x01, 0x02, {}, 0x10, 0x00, 0x02, {}},
        {"ADC sets H from bit 3", {0x88, 0x0F}, 0x01, 0, 0, 0x00, {}, 0x10, 0, 0x08, {}},
        {"SBC sets carry for no borrow", {0xA8, 0x01}, 0x80, 0, 0, 0x01, {}, 0x7F, 0, 0x41, {}},
        {"CLRV clears V and H", {0xE0}, 0, 0, 0, 0x48 | 0x01, {}, 0, 0, 0x01, {}},
        {"SUBW sets H when bit 11 does not borrow", {0x9A, 0x10}, 0x80, 0, 0x00, 0x00,
         {{0x10, 0x01}, {0x11, 0x00}}, 0x7F, 0x00, 0x09, {}},
        {"SUBW clears H on a borrow out of bit 11", {0x9A, 0x10}, 0x00, 0, 0x10, 0x08,
         {{0x10, 0x01}, {0x11, 0x00}}, 0xFF, 0x0F, 0x01, {}},
        {"ADDW sets H from bit 11", {0x7A, 0x10}, 0xFF, 0, 0x0F, 0x00, {{0x10, 0x01}, {0x11, 0x00}}, 0x00, 0x10,
         0x08, {}},
        {"TSET1 flags from A - byte", {0x0E, 0x00, 0x03}, 0xF0, 0, 0, 0x00, {{0x0300, 0x0F}}, 0xF0, 0, 0x80,
         {{0x0300, 0xFF}}},
        {"TCLR1 flags from A - byte", {0x4E, 0x00, 0x03}, 0x81, 0, 0, 0x00, {{0x0300, 0x81}}, 0x81, 0, 0x02,
         {{0x0300, 0x00}}},
        {"CMP leaves V alone", {0x68, 0x01}, 0x00, 0, 0, 0x40, {}, 0x00, 0, 0xC0, {}},
        {"INCW sets N from bit 15", {0x3A, 0x10}, 0, 0, 0, 0x00, {{0x10, 0xFF}, {0x11, 0x7F}}, 0, 0, 0x80,
         {{0x10, 0x00}, {0x11, 0x80}}},
        {"[dp]+Y at dp $FF wraps within the page", {0xF7, 0xFF}, 0, 0, 0x01, 0x00,
         {{0xFF, 0x00}, {0x100, 0x05}, {0x00, 0x09}, {0x0501, 0x11}, {0x0901, 0x77}}, 0x77, 0x01, 0x00, {}},
        {"MOV1 and bit addressing", {0xAA, 0x23, 0xE1}, 0, 0, 0, 0x00, {{0x0123, 0x80}}, 0, 0, 0x01, {}},
        {"NOT1 toggles one bit", {0xEA, 0x23, 0x41}, 0, 0, 0, 0x00, {{0x0123, 0x0F}}, 0, 0, 0x00,
         {{0x0123, 0x0B}}},
    };
    // clang-format on
    for (const RegisterCase& c : cases) {
        SpcRegisters.RegA = c.A;
        SpcRegisters.RegX = c.X;
        SpcRegisters.RegY = c.Y;
        KorSpcUnpackPsw(c.Psw);
        for (const auto& [at, value] : c.Ram)
            SpcRam[at] = value;
        for (size_t i = 0; i < c.Program.size(); i++)
            SpcRam[0x0200 + i] = c.Program[i];
        SpcCore.PcPtr = SpcRam + 0x0200;
        KorSpcStep();
        EXPECT_EQ(SpcRegisters.RegA, c.WantA) << c.What;
        EXPECT_EQ(SpcRegisters.RegY, c.WantY) << c.What;
        EXPECT_EQ(KorSpcPackPsw(), c.WantPsw) << c.What;
        EXPECT_EQ(Pc(), 0x0200u + c.Program.size()) << c.What;
        for (const auto& [at, value] : c.WantRam)
            EXPECT_EQ(SpcRam[at], value) << c.What << " at " << at;
    }
}

TEST_F(SpcInstructions, StatusWordPacking)
{
    struct Case {
        uint8_t Popped, Packed;
        bool PageOne;
    };
    const Case cases[] = {
        {0x82, 0x82, false}, // N and Z together
        {0x02, 0x02, false}, {0xFF, 0xFF, true}, {0x20, 0x20, true}, {0x41, 0x41, false},
    };
    for (const Case& c : cases) {
        SpcRegisters.RegSp = 0xEF;
        SpcRam[0x1F0] = c.Popped;
        LoadProgram(0x0200, {0x8E}); // POP PSW
        Step(1);
        EXPECT_EQ(KorSpcPackPsw(), c.Packed) << int(c.Popped);
        EXPECT_EQ(SpcCore.PageBase, SpcRam + (c.PageOne ? 0x100 : 0)) << int(c.Popped);
    }
}

TEST_F(SpcInstructions, MovXIncrementWrapsWithinThePage)
{
    KorSpcUnpackPsw(0x20); // page 1, so $FF is RAM
    SpcRegisters.RegX = 0xFF;
    SpcRegisters.RegA = 0x5A;
    LoadProgram(0x0200, {0xAF, 0xBF}); // MOV (X)+,A ; MOV A,(X)+
    SpcRam[0x100] = 0x66;
    Step(1);
    EXPECT_EQ(SpcRam[0x1FF], 0x5A);
    EXPECT_EQ(SpcRegisters.RegX, 0x00);
    Step(1);
    EXPECT_EQ(SpcRegisters.RegA, 0x66);
    EXPECT_EQ(SpcRegisters.RegX, 0x01);
}

TEST_F(SpcInstructions, CallsAndReturns)
{
    KorSpcWrite(0xFFE0, 0x00); // not a vector
    KorSpcWrite(0xFFE1, 0x06);
    KorSpcWrite(0xFFDE, 0x00); // BRK and TCALL 0 vector $0700
    KorSpcWrite(0xFFDF, 0x07);
    // $0200: CALL $0300 ; $0300: PCALL $10 ; $FF10: BRK ; $0700: RETI ; then RET, RET
    Poke(0x0200, {0x3F, 0x00, 0x03});
    Poke(0x0300, {0x4F, 0x10});
    Poke(0xFF10, {0x0F});
    Poke(0x0700, {0x7F});
    Poke(0xFF11, {0x6F});
    Poke(0x0302, {0x6F});
    SpcCore.PcPtr = SpcRam + 0x0200;
    SpcRegisters.RegSp = 0xFF;
    KorSpcUnpackPsw(0x04 | 0x80); // I and N set

    Step(3); // CALL, PCALL, BRK
    EXPECT_EQ(Pc(), 0x0700u) << "BRK takes its vector from $FFDE";
    EXPECT_EQ(SpcRegisters.RegSp, 0xF8);
    EXPECT_EQ(SpcRam[0x1F9], 0x84) << "BRK pushes the packed status";
    EXPECT_EQ(SpcRegisters.RegPsw & 0x14, 0x10) << "BRK sets B and clears I";
    Step(1); // RETI
    EXPECT_EQ(Pc(), 0xFF11u);
    EXPECT_EQ(KorSpcPackPsw(), 0x84);
    Step(1); // RET
    EXPECT_EQ(Pc(), 0x0302u);
    Step(1); // RET
    EXPECT_EQ(Pc(), 0x0203u);
    EXPECT_EQ(SpcRegisters.RegSp, 0xFF);

    LoadProgram(0x0200, {0x01}); // TCALL 0
    Step(1);
    EXPECT_EQ(Pc(), 0x0700u);
    EXPECT_EQ(SpcRegisters.RegSp, 0xFD);
}

TEST_F(SpcInstructions, WordPushAtStackBottomWrapsWithinPage1)
{
    SpcRegisters.RegSp = 0x00;
    SpcRam[0xFF] = 0;
    LoadProgram(0x1234, {0x3F, 0x00, 0x03}); // CALL $0300
    Step(1);
    EXPECT_EQ(SpcRam[0x100], 0x12);
    EXPECT_EQ(SpcRam[0x1FF], 0x37);
    EXPECT_EQ(SpcRam[0x0FF], 0x00);
    EXPECT_EQ(SpcRegisters.RegSp, 0xFE);
}

// Every opcode runs from a plain state and charges at least the two cycles of the shortest SPC700
// instruction (opcode fetch and one more); the exact counts are checked against the outside
// vectors' cycle lists (tests/conformance/spc700_vectors.cpp).
TEST_F(SpcInstructions, EveryOpcodeRunsAndChargesAtLeastTwoCycles)
{
    for (int opcode = 0; opcode < 256; opcode++) {
        KorSpcUnpackPsw(0x00);
        SpcRegisters.RegSp = 0xEF;
        Poke(0x0200, {uint8_t(opcode), 0x00, 0x00});
        SpcCore.PcPtr = SpcRam + 0x0200;
        APU.ApuClock = 0;
        KorSpcStep();
        EXPECT_GE(APU.ApuClock, 2 * 21) << "opcode " << opcode;
    }
}

} // namespace
