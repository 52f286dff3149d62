// The NEC uPD77C25 / uPD96050 interpreter, driven by small programs of ours put together in the
// chip's 24-bit instruction format (the encodings of the uPD77C25 chapters of fullsnes). Every
// expected value is worked out by hand from the documented instruction behaviour; the working is in
// the comments.
#include <gtest/gtest.h>

#include <vector>

#include "core/coproc/cart_chips.h"
#include "core/coproc/nec_dsp.h"

namespace {

// The chip stays installed between tests of this file only.
class NecProgramTest : public ::testing::Test {
  protected:
    void TearDown() override { KorForgetCartridgeChips(); }
};

// SRC and DST field numbers.
enum NecSrc : uint32_t {
    S_TRB = 0,
    S_A = 1,
    S_B = 2,
    S_TR = 3,
    S_DP = 4,
    S_RP = 5,
    S_RO = 6,
    S_SGN = 7,
    S_DR = 8,
    S_DRNF = 9,
    S_SR = 10,
    S_K = 13,
    S_L = 14,
    S_MEM = 15,
};
enum NecDst : uint32_t {
    D_NON = 0,
    D_A = 1,
    D_B = 2,
    D_TR = 3,
    D_DP = 4,
    D_RP = 5,
    D_DR = 6,
    D_SR = 7,
    D_K = 10,
    D_KLR = 11,
    D_KLM = 12,
    D_L = 13,
    D_TRB = 14,
    D_MEM = 15,
};
// P select.
constexpr uint32_t P_RAM = 0, P_IDB = 1, P_M = 2, P_N = 3;
// DPL adjust.
constexpr uint32_t DP_INC = 1, DP_DEC = 2, DP_CLR = 3;

struct AluFields {
    uint32_t P = P_IDB, Op = 0, AccB = 0, Src = S_TRB, Dst = D_NON, Dpl = 0, Dph = 0, RpDec = 0, Ret = 0;
};
// 0 RT P(2) ALU(4) A DPL(2) DPH(4) RP SRC(4) DST(4)
uint32_t Alu(const AluFields& f)
{
    return f.Ret << 22 | f.P << 20 | f.Op << 16 | f.AccB << 15 | f.Dpl << 13 | f.Dph << 9 | f.RpDec << 8 |
           f.Src << 4 | f.Dst;
}
uint32_t Move(uint32_t src, uint32_t dst) { return Alu({.Src = src, .Dst = dst}); }
// 1 1 ID(16) 00 DST(4)
uint32_t Ld(uint16_t value, uint32_t dst) { return 3u << 22 | uint32_t{value} << 6 | dst; }
// 1 0 BRCH(9) NA(11) NA-high(2)
uint32_t Jp(uint32_t branch, uint32_t target)
{
    return 2u << 22 | branch << 13 | (target & 0x7FF) << 2 | ((target >> 11) & 3);
}
constexpr uint32_t JMP = 0x100, CALL = 0x140, JRQM = 0x0BE;

// Installs the program (a jump to itself after it, where the run stops) and runs it to that point.
void RunProgram(std::vector<uint32_t> program, const std::vector<uint16_t>& dataRom = {},
                NecModel model = NecModel::Upd77C25)
{
    const auto end = static_cast<uint32_t>(program.size());
    program.push_back(Jp(JMP, end));
    KorNecInstall(model, program.data(), static_cast<int>(program.size()), dataRom.data(),
                  static_cast<int>(dataRom.size()), 28);
    KorNecRun(10000);
    ASSERT_EQ(NecChip.Regs.Pc, end) << "the program did not reach its end";
}

struct FlagsSeen {
    int S0, S1, C, Z, Ov0, Ov1;
};
FlagsSeen Seen(const NecFlags& f) { return {f.S0, f.S1, f.C, f.Z, f.Ov0, f.Ov1}; }

TEST_F(NecProgramTest, AluEachOperationGivesItsResultAndFlags)
{
    struct Case {
        const char* name;
        uint32_t op;
        uint16_t acc, p;
        uint16_t result;
        FlagsSeen flags; // S0 S1 C Z OV0 OV1
    };
    const Case cases[] = {
        {"OR", 0x1, 0x1234, 0x8001, 0x9235, {1, 1, 0, 0, 0, 0}},
        {"AND", 0x2, 0x1234, 0x00FF, 0x0034, {0, 0, 0, 0, 0, 0}},
        {"XOR", 0x3, 0x5555, 0x5555, 0x0000, {0, 0, 0, 1, 0, 0}},
        // 1 - 2 borrows; -1 is no signed overflow, so S1 and OV1 keep their reset 0.
        {"SUB borrow", 0x4, 0x0001, 0x0002, 0xFFFF, {1, 0, 1, 0, 0, 0}},
        // -32768 - 1 leaves the signed range: OV0, S1 = S0 = 0, OV1 flips to 1.
        {"SUB overflow", 0x4, 0x8000, 0x0001, 0x7FFF, {0, 0, 0, 0, 1, 1}},
        // 32767 + 1: overflow to $8000, S1 = S0 = 1.
        {"ADD overflow", 0x5, 0x7FFF, 0x0001, 0x8000, {1, 1, 0, 0, 1, 1}},
        // -1 + 1: carry out of bit 15, zero, no signed overflow.
        {"ADD carry", 0x5, 0xFFFF, 0x0001, 0x0000, {0, 0, 1, 1, 0, 0}},
        {"DEC", 0x8, 0x0000, 0, 0xFFFF, {1, 0, 1, 0, 0, 0}},
        {"INC", 0x9, 0x7FFF, 0, 0x8000, {1, 1, 0, 0, 1, 1}},
        {"NOT", 0xA, 0x00FF, 0, 0xFF00, {1, 1, 0, 0, 0, 0}},
        // Arithmetic shift right: bit 15 stays, bit 0 goes to C.
        {"SAR1", 0xB, 0x8003, 0, 0xC001, {1, 1, 1, 0, 0, 0}},
        // Left through the other accumulator's carry (0 here): bit 15 goes to C.
        {"RCL1", 0xC, 0x8001, 0, 0x0002, {0, 0, 1, 0, 0, 0}},
        // x4 + 3: $1001 << 2 = $4004, | 3.
        {"SLL2", 0xD, 0x1001, 0, 0x4007, {0, 0, 0, 0, 0, 0}},
        // x16 + 15: $12340 cut to $2340, | $F.
        {"SLL4", 0xE, 0x1234, 0, 0x234F, {0, 0, 0, 0, 0, 0}},
        {"XCHG", 0xF, 0x1234, 0, 0x3412, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (uint32_t accB : {0u, 1u}) {
            SCOPED_TRACE(std::string(c.name) + (accB ? " on B" : " on A"));
            RunProgram({Ld(c.acc, accB ? D_B : D_A), Ld(c.p, D_TR),
                        Alu({.P = P_IDB, .Op = c.op, .AccB = accB, .Src = S_TR})});
            const NecRegisters& r = NecChip.Regs;
            EXPECT_EQ(accB ? r.B : r.A, c.result);
            const FlagsSeen f = Seen(accB ? r.FlagB : r.FlagA);
            EXPECT_EQ(f.S0, c.flags.S0);
            EXPECT_EQ(f.S1, c.flags.S1);
            EXPECT_EQ(f.C, c.flags.C);
            EXPECT_EQ(f.Z, c.flags.Z);
            EXPECT_EQ(f.Ov0, c.flags.Ov0);
            EXPECT_EQ(f.Ov1, c.flags.Ov1);
            const FlagsSeen other = Seen(accB ? r.FlagA : r.FlagB);
            EXPECT_EQ(other.C + other.Z + other.S0 + other.Ov0, 0) << "the other accumulator's flags moved";
        }
    }
}

TEST_F(NecProgramTest, AluCarryFormsTakeTheOtherAccumulatorsCarry)
{
    // B = $FFFF + 1 -> 0 with carry: CB = 1. Then A = 1 + 1 + CB = 3, and the SBB on A:
    // 5 - 1 - CB = 3 without borrow. RCL1 of $4000 with CB = 1: $8001.
    RunProgram({Ld(0xFFFF, D_B), Alu({.Op = 0x9, .AccB = 1}), Ld(1, D_A), Ld(1, D_TR),
                Alu({.Op = 0x7, .Src = S_TR}), Move(S_A, D_TRB), Ld(5, D_A), Alu({.Op = 0x6, .Src = S_TR}),
                Move(S_A, D_K), Ld(0x4000, D_A), Alu({.Op = 0xC})});
    const NecRegisters& r = NecChip.Regs;
    EXPECT_EQ(r.FlagB.C, 1);
    EXPECT_EQ(r.Trb, 3);
    EXPECT_EQ(r.K, 3);
    EXPECT_EQ(r.A, 0x8001);
}

TEST_F(NecProgramTest, AluOverflowCountAndSaturation)
{
    // The documented way to add three values: XOR A,A clears OV1. $7000 + $2000 overflows upwards
    // (OV1 = 1, S1 = 1); + $A000 (-$6000) overflows downwards ($9000 + $A000 = $13000 -> $3000,
    // two negatives giving a positive): OV1 flips back to 0 and S1 = S0 = 0. So JNOVA1 jumps and A
    // keeps the true sum $3000.
    RunProgram({Alu({.P = P_IDB, .Op = 0x3, .Src = S_A}), Ld(0x7000, D_A), Ld(0x2000, D_TR),
                Alu({.Op = 0x5, .Src = S_TR}), Move(S_A, D_TRB), Ld(0xA000, D_TR),
                Alu({.Op = 0x5, .Src = S_TR}), Jp(0x098, 10), Ld(0xDEAD, D_B), Ld(0xDEAD, D_B)});
    EXPECT_EQ(NecChip.Regs.A, 0x3000);
    EXPECT_EQ(NecChip.Regs.Trb, 0x9000);
    EXPECT_EQ(NecChip.Regs.FlagA.Ov1, 0);
    EXPECT_EQ(NecChip.Regs.FlagA.S1, 0);
    EXPECT_NE(NecChip.Regs.B, 0xDEAD);

    // $7FFF + 1 overflows with S1 = 1: SGN = $8000 - SA1 = $7FFF, the positive limit.
    RunProgram({Ld(0x7FFF, D_A), Ld(1, D_TR), Alu({.Op = 0x5, .Src = S_TR}), Move(S_SGN, D_B)});
    EXPECT_EQ(NecChip.Regs.B, 0x7FFF);
    // With S1 = 0 (after -32768 - 1, S0 = 0) SGN gives $8000.
    RunProgram({Ld(0x8000, D_A), Ld(1, D_TR), Alu({.Op = 0x4, .Src = S_TR}), Move(S_SGN, D_B)});
    EXPECT_EQ(NecChip.Regs.B, 0x8000);
}

TEST_F(NecProgramTest, AluMultiplierGivesKTimesLTimesTwo)
{
    struct Case {
        uint16_t k, l, high, low;
    };
    const Case cases[] = {
        {0x4000, 0x2000, 0x1000, 0x0000}, // 16384 x 8192 x 2 = $10000000
        {0xC000, 0x0003, 0xFFFE, 0x8000}, // -16384 x 3 x 2 = -98304 = $FFFE8000
        {0x0001, 0x0001, 0x0000, 0x0002},
    };
    for (const Case& c : cases) {
        // OR into a cleared accumulator copies P: A gets the upper half, B the lower.
        RunProgram({Ld(c.k, D_K), Ld(c.l, D_L), Ld(0, D_A), Ld(0, D_B), Alu({.P = P_M, .Op = 0x1}),
                    Alu({.P = P_N, .Op = 0x1, .AccB = 1})});
        EXPECT_EQ(NecChip.Regs.A, c.high) << c.k << " x " << c.l;
        EXPECT_EQ(NecChip.Regs.B, c.low) << c.k << " x " << c.l;
    }
}

TEST_F(NecProgramTest, MemoryDataRomRamAndPointerSteps)
{
    const std::vector<uint16_t> dataRom = {0x1111, 0x2222, 0x3333};
    // RP = 2: RO reads $3333 and RPDEC leaves RP = 1, so the next RO reads $2222. KLR: K = the
    // moved value (TR = 5), L = ROM[RP] = ROM[1] = $2222.
    RunProgram({Ld(2, D_RP), Alu({.Src = S_RO, .Dst = D_A, .RpDec = 1}), Move(S_RO, D_B), Ld(5, D_TR),
                Move(S_TR, D_KLR)},
               dataRom);
    EXPECT_EQ(NecChip.Regs.A, 0x3333);
    EXPECT_EQ(NecChip.Regs.B, 0x2222);
    EXPECT_EQ(NecChip.Regs.Rp, 1);
    EXPECT_EQ(NecChip.Regs.K, 5);
    EXPECT_EQ(NecChip.Regs.L, 0x2222);

    // DP = $12: store A there and step DPL up ($13); DPH M3 XORs bits 7-4 ($13 ^ $30 = $23); DPDEC
    // from $20 wraps in the low nibble to $2F; DPCLR clears it ($20).
    RunProgram({Ld(0xBEEF, D_A), Ld(0x12, D_DP), Alu({.Src = S_A, .Dst = D_MEM, .Dpl = DP_INC}),
                Move(S_DP, D_B), Alu({.Dph = 3}), Move(S_DP, D_TR), Ld(0x20, D_DP), Alu({.Dpl = DP_DEC}),
                Move(S_DP, D_TRB), Alu({.Dpl = DP_CLR})});
    const NecRegisters& r = NecChip.Regs;
    EXPECT_EQ(r.Ram[0x12], 0xBEEF);
    EXPECT_EQ(r.B, 0x13);
    EXPECT_EQ(r.Tr, 0x23);
    EXPECT_EQ(r.Trb, 0x2F);
    EXPECT_EQ(r.Dp, 0x20);

    // P = RAM[DP]: ADD RAM[$12] ($4321) to A = 1 gives $4322. KLM: L = moved value, K = RAM[DP | $40].
    RunProgram({Ld(0x12, D_DP), Ld(0x4321, D_TR), Move(S_TR, D_MEM), Ld(0x52, D_DP), Ld(0x0777, D_TR),
                Move(S_TR, D_MEM), Ld(0x12, D_DP), Ld(1, D_A), Alu({.P = P_RAM, .Op = 0x5}), Ld(9, D_TR),
                Move(S_TR, D_KLM)});
    EXPECT_EQ(NecChip.Regs.A, 0x4322);
    EXPECT_EQ(NecChip.Regs.L, 9);
    EXPECT_EQ(NecChip.Regs.K, 0x0777);
}

TEST_F(NecProgramTest, JumpsConditionsCallsAndReturns)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> setUp; // leaves the flags or DP to test
        uint32_t branch;
        bool taken;
    };
    const uint32_t zeroA = Alu({.Op = 0x3, .Src = S_A}); // XOR A,A: ZA = 1, CA = 0, SA0 = 0
    const uint32_t carryA = Alu({.Op = 0x9});            // after LD A=$FFFF: INC gives CA = 1, ZA = 1
    const Case cases[] = {
        {"JZA after XOR A,A", {zeroA}, 0x08A, true},
        {"JNZA after XOR A,A", {zeroA}, 0x088, false},
        {"JCA after $FFFF + 1", {Ld(0xFFFF, D_A), carryA}, 0x082, true},
        {"JNCA after $FFFF + 1", {Ld(0xFFFF, D_A), carryA}, 0x080, false},
        {"JNCB with B untouched", {Ld(0xFFFF, D_A), carryA}, 0x084, true},
        {"JSA0 after NOT 0", {Ld(0, D_A), Alu({.Op = 0xA})}, 0x0A2, true},
        {"JOVA0 after $7FFF + 1", {Ld(0x7FFF, D_A), Alu({.Op = 0x9})}, 0x092, true},
        {"JSA1 after $7FFF + 1", {Ld(0x7FFF, D_A), Alu({.Op = 0x9})}, 0x0AA, true},
        {"JOVB0 with B untouched", {Ld(0x7FFF, D_A), Alu({.Op = 0x9})}, 0x096, false},
        {"JDPL0 at DP $30", {Ld(0x30, D_DP)}, 0x0B0, true},
        {"JDPLN0 at DP $30", {Ld(0x30, D_DP)}, 0x0B1, false},
        {"JDPLF at DP $3F", {Ld(0x3F, D_DP)}, 0x0B2, true},
        {"JDPLNF at DP $3F", {Ld(0x3F, D_DP)}, 0x0B3, false},
        {"JNRQM after reset", {}, 0x0BC, true},
        {"JRQM after a DR write", {Ld(1, D_DR)}, 0x0BE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // B = 1 marks a fall-through; a taken jump skips it.
        std::vector<uint32_t> program = {Ld(0, D_B)};
        program.insert(program.end(), c.setUp.begin(), c.setUp.end());
        const auto at = static_cast<uint32_t>(program.size());
        program.push_back(Jp(c.branch, at + 2));
        program.push_back(Ld(1, D_B));
        RunProgram(program);
        EXPECT_EQ(NecChip.Regs.B, c.taken ? 0 : 1);
    }

    // CALL pushes the next address; RT in the subroutine's ALU word comes back to it.
    // 0: CALL 4; 1: LD TR=7; 2: JMP 6; 3: -; 4: LD A=3; 5: ALU NOP with RT; 6: end.
    RunProgram({Jp(CALL, 4), Ld(7, D_TR), Jp(JMP, 6), Ld(0xBAD, D_TR), Ld(3, D_A), Alu({.Ret = 1})});
    EXPECT_EQ(NecChip.Regs.A, 3);
    EXPECT_EQ(NecChip.Regs.Tr, 7);
    EXPECT_EQ(NecChip.Regs.StackDepth, 0);
}

TEST_F(NecProgramTest, JumpsWideModelReachesPastTheFirst2KWords)
{
    // The uPD96050's JP bits 1-0 are NA bits 12-11: JMP $1800 lands past the uPD77C25's range;
    // $101 sets PC bit 13.
    std::vector<uint32_t> program(0x2010, 0);
    program[0] = Jp(JMP, 0x1800);
    program[0x1800] = Ld(0x55, D_A);
    program[0x1801] = Jp(0x101, 0x0005); // to $2005
    program[0x2005] = Ld(0x66, D_B);
    program[0x2006] = Jp(JMP | 1, 0x0006); // $2006: itself
    KorNecInstall(NecModel::Upd96050, program.data(), static_cast<int>(program.size()), nullptr, 0, 20);
    KorNecRun(100);
    EXPECT_EQ(NecChip.Regs.A, 0x55);
    EXPECT_EQ(NecChip.Regs.B, 0x66);
    EXPECT_EQ(NecChip.Regs.Pc, 0x2006);
}

TEST_F(NecProgramTest, PortsStatusAndDataAsThe65c816SeesThem)
{
    // 0: DR = $1234 (RQM = 1); 1: wait while RQM; 2: A = DR (RQM = 1 again); 3: wait; 4: B = DR.
    std::vector<uint32_t> program = {Ld(0x1234, D_DR), Jp(JRQM, 1),     Move(S_DR, D_A),
                                     Jp(JRQM, 3),      Move(S_DR, D_B), Jp(JMP, 5)};
    KorNecInstall(NecModel::Upd77C25, program.data(), static_cast<int>(program.size()), nullptr, 0, 28);
    KorNecRun(100);
    EXPECT_EQ(NecChip.Regs.Pc, 1);
    // SR high byte: RQM (bit 15) -> $80; 16-bit mode, low byte first, DRS (bit 12) -> $10 between.
    EXPECT_EQ(KorNecReadStatus(), 0x80);
    EXPECT_EQ(KorNecReadData(), 0x34);
    EXPECT_EQ(KorNecReadStatus(), 0x90);
    EXPECT_EQ(KorNecReadData(), 0x12);
    EXPECT_EQ(KorNecReadStatus(), 0x00);
    KorNecRun(100);
    EXPECT_EQ(NecChip.Regs.A, 0x1234);
    EXPECT_EQ(NecChip.Regs.Pc, 3);
    EXPECT_EQ(KorNecReadStatus(), 0x80);
    KorNecWriteData(0xCD);
    EXPECT_EQ(KorNecReadStatus(), 0x90);
    KorNecWriteData(0xAB);
    EXPECT_EQ(KorNecReadStatus(), 0x00);
    KorNecRun(100);
    EXPECT_EQ(NecChip.Regs.B, 0xABCD);
    EXPECT_EQ(NecChip.Regs.Pc, 5);
}

TEST_F(NecProgramTest, PortsEightBitModeAndUserFlags)
{
    // SR = DRC | USF1 | USF0 ($6400); DR = $0077. One byte moves the whole value: the 65c816 reads
    // $77 and RQM drops; its write of $5A lands in DR's low byte.
    std::vector<uint32_t> program = {Ld(0x6400, D_SR), Ld(0x0077, D_DR),  Jp(JRQM, 2), Move(S_DR, D_A),
                                     Jp(JRQM, 4),      Move(S_DRNF, D_B), Jp(JMP, 6)};
    KorNecInstall(NecModel::Upd77C25, program.data(), static_cast<int>(program.size()), nullptr, 0, 28);
    KorNecRun(100);
    // RQM | USF1 | USF0 | DRC -> $80 | $40 | $20 | $04.
    EXPECT_EQ(KorNecReadStatus(), 0xE4);
    EXPECT_EQ(KorNecReadData(), 0x77);
    EXPECT_EQ(KorNecReadStatus(), 0x64);
    KorNecRun(100);
    EXPECT_EQ(NecChip.Regs.A, 0x0077);
    KorNecWriteData(0x5A);
    KorNecRun(100);
    EXPECT_EQ(NecChip.Regs.B, 0x005A);
    // DRNF reads without raising RQM: the status stays as the 65c816 left it.
    EXPECT_EQ(KorNecReadStatus(), 0x64);
}

TEST_F(NecProgramTest, ResetResetPinClearsWhatTheDatasheetSays)
{
    // PC = 0, flags and SR cleared, RP = $3FF; RAM and the other registers kept.
    RunProgram({Ld(0x6000, D_SR), Ld(0x10, D_DP), Ld(0xAAAA, D_TR), Move(S_TR, D_MEM), Ld(0xFFFF, D_A),
                Alu({.Op = 0x9}), Ld(5, D_RP)});
    KorNecReset();
    const NecRegisters& r = NecChip.Regs;
    EXPECT_EQ(r.Pc, 0);
    EXPECT_EQ(r.Sr, 0);
    EXPECT_EQ(r.Rp, 0x3FF);
    EXPECT_EQ(r.FlagA.C + r.FlagA.Z, 0);
    EXPECT_EQ(r.Ram[0x10], 0xAAAA);
    EXPECT_EQ(r.Tr, 0xAAAA);
}

} // namespace
