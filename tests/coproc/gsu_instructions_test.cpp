// GSU instructions that krom's tests do not reach: the pipe (delay slots, R15 after STOP), loops,
// jumps, the ROM buffer, RAM word addressing, moves and the edge values of the arithmetic.
#include "tests/coproc/gsu_fixture.h"

namespace {

constexpr int ANY_FLAGS = -1;

struct InstructionCase {
    const char* Name;
    GsuBytes Program;
    std::vector<std::pair<int, uint16_t>> Expected; // register, value after the run
    int Flags;                                      // SFR Z, CY, S, OV after the run, or ANY_FLAGS
};

class GsuInstructions : public GsuFixture, public ::testing::WithParamInterface<InstructionCase> {};

TEST_P(GsuInstructions, LeavesRegistersAndFlags)
{
    const InstructionCase& c = GetParam();
    Run(c.Program);
    EXPECT_FALSE(Sfr() & SFR_GO) << c.Name << " did not stop";
    for (const auto& [reg, value] : c.Expected)
        EXPECT_EQ(Reg(reg), value) << c.Name << ": R" << reg;
    if (c.Flags != ANY_FLAGS) {
        EXPECT_EQ(Sfr() & (SFR_ZERO | SFR_CARRY | SFR_SIGN | SFR_OVERFLOW), c.Flags) << c.Name;
    }
}

const InstructionCase InstructionCases[] = {
    {"IBT sign-extends", Join({Ibt(3, 0xFF), STOP}), {{3, 0xFFFF}}, ANY_FLAGS},
    {"IWT loads a word", Join({Iwt(3, 0x1234), STOP}), {{3, 0x1234}}, ANY_FLAGS},
    // R15 reads one past the executing instruction; STOP leaves it past STOP's own next byte.
    {"R15 after STOP", Join({Op(0x01), Op(0x01), STOP}), {{15, 4}}, ANY_FLAGS},
    // BRA +2 at 0: the byte after the offset (INC R1) runs, INC R2 is skipped, INC R3 is the target.
    {"taken branch runs its delay slot",
     Join({{0x05, 0x02}, Op(0xD1), Op(0xD2), Op(0xD3), STOP}),
     {{1, 1}, {2, 0}, {3, 1}},
     ANY_FLAGS},
    {"branch not taken",
     Join({Op(0x60), {0x08, 0x02}, Op(0xD1), Op(0xD2), STOP}),
     {{1, 1}, {2, 1}},
     ANY_FLAGS},
    {"backward branch",
     Join({Ibt(1, 3), Op(0xE1), {0x08, 0xFD}, Op(0xD2), STOP}),
     {{1, 0}, {2, 3}},
     ANY_FLAGS},
    // LOOP at 6 jumps to R13 = 5 while R12 stays non-zero; INC R2 after it runs every time.
    {"LOOP three times",
     Join({Ibt(12, 3), Iwt(13, 5), Op(0xD1), Op(0x3C), Op(0xD2), STOP}),
     {{1, 3}, {2, 3}, {12, 0}},
     ANY_FLAGS},
    {"LOOP with R12 = 1 falls through",
     Join({Ibt(12, 1), Iwt(13, 5), Op(0xD1), Op(0x3C), Op(0x01), STOP}),
     {{1, 1}, {12, 0}},
     SFR_ZERO},
    // LINK #4 at 0 returns to 5; IWT R15 jumps to 8 after its delay slot (INC R1 at 4).
    {"LINK, IWT R15 and JMP R11",
     Join({Op(0x94), Iwt(15, 8), Op(0xD1), Op(0xD2), STOP, Op(0xD3), Op(0x9B), Op(0x01)}),
     {{1, 1}, {2, 1}, {3, 1}, {11, 5}, {15, 8}},
     ANY_FLAGS},
    // ADD #0 into R15 at 5 jumps to the STOP at 8 after its delay slot (INC R1).
    {"TO R15 jumps after the delay slot",
     Join({Iwt(0, 8), To(15), Alt2(0x50), Op(0xD1), Op(0xD2), STOP}),
     {{1, 1}, {2, 0}},
     ANY_FLAGS},
    {"DIV2 of $FFFF", Join({Iwt(0, 0xFFFF), Alt1(0x96), STOP}), {{0, 0x0000}}, SFR_ZERO | SFR_CARRY},
    {"ASR of $FFFF", Join({Iwt(0, 0xFFFF), Op(0x96), STOP}), {{0, 0xFFFF}}, SFR_SIGN | SFR_CARRY},
    {"MERGE", Join({Iwt(7, 0xF000), Iwt(8, 0x0F00), Op(0x70), STOP}), {{0, 0xF00F}}, ANY_FLAGS},
    {"MERGE flags from the high nibbles",
     Join({Iwt(7, 0x0000), Iwt(8, 0x0000), Op(0x70), STOP}),
     {{0, 0}},
     0},
    {"MULT is signed", Join({Iwt(0, 0x00FF), Iwt(1, 0x0002), Op(0x81), STOP}), {{0, 0xFFFE}}, SFR_SIGN},
    {"UMULT is unsigned", Join({Iwt(0, 0x00FF), Iwt(1, 0x0002), Alt1(0x81), STOP}), {{0, 0x01FE}}, 0},
    {"FMULT keeps the high word", Join({Iwt(0, 0x4000), Iwt(6, 0x4000), Op(0x9F), STOP}), {{0, 0x1000}}, 0},
    {"LMULT puts the low word in R4",
     Join({Iwt(0, 0xFFFF), Iwt(6, 0x8000), Alt3(0x9F), STOP}),
     {{0, 0x0000}, {4, 0x8000}},
     SFR_ZERO | SFR_CARRY},
    {"ADC adds the carry", Join({Iwt(0, 0xFFFF), Iwt(1, 1), Op(0x51), Alt1(0x51), STOP}), {{0, 2}}, 0},
    {"SBC subtracts the borrow", Join({Op(0x60), Iwt(1, 1), Alt1(0x61), STOP}), {{0, 0xFFFF}}, SFR_SIGN},
    {"CMP stores nothing", Join({Iwt(0, 5), Iwt(1, 5), Alt3(0x61), STOP}), {{0, 5}}, SFR_ZERO | SFR_CARRY},
    {"MOVE with WITH and TO", Join({Iwt(1, 0x8765), With(1), To(2), STOP}), {{1, 0x8765}, {2, 0x8765}}, 0},
    {"MOVES sets OV from bit 7", Join({Iwt(4, 0x0080), With(3), From(4), STOP}), {{3, 0x0080}}, SFR_OVERFLOW},
    {"FROM and TO choose source and destination",
     Join({Iwt(5, 0x1000), Iwt(6, 0x0234), From(5), To(7), Op(0x56), STOP}),
     {{0, 0}, {7, 0x1234}},
     0},
    {"INC wraps to zero", Join({Iwt(9, 0xFFFF), Op(0xD9), STOP}), {{9, 0}}, SFR_ZERO},
    {"HIB takes S and Z from the high byte", Join({Iwt(0, 0x80FF), Op(0xC0), STOP}), {{0, 0x0080}}, SFR_SIGN},
    {"LOB takes S from bit 7", Join({Iwt(0, 0x0180), Op(0x9E), STOP}), {{0, 0x0080}}, SFR_SIGN},
    {"SEX", Join({Iwt(0, 0x1280), Op(0x95), STOP}), {{0, 0xFF80}}, SFR_SIGN},
    {"SWAP", Join({Iwt(0, 0x1280), Op(0x4D), STOP}), {{0, 0x8012}}, SFR_SIGN},
    // ADC (ALT1) adds the carry SUB R0 left: 0 + 3 + 1, with the prefix before or after TO.
    {"ALT1 and TO in either order",
     Join({Iwt(2, 3), Op(0x60), Op(0x3D), To(3), Op(0x52), Op(0x60), To(4), Op(0x3D), Op(0x52), STOP}),
     {{3, 4}, {4, 4}},
     ANY_FLAGS},
};

INSTANTIATE_TEST_SUITE_P(Table, GsuInstructions, ::testing::ValuesIn(InstructionCases));

// ---- ROM buffer and RAM ----

class GsuMemory : public GsuFixture {};

TEST_F(GsuMemory, RomBufferFollowsR14AndRomb)
{
    MemoryMap.RomImage[0x0100] = 0x9C;
    MemoryMap.RomImage[0x0101] = 0x35;
    Run(Join({Iwt(14, 0x0100), Op(0xEF), To(1), Alt3(0xEF), Op(0xDE), To(2), Alt1(0xEF), To(3), Alt2(0xEF),
              STOP}));
    EXPECT_EQ(Reg(0), 0x009C);       // GETB
    EXPECT_EQ(Reg(1), 0xFF9C);       // GETBS
    EXPECT_EQ(Reg(2), 0x359C);       // GETBH after INC R14 refetched the buffer
    EXPECT_EQ(Reg(3), 0x0035);       // GETBL keeps the source's high byte (R0 = 0)
    EXPECT_EQ(Window()[0x36], 0x40); // ROMBR unchanged
}

TEST_F(GsuMemory, RomBanksMapTheCartridge)
{
    // Bank $00 is the LoROM-shaped copy at 2 MB, $40 the linear image.
    MemoryMap.RomImage[0x200000 + 0x8005] = 0x11;
    MemoryMap.RomImage[0x0105] = 0x22;
    Run(Join({Iwt(0, 0x0000), Alt3(0xDF), Iwt(14, 0x8005), Op(0xEF), To(1), Op(0xEF), STOP}));
    EXPECT_EQ(Reg(0), 0x0011);
    EXPECT_EQ(Reg(1), 0x0011);
    EXPECT_EQ(Window()[0x36], 0x00);
    Run(Join({Iwt(0, 0x0040), Alt3(0xDF), Iwt(14, 0x0105), Op(0xEF), STOP}));
    EXPECT_EQ(Reg(0), 0x0022);
}

TEST_F(GsuMemory, WordAccessesTakeTheHighByteAtAddressXorOne)
{
    // STW to an odd address: low byte at $1001, high byte at $1000.
    Run(Join({Iwt(0, 0xBEEF), Iwt(1, 0x1001), Op(0x31), Iwt(2, 0x2000), Op(0x32), Alt1(0x33), STOP}));
    EXPECT_EQ(Ram()[0x1001], 0xEF);
    EXPECT_EQ(Ram()[0x1000], 0xBE);
    EXPECT_EQ(Ram()[0x2000], 0xEF);
    EXPECT_EQ(Ram()[0x2001], 0xBE);
    EXPECT_EQ(Ram()[0x0000], 0xEF); // STB (R3 = 0)
    EXPECT_EQ(Ram()[0x0001], 0x00);
}

TEST_F(GsuMemory, ShortAndLongAddressesAndSbk)
{
    Ram()[0x0020] = 0x34;
    Ram()[0x0021] = 0x12;
    Ram()[0x3001] = 0x78; // LM at an odd address: the high byte comes from $3000
    Ram()[0x3000] = 0x56;
    // LMS R1,($20); LM R2,($3001); SBK stores R0 back at $3001; SMS ($40),R1; SM ($5000),R2.
    Run(Join({Alt1(0xA1),
              {0x10},
              Alt1(0xF2),
              {0x01, 0x30},
              Iwt(0, 0xA55A),
              Op(0x90),
              Alt2(0xA1),
              {0x20},
              Alt2(0xF2),
              {0x00, 0x50},
              STOP}));
    EXPECT_EQ(Reg(1), 0x1234);
    EXPECT_EQ(Reg(2), 0x5678);
    EXPECT_EQ(Ram()[0x3001], 0x5A);
    EXPECT_EQ(Ram()[0x3000], 0xA5);
    EXPECT_EQ(Ram()[0x0040], 0x34);
    EXPECT_EQ(Ram()[0x0041], 0x12);
    EXPECT_EQ(Ram()[0x5000], 0x78);
    EXPECT_EQ(Ram()[0x5001], 0x56);
}

TEST_F(GsuMemory, LoadsByteAndWord)
{
    Ram()[0x0100] = 0xCD;
    Ram()[0x0101] = 0xAB;
    Run(Join({Iwt(1, 0x0100), Op(0x41), To(2), Alt1(0x41), STOP}));
    EXPECT_EQ(Reg(0), 0xABCD);
    EXPECT_EQ(Reg(2), 0x00CD);
}

TEST_F(GsuMemory, CodeRunsFromRamBank)
{
    // PBR $70 is the cartridge RAM.
    const GsuBytes program = Join({Iwt(5, 0x4321), STOP});
    std::memcpy(Ram() + 0x0200, program.data(), program.size());
    Write(0x3034, 0x70);
    Start(0x0200);
    EXPECT_EQ(Reg(5), 0x4321);
    EXPECT_FALSE(Sfr() & SFR_GO);
}

} // namespace
