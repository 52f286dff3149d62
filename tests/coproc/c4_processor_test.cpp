// The Cx4's processor, one opcode group at a time, from the opcode table of fullsnes ("Capcom CX4 -
// Opcodes"), and the chip's documented self-test functions ("Capcom CX4 - Functions", page $0E)
// written out as programs at their documented entry points. Every expected value is worked out by
// hand in the comments; A is 24 bits, carry is clear after a borrow.
#include <string>
#include <vector>

#include "tests/coproc/c4_fixture.h"

namespace {

using C4Processor = C4Fixture;

constexpr uint16_t C4_MOV_A_R0 = 0x6060; // mov A, R0
constexpr uint16_t C4_STOP = 0xFC00;
constexpr int C4_ANY = -1;

struct AluCase {
    const char* Name;
    uint32_t R0, R1;
    uint16_t Opcode; // runs after "mov A, R0"
    uint32_t A;
    int N, Z, C; // C4_ANY: not checked
};

class C4Alu : public C4Fixture, public ::testing::WithParamInterface<AluCase> {};

TEST_P(C4Alu, ComputesA)
{
    const AluCase& c = GetParam();
    Place(0, 0, {C4_MOV_A_R0, c.Opcode, C4_STOP});
    SetR(0, c.R0);
    SetR(1, c.R1);
    Run(0, 0);
    EXPECT_EQ(C4.A, c.A) << std::hex << C4.A;
    if (c.N != C4_ANY) {
        EXPECT_EQ(C4.Negative, c.N);
    }
    if (c.Z != C4_ANY) {
        EXPECT_EQ(C4.Zero, c.Z);
    }
    if (c.C != C4_ANY) {
        EXPECT_EQ(C4.Carry, c.C);
    }
}

// Opcode = group + (shift of A: 0 A, 1 A*2, 2 A*$100, 3 A*$10000) << 8 + operand ($61 = R1) or
// immediate.
INSTANTIATE_TEST_SUITE_P(
    Table, C4Alu,
    ::testing::Values(
        // add A, A, R1: $123456 + $111111 = $234567.
        AluCase{"add", 0x123456, 0x111111, 0x8061, 0x234567, 0, 0, 0},
        // $FFFFFF + 1 = $1000000: 24 bits keep 0, carry out.
        AluCase{"add_carry", 0xFFFFFF, 0x000001, 0x8061, 0x000000, 0, 1, 1},
        // add A, A*2, R1: $400000 x 2 = $800000, + 1 = $800001, bit 23 set.
        AluCase{"add_a_times_2", 0x400000, 0x000001, 0x8161, 0x800001, 1, 0, 0},
        // add A, A*$100, 5: $012345 x $100 = $01234500, 24 bits $234500, + 5.
        AluCase{"add_imm_a_times_100", 0x012345, 0, 0x8605, 0x234505, 0, 0, 0},
        // add A, A*$10000, 1: $AB x $10000 = $AB0000, + 1.
        AluCase{"add_imm_a_times_10000", 0x0000AB, 0, 0x8701, 0xAB0001, 1, 0, 0},
        // sub A, R1, A: 3 - 5 = -2 = $FFFFFE, a borrow (carry clear).
        AluCase{"sub_op_minus_a", 5, 3, 0x8861, 0xFFFFFE, 1, 0, 0},
        // sub A, $10, A: $10 - $10 = 0, no borrow.
        AluCase{"sub_imm_minus_a", 0x10, 0, 0x8C10, 0x000000, 0, 1, 1},
        // sub A, A, R1: $100000 - 1 = $0FFFFF.
        AluCase{"sub_a_minus_op", 0x100000, 1, 0x9061, 0x0FFFFF, 0, 0, 1},
        // sub A, A*$100, $FF: $100 - $FF = 1.
        AluCase{"sub_a_times_100_minus_imm", 0x000001, 0, 0x96FF, 0x000001, 0, 0, 1},
        // cmp A, R1: 7 - 7 = 0; A is left alone.
        AluCase{"cmp_a_op_equal", 7, 7, 0x5061, 7, 0, 1, 1},
        // cmp A, 8: 7 - 8 = -1: negative, borrow.
        AluCase{"cmp_a_imm_below", 7, 0, 0x5408, 7, 1, 0, 0},
        // cmp R1, A: 9 - 3 = 6.
        AluCase{"cmp_op_a", 3, 9, 0x4861, 3, 0, 0, 1},
        // cmp $10, A*2: $10 - 8 x 2 = 0.
        AluCase{"cmp_imm_a_times_2", 8, 0, 0x4D10, 8, 0, 1, 1},
        // xor A, A, R1: $FF00FF ^ $0F0F0F = $F00FF0.
        AluCase{"xor", 0xFF00FF, 0x0F0F0F, 0xA861, 0xF00FF0, 1, 0, C4_ANY},
        // xor A, A, $FF: $FF ^ $FF = 0.
        AluCase{"xor_imm", 0x0000FF, 0, 0xACFF, 0, 0, 1, C4_ANY},
        // and A, A, R1: $FF00FF & $0F0F0F = $0F000F.
        AluCase{"and", 0xFF00FF, 0x0F0F0F, 0xB061, 0x0F000F, 0, 0, C4_ANY},
        // and A, A*$100, $FF: $12AB00 & $FF = 0.
        AluCase{"and_imm_a_times_100", 0x0012AB, 0, 0xB6FF, 0, 0, 1, C4_ANY},
        // or A, A*$10000, R1: $120000 | $34 = $120034.
        AluCase{"or_a_times_10000", 0x000012, 0x000034, 0xBB61, 0x120034, 0, 0, C4_ANY},
        // or A, A, $80: 1 | $80 = $81.
        AluCase{"or_imm", 0x000001, 0, 0xBC80, 0x000081, 0, 0, C4_ANY},
        // shr A, 4: $800010 >> 4 = $080001.
        AluCase{"shr_imm", 0x800010, 0, 0xC404, 0x080001, 0, 0, C4_ANY},
        // shr A, R1 (20): $F00000 >> 20 = $F.
        AluCase{"shr_op", 0xF00000, 20, 0xC061, 0x00000F, 0, 0, C4_ANY},
        // sar A, 4: $800010 keeps its sign: $F80001.
        AluCase{"sar_imm", 0x800010, 0, 0xCC04, 0xF80001, 1, 0, C4_ANY},
        // ror A, 4: $000012 turns its low nibble 2 into bits 23-20: $200001.
        AluCase{"ror_imm", 0x000012, 0, 0xD404, 0x200001, 0, 0, C4_ANY},
        // shl A, 4: $812345 << 4 = $8123450, 24 bits $123450.
        AluCase{"shl_imm", 0x812345, 0, 0xDC04, 0x123450, 0, 0, C4_ANY},
        // shl A, R1 (1): $400000 << 1 = $800000.
        AluCase{"shl_op", 0x400000, 1, 0xD861, 0x800000, 1, 0, C4_ANY},
        // mov A, A.lsb sign-expanded: $80 -> $FFFF80; $12347F -> $7F.
        AluCase{"sign_expand_lsb_negative", 0x000080, 0, 0x5900, 0xFFFF80, C4_ANY, C4_ANY, C4_ANY},
        AluCase{"sign_expand_lsb_positive", 0x12347F, 0, 0x5900, 0x00007F, C4_ANY, C4_ANY, C4_ANY},
        // mov A, A.lsw sign-expanded: $128000 -> $FF8000; $127FFF -> $007FFF.
        AluCase{"sign_expand_lsw_negative", 0x128000, 0, 0x5A00, 0xFF8000, C4_ANY, C4_ANY, C4_ANY},
        AluCase{"sign_expand_lsw_positive", 0x127FFF, 0, 0x5A00, 0x007FFF, C4_ANY, C4_ANY, C4_ANY},
        // mov A, constant $56 = $800000; mov A, $AB.
        AluCase{"mov_constant", 0, 0, 0x6056, 0x800000, C4_ANY, C4_ANY, C4_ANY},
        AluCase{"mov_imm", 0, 0, 0x64AB, 0x0000AB, C4_ANY, C4_ANY, C4_ANY}),
    [](const auto& info) { return std::string(info.param.Name); });

// smul MH:ML, A, op: a signed 24 x 24-bit product, 48 bits, MH its upper and ML its lower half.
TEST_F(C4Processor, SignedMultiplyFillsBothHalves)
{
    struct Case {
        uint32_t A;
        uint16_t Opcode;
        uint32_t R1, High, Low;
    };
    const Case cases[] = {
        // -1 x 3 = -3: 48 bits $FFFFFF_FFFFFD.
        {0xFFFFFF, 0x9C03, 0, 0xFFFFFF, 0xFFFFFD},
        // $1000 x $1000 = $1000000 = 1 << 24.
        {0x001000, 0x9861, 0x001000, 0x000001, 0x000000},
        // -$800000 x 2 = -$1000000 = $FFFFFF_000000.
        {0x800000, 0x9861, 0x000002, 0xFFFFFF, 0x000000},
        // $123456 x $10 = $1234560: MH 1, ML $234560.
        {0x123456, 0x9C10, 0, 0x000001, 0x234560},
    };
    for (const Case& c : cases) {
        SetR(0, c.A);
        SetR(1, c.R1);
        // mov A, R0; smul; nop; mov A, MH; mov R2, A; mov A, ML; mov R3, A; stop
        Place(0, 0, {C4_MOV_A_R0, c.Opcode, 0x0000, 0x6001, 0xE062, 0x6002, 0xE063, C4_STOP});
        Run(0, 0);
        EXPECT_EQ(R(2), c.High) << std::hex << c.A;
        EXPECT_EQ(R(3), c.Low) << std::hex << c.A;
    }
}

// Jumps, skips, calls: each program leaves 1 in A when the branch is not taken, and 2 (jumps) or
// R0's 7 (skips) when it is. cmp A, 7 with A = 7 gives Z = 1, C = 1, N = 0; cmp A, 8 gives Z = 0,
// C = 0, N = 1.
TEST_F(C4Processor, BranchesFollowTheFlags)
{
    struct Case {
        const char* Name;
        uint16_t Compare, Branch;
        uint32_t A;
    };
    const Case jumps[] = {
        {"jmp", 0x5408, 0x0805, 2},      {"jz taken", 0x5407, 0x0C05, 2}, {"jz not", 0x5408, 0x0C05, 1},
        {"jc taken", 0x5407, 0x1005, 2}, {"jc not", 0x5408, 0x1005, 1},   {"js taken", 0x5408, 0x1405, 2},
        {"js not", 0x5407, 0x1405, 1},
    };
    for (const Case& c : jumps) {
        // 0 mov A, R0; 1 cmp; 2 branch to 5; 3 mov A, 1; 4 stop; 5 mov A, 2; 6 stop
        Place(0, 0, {C4_MOV_A_R0, c.Compare, c.Branch, 0x6401, C4_STOP, 0x6402, C4_STOP});
        SetR(0, 7);
        Run(0, 0);
        EXPECT_EQ(C4.A, c.A) << c.Name;
    }
    // skip: $2400 + flag << 8 (1 C, 2 Z, 3 N) + the flag value that skips.
    const Case skips[] = {
        {"skip c", 0x5407, 0x2501, 7},
        {"skip nc", 0x5407, 0x2500, 1},
        {"skip z", 0x5407, 0x2601, 7},
        {"skip nz", 0x5407, 0x2600, 1},
        {"skip s", 0x5407, 0x2701, 1},
        {"skip ns", 0x5407, 0x2700, 7},
        {"skip s after cmp 8", 0x5408, 0x2701, 7},
    };
    for (const Case& c : skips) {
        // 0 mov A, R0; 1 cmp; 2 skip; 3 mov A, 1 (skipped or not); 4 stop
        Place(0, 0, {C4_MOV_A_R0, c.Compare, c.Branch, 0x6401, C4_STOP});
        SetR(0, 7);
        Run(0, 0);
        EXPECT_EQ(C4.A, c.A) << c.Name;
    }
}

// call pushes the next word, ret comes back to it.
TEST_F(C4Processor, CallsReturnAfterThemselves)
{
    struct Case {
        const char* Name;
        uint16_t Call;
        uint32_t A;
    };
    // 0 mov A, 0; 1 cmp A, 1 (0 - 1: Z 0, C 0, N 1); 2 call 8; 3 add A, A, 1; 4 stop;
    // 8 mov A, 9; 9 ret. Taken: 9 + 1 = 10; not taken: 0 + 1.
    const Case cases[] = {
        {"call", 0x2808, 10}, {"callz", 0x2C08, 1}, {"callc", 0x3008, 1}, {"calls", 0x3408, 10}};
    for (const Case& c : cases) {
        Place(0, 0, {0x6400, 0x5401, c.Call, 0x8401, C4_STOP, 0, 0, 0, 0x6409, 0x3C00});
        Run(0, 0);
        EXPECT_EQ(C4.A, c.A) << c.Name;
        EXPECT_EQ(C4.StackDepth, 0u) << c.Name;
    }
}

// Far jumps and calls (bit 9 of the opcode) go to the page in prg_page, set byte by byte
// ($7C00 low, $7D00 high) or whole from an operand ($6300 + op).
TEST_F(C4Processor, FarJumpsAndCallsUseTheProgramPage)
{
    // page 0: 0 mov prg_page.lsb, 1; 1 jmp prg_page:5. page 1, word 5: mov A, 7; stop.
    Place(0, 0, {0x7C01, 0x0A05});
    Place(1, 5, {0x6407, C4_STOP});
    Run(0, 0);
    EXPECT_EQ(C4.A, 7u);
    EXPECT_EQ(C4.Page, 1u);

    // page 0: 0 mov prg_page.lsb, 2; 1 mov prg_page.msb, 1; 2 call prg_page:3; 3 add A, A, 1; 4 stop.
    // page $0102, word 3: mov A, $20; ret. Back on page 0 at word 3: $21.
    Place(0, 0, {0x7C02, 0x7D01, 0x2A03, 0x8401, C4_STOP});
    Place(0x0102, 3, {0x6420, 0x3C00});
    Run(0, 0);
    EXPECT_EQ(C4.A, 0x21u);
    EXPECT_EQ(C4.Page, 0u);

    // mov prg_page, R1 with R1 = $0102: then jmp prg_page:3 reaches the same $20; stop there.
    Place(0x0102, 3, {0x6420, C4_STOP});
    Place(0, 0, {0x6361, 0x0A03});
    SetR(1, 0x0102);
    Run(0, 0);
    EXPECT_EQ(C4.A, 0x20u);
    EXPECT_EQ(C4.Page, 0x0102u);
}

// Call nesting to the documented 16 levels: block k (k = 1..15) at words 3k..3k+2 is "call block
// k+1; add A, A, 1; ret", block 0 the same ending in stop, block 16 "mov A, 0; ret". Sixteen calls
// go down, sixteen returns come back through sixteen adds: A = 16.
TEST_F(C4Processor, CallsNestSixteenDeep)
{
    for (uint16_t k = 0; k < 16; k++)
        Place(0, 3 * k, {uint16_t(0x2800 + 3 * (k + 1)), 0x8401, k == 0 ? C4_STOP : uint16_t(0x3C00)});
    Place(0, 48, {0x6400, 0x3C00});
    Run(0, 0);
    EXPECT_EQ(C4.A, 16u);
    EXPECT_EQ(C4.StackDepth, 0u);
}

// The start address is ((page x 256) + word) x 2 + the base ($7F49-$7F4B, a LoROM address): with
// base $038000 (ROM offset 3 x 32 KB = $18000), page 2 and word 3 the first opcode is at
// $18000 + (512 + 3) x 2 = $18406.
TEST_F(C4Processor, StartAddressFromBasePageAndWord)
{
    MemoryMap.RomImage[0x18406] = 0x42; // mov A, $42
    MemoryMap.RomImage[0x18407] = 0x64;
    MemoryMap.RomImage[0x18408] = 0x00; // stop
    MemoryMap.RomImage[0x18409] = 0xFC;
    Write(0x7F49, 0x00);
    Write(0x7F4A, 0x80);
    Write(0x7F4B, 0x03);
    Write(0x7F4D, 0x02);
    Write(0x7F4E, 0x00);
    Write(0x7F4F, 0x03);
    KorC4Execute(100);
    EXPECT_FALSE(C4.Running);
    EXPECT_EQ(C4.A, 0x42u);
}

// movb ram_dta.lsb/mid/msb to and from the data RAM, at an operand's index or at ram_ptr + imm.
TEST_F(C4Processor, DataRamBytesMoveThroughRamData)
{
    Write(0x6010, 0x11);
    Write(0x6011, 0x22);
    Write(0x6012, 0x33);
    Write(0x6020, 0xAA);
    Write(0x6021, 0xBB);
    Write(0x6022, 0xCC);
    SetR(1, 0x10);
    SetR(2, 0x11);
    SetR(3, 0x12);
    // lsb <- [R1], mid <- [R2], msb <- [R3]; mov A, ram_dta
    Place(0, 0, {0x6861, 0x6962, 0x6A63, 0x600C, C4_STOP});
    Run(0, 0);
    EXPECT_EQ(C4.A, 0x332211u);

    // mov A, $20; mov ram_ptr, A; lsb <- [ram_ptr+0], mid <- [+1], msb <- [+2]; mov A, ram_dta
    Place(0, 0, {0x6420, 0xE01C, 0x6C00, 0x6D01, 0x6E02, 0x600C, C4_STOP});
    Run(0, 0);
    EXPECT_EQ(C4.A, 0xCCBBAAu);

    // ram_dta = $C0FFEE: lsb -> [R1 = $100], mid -> [R2 = $200], msb -> [R3 = $BFF, the last byte]
    SetR(0, 0xC0FFEE);
    SetR(1, 0x100);
    SetR(2, 0x200);
    SetR(3, 0xBFF);
    Place(0, 0, {C4_MOV_A_R0, 0xE00C, 0xE861, 0xE962, 0xEA63, C4_STOP});
    Run(0, 0);
    EXPECT_EQ(Read(0x6100), 0xEE);
    EXPECT_EQ(Read(0x6200), 0xFF);
    EXPECT_EQ(Read(0x6BFF), 0xC0);

    // mov A, $40; mov ram_ptr, A; mov A, R0; mov ram_dta, A; lsb/mid/msb -> [ram_ptr + 0/1/2]
    Place(0, 0, {0x6440, 0xE01C, C4_MOV_A_R0, 0xE00C, 0xEC00, 0xED01, 0xEE02, C4_STOP});
    Run(0, 0);
    EXPECT_EQ(Read(0x6040), 0xEE);
    EXPECT_EQ(Read(0x6041), 0xFF);
    EXPECT_EQ(Read(0x6042), 0xC0);
}

// mov rom_dta, cx4rom[R1]; mov A, rom_dta: the data ROM's entries. The end values are the table's
// documented ranges; the middle ones are its formulas worked by hand, rounded down:
// Div $800000/n, Sqrt $100000 x sqrt(n), Sin $1000000 x sin(n x 90/128 degrees),
// Asin $800000/90 x asin(n/128) in degrees, Tan $10000 x tan(n x 90/128), Cos like Sin.
TEST_F(C4Processor, DataRomHoldsTheMathsTables)
{
    struct Entry {
        uint32_t Index, Value;
    };
    const Entry entries[] = {
        {0x000, 0xFFFFFF},                                       // Div(0) truncated
        {0x001, 0x800000}, {0x002, 0x400000}, {0x003, 0x2AAAAA}, // 8388608 / 3 = 2796202.67
        {0x0FF, 0x008080},                                       // documented end
        {0x100, 0x000000}, {0x104, 0x200000},                    // sqrt 4 = 2
        {0x110, 0x400000},                                       // sqrt 16 = 4
        {0x1FF, 0xFF7FDF},                                       // documented end
        {0x200, 0x000000}, {0x240, 0xB504F3}, // sin 45 = 0.70710678 x 16777216 = 11863283.2
        {0x27F, 0xFFFB10},                    // documented end
        {0x280, 0x000000}, {0x2C0, 0x2AAAAA}, // asin 0.5 = 30 degrees: 8388608 / 90 x 30 = 2796202.67
        {0x2FF, 0x75CEB4},                    // documented end
        {0x300, 0x000000}, {0x340, 0x010000}, // tan 45 = 1
        {0x37F, 0x517BB5},                    // documented end
        {0x380, 0xFFFFFF},                    // Cos(0) truncated
        {0x3C0, 0xB504F3},                    // cos 45 = sin 45
        {0x3FF, 0x03243A},                    // documented end
    };
    Place(0, 0, {0x7061, 0x6008, C4_STOP});
    for (const Entry& e : entries) {
        SetR(1, e.Index);
        Run(0, 0);
        EXPECT_EQ(C4.A, e.Value) << std::hex << e.Index;
        EXPECT_EQ(KorC4DataRom(e.Index), e.Value) << std::hex << e.Index;
    }
}

// Reading cartridge ROM: mov ext_ptr, A; movb ext_dta, [ext_ptr]; finish; inc ext_ptr.
TEST_F(C4Processor, ReadsCartridgeRomThroughExtPtr)
{
    MemoryMap.RomImage[0x10100] = 0x5A; // LoROM $02:8100, past the program
    MemoryMap.RomImage[0x10101] = 0xC3;
    SetR(0, 0x028100);
    // mov A, R0; mov ext_ptr, A; ext_dta <- [ext_ptr]; finish; mov A, ext_dta; mov R1, A;
    // inc ext_ptr; ext_dta <- [ext_ptr]; finish; mov A, ext_dta; mov R2, A; stop
    Place(0, 0,
          {C4_MOV_A_R0, 0xE013, 0x612E, 0x1C00, 0x6003, 0xE061, 0x4000, 0x612E, 0x1C00, 0x6003, 0xE062,
           C4_STOP});
    Run(0, 0);
    EXPECT_EQ(R(1), 0x5Au);
    EXPECT_EQ(R(2), 0xC3u);
    EXPECT_EQ(C4.ExtPtr, 0x028101u);
}

// xchg R1, A swaps them; mov MH/ML/ram_ptr, A and back keep 24 bits.
TEST_F(C4Processor, ExchangeAndRegisterMoves)
{
    SetR(0, 1);
    SetR(1, 2);
    Place(0, 0, {C4_MOV_A_R0, 0xF061, C4_STOP});
    Run(0, 0);
    EXPECT_EQ(C4.A, 2u);
    EXPECT_EQ(R(1), 1u);

    // mov A, R0 ($ABCDEF); mov MH, A; mov A, $00; mov A, MH; mov R2, A
    SetR(0, 0xABCDEF);
    Place(0, 0, {C4_MOV_A_R0, 0xE001, 0x6400, 0x6001, 0xE062, C4_STOP});
    Run(0, 0);
    EXPECT_EQ(R(2), 0xABCDEFu);
}

// The documented self tests at page $0E, written out as programs there and run by the processor
// (the high-level routines that otherwise answer these entry points switched off):
// test_set_r0_to_0Nh at word 4 x N: mov A, N; mov R0, A; stop; nop.
TEST_F(C4Processor, SetR0FunctionsSetR0ToTheirNumber)
{
    KorC4SetHighLevel(false);
    for (uint16_t n = 0; n < 16; n++)
        Place(0x0E, 4 * n, {uint16_t(0x6400 + n), 0xE060, C4_STOP, 0x0000});
    for (uint8_t n = 0; n < 16; n++) {
        SetR(0, 0xFFFFFF);
        Run(0x0E, 4 * n);
        EXPECT_EQ(R(0), n);
    }
}

// test_square at $0E:54: R1:R2 = R0 x R0 (signed, 48 bits: R1 the upper half).
TEST_F(C4Processor, SquareFunction)
{
    KorC4SetHighLevel(false);
    // mov A, R0; smul MH:ML, A, R0; nop; mov A, MH; mov R1, A; mov A, ML; mov R2, A; stop
    Place(0x0E, 0x54, {C4_MOV_A_R0, 0x9860, 0x0000, 0x6001, 0xE061, 0x6002, 0xE062, C4_STOP});
    struct Case {
        uint32_t R0, High, Low;
    };
    const Case cases[] = {
        {0x000003, 0x000000, 0x000009}, // 9
        {0x001000, 0x000001, 0x000000}, // $1000^2 = 2^24
        {0xFFFFFE, 0x000000, 0x000004}, // (-2)^2 = 4
        {0x800000, 0x400000, 0x000000}, // (-2^23)^2 = 2^46: upper half 2^22
        {0x7FFFFF, 0x3FFFFF, 0x000001}, // (2^23 - 1)^2 = 2^46 - 2^24 + 1
    };
    for (const Case& c : cases) {
        SetR(0, c.R0);
        Run(0x0E, 0x54);
        EXPECT_EQ(R(1), c.High) << std::hex << c.R0;
        EXPECT_EQ(R(2), c.Low) << std::hex << c.R0;
    }
}

// test_immediate_register at $0E:5C copies the sixteen constant operands $50-$5F to the first $30
// RAM bytes, three bytes each, low byte first: $000000, $FFFFFF, $00FF00, $FF0000, $00FFFF,
// $FFFF00, $800000, $7FFFFF, $008000, $007FFF, $FF7FFF, $FFFF7F, $010000, $FEFFFF, $000100,
// $00FEFF.
TEST_F(C4Processor, ImmediateRegisterFunctionCopiesTheConstants)
{
    KorC4SetHighLevel(false);
    // mov A, 0; mov ram_ptr, A; then per constant k: mov A, $50 + k; mov ram_dta, A;
    // lsb/mid/msb -> [ram_ptr + 3k + 0/1/2]; finally stop.
    std::vector<uint16_t> program = {0x6400, 0xE01C};
    for (uint16_t k = 0; k < 16; k++) {
        const uint16_t at = 3 * k;
        program.insert(program.end(), {uint16_t(0x6050 + k), 0xE00C, uint16_t(0xEC00 + at),
                                       uint16_t(0xED00 + at + 1), uint16_t(0xEE00 + at + 2)});
    }
    program.push_back(C4_STOP);
    for (size_t i = 0; i < program.size(); i++)
        Place(0x0E, 0x5C + uint32_t(i), {program[i]});
    for (uint32_t i = 0; i < 0x40; i++)
        Write(0x6000 + i, 0x5A);
    Run(0x0E, 0x5C);
    const uint8_t table[48] = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,
                               0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F,
                               0x00, 0x80, 0x00, 0xFF, 0x7F, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF,
                               0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFE, 0x00, 0x01, 0x00, 0xFF, 0xFE, 0x00};
    for (uint32_t i = 0; i < 48; i++)
        EXPECT_EQ(Read(0x6000 + i), table[i]) << i;
    EXPECT_EQ(Read(0x6030), 0x5A);
}

} // namespace
