// The SPC700 opcode map: one handler and one cycle count per opcode, laid out as in the datasheet
// (16 per row, the row's high nibble in the comment), and the step that runs one instruction.
//
// Hardware facts: every opcode is defined; SLEEP ($EF) and STOP ($FF) share a handler.
// Simplifications: an instruction costs its base cycles, charged before it runs, plus two cycles for
// a taken conditional branch; bus timing within an instruction is not modelled.
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"
#include "core/sound/spc700.h"
#include "core/sound/spc700_alu.h"
#include "core/sound/spc700_bits.h"
#include "core/sound/spc700_flow.h"
#include "core/sound/spc700_move.h"
#include "core/sound/spc700_word.h"

namespace {

using Imm = ModeImm;
using Dp = ModeDp;
using DpX = ModeDpX;
using DpY = ModeDpY;
using IX = ModeIndX;
using Abs = ModeAbs;
using AbsX = ModeAbsX;
using AbsY = ModeAbsY;
using IdxInd = ModeDpXInd;
using IndIdx = ModeDpIndY;

// Each alias names one handler instantiation, so a table cell such as Or<Dp> is a constant
// function pointer. CmpX and CmpY pass REG_X or REG_Y as OpAluRegister's third argument, and the
// other six leave it at its default.
template <class M> constexpr SpcHandler Or = &OpAluRegister<AluOr, M>;
template <class M> constexpr SpcHandler And = &OpAluRegister<AluAnd, M>;
template <class M> constexpr SpcHandler Eor = &OpAluRegister<AluEor, M>;
template <class M> constexpr SpcHandler Cmp = &OpAluRegister<AluCmp, M>;
template <class M> constexpr SpcHandler Adc = &OpAluRegister<AluAdc, M>;
template <class M> constexpr SpcHandler Sbc = &OpAluRegister<AluSbc, M>;
template <class M> constexpr SpcHandler CmpX = &OpAluRegister<AluCmp, M, REG_X>;
template <class M> constexpr SpcHandler CmpY = &OpAluRegister<AluCmp, M, REG_Y>;
// These three are parameterised by the operation, not by the mode. Each gives one handler per
// operation; for example, DpDp<AluOr> fills $09 and XY<AluOr> fills $19.
template <class Op> constexpr SpcHandler DpDp = &OpAluDpDp<Op>;
template <class Op> constexpr SpcHandler DpImm = &OpAluDpImm<Op>;
template <class Op> constexpr SpcHandler XY = &OpAluXY<Op>;

// The read-modify-write forms on memory share OpModify, so shifts and INC/DEC differ only by the
// operation type.
template <class M> constexpr SpcHandler Asl = &OpModify<ShiftAsl, M>;
template <class M> constexpr SpcHandler Lsr = &OpModify<ShiftLsr, M>;
template <class M> constexpr SpcHandler Rol = &OpModify<ShiftRol, M>;
template <class M> constexpr SpcHandler Ror = &OpModify<ShiftRor, M>;
template <class M> constexpr SpcHandler Inc = &OpModify<StepInc, M>;
template <class M> constexpr SpcHandler Dec = &OpModify<StepDec, M>;
// The register forms share OpModifyRegister. The shifts exist only for A, while IncR and DecR are
// used for A, X and Y, for example DecR<REG_X> at $1D and IncR<REG_A> at $BC.
constexpr SpcHandler AslA = &OpModifyRegister<ShiftAsl, REG_A>;
constexpr SpcHandler LsrA = &OpModifyRegister<ShiftLsr, REG_A>;
constexpr SpcHandler RolA = &OpModifyRegister<ShiftRol, REG_A>;
constexpr SpcHandler RorA = &OpModifyRegister<ShiftRor, REG_A>;
template <SpcRegister R> constexpr SpcHandler IncR = &OpModifyRegister<StepInc, R>;
template <SpcRegister R> constexpr SpcHandler DecR = &OpModifyRegister<StepDec, R>;

// Loads set N and Z and stores set no flags. DpY appears only in StX<DpY> at $D9 and LdX<DpY> at
// $F9.
template <class M> constexpr SpcHandler LdA = &OpLoad<M, REG_A>;
template <class M> constexpr SpcHandler LdX = &OpLoad<M, REG_X>;
template <class M> constexpr SpcHandler LdY = &OpLoad<M, REG_Y>;
template <class M> constexpr SpcHandler StA = &OpStore<M, REG_A>;
template <class M> constexpr SpcHandler StX = &OpStore<M, REG_X>;
template <class M> constexpr SpcHandler StY = &OpStore<M, REG_Y>;
// Argument order is target first. Mov<REG_X, REG_SP> at $9D sets N and Z, while Mov<REG_SP, REG_X>
// at $BD leaves the flags alone because OpTransfer skips them for an SP target.
template <SpcRegister To, SpcRegister From> constexpr SpcHandler Mov = &OpTransfer<To, From>;
template <SpcRegister R> constexpr SpcHandler Push = &OpPush<R>;
template <SpcRegister R> constexpr SpcHandler Pop = &OpPop<R>;

// Bit-numbered handlers follow a fixed layout. Set1<B> sits at (B << 5) | $02 and Clr1<B> at (B <<
// 5) | $12, and Bbs and Bbc sit one column to the right. For example, Set1<3> is at $62 and Bbc<3>
// at $73. Tcall<N> is at (N << 4) | $01.
template <SpcCondition C> constexpr SpcHandler Br = &OpBranch<C>;
template <int B> constexpr SpcHandler Set1 = &OpSetBit<B, true>;
template <int B> constexpr SpcHandler Clr1 = &OpSetBit<B, false>;
template <int B> constexpr SpcHandler Bbs = &OpBranchOnBit<B, true>;
template <int B> constexpr SpcHandler Bbc = &OpBranchOnBit<B, false>;
template <int N> constexpr SpcHandler Tcall = &OpTcall<N>;
// The carry-bit operation picks the handler, and all six live in column A of even rows.
template <SpcCarryOp Op> constexpr SpcHandler Bit = &OpCarryBit<Op>;

// Paired instructions share one template. Setp and Clrp differ by a bool, and Notc is OpCarry<-1>
// at $ED beside Clrc and Setc. Mov1 and Not1 differ only in their bool, and Cbne and CbneX only in
// their direct-page mode.
constexpr SpcHandler Clrp = &OpSetDirectPage<false>;
constexpr SpcHandler Setp = &OpSetDirectPage<true>;
constexpr SpcHandler Clrc = &OpCarry<0>;
constexpr SpcHandler Setc = &OpCarry<1>;
constexpr SpcHandler Notc = &OpCarry<-1>;
constexpr SpcHandler Ei = &OpInterrupts<true>;
constexpr SpcHandler Di = &OpInterrupts<false>;
constexpr SpcHandler Tset1 = &OpTestAndSet<true>;
constexpr SpcHandler Tclr1 = &OpTestAndSet<false>;
constexpr SpcHandler Mov1 = &OpWriteBit<false>;
constexpr SpcHandler Not1 = &OpWriteBit<true>;
constexpr SpcHandler Incw = &OpStepWord<1>;
constexpr SpcHandler Decw = &OpStepWord<-1>;
constexpr SpcHandler Cbne = &OpCompareBranch<Dp>;
constexpr SpcHandler CbneX = &OpCompareBranch<DpX>;

} // namespace

// clang-format off
const SpcHandler SpcOpcodeTable[256] = {
/* 0x */ OpNop,  Tcall<0>,  Set1<0>, Bbs<0>, Or<Dp>,   Or<Abs>,   Or<IX>,    Or<IdxInd>,  Or<Imm>,     DpDp<AluOr>,  Bit<CARRY_OR>,      Asl<Dp>,    Asl<Abs>,   OpPushPsw,       Tset1,          OpBrk,
/* 1x */ Br<COND_PL>, Tcall<1>, Clr1<0>, Bbc<0>, Or<DpX>, Or<AbsX>, Or<AbsY>, Or<IndIdx>, DpImm<AluOr>, XY<AluOr>, Decw,          Asl<DpX>,   AslA,       DecR<REG_X>,     CmpX<Abs>,      OpJmpIndexed,
/* 2x */ Clrp,   Tcall<2>,  Set1<1>, Bbs<1>, And<Dp>,  And<Abs>,  And<IX>,   And<IdxInd>, And<Imm>,    DpDp<AluAnd>, Bit<CARRY_OR_NOT>,  Rol<Dp>,    Rol<Abs>,   Push<REG_A>,     Cbne,           OpBra,
/* 3x */ Br<COND_MI>, Tcall<3>, Clr1<1>, Bbc<1>, And<DpX>, And<AbsX>, And<AbsY>, And<IndIdx>, DpImm<AluAnd>, XY<AluAnd>, Incw,        Rol<DpX>,   RolA,       IncR<REG_X>,     CmpX<Dp>,       OpCall,
/* 4x */ Setp,   Tcall<4>,  Set1<2>, Bbs<2>, Eor<Dp>,  Eor<Abs>,  Eor<IX>,   Eor<IdxInd>, Eor<Imm>,    DpDp<AluEor>, Bit<CARRY_AND>,     Lsr<Dp>,    Lsr<Abs>,   Push<REG_X>,     Tclr1,          OpPcall,
/* 5x */ Br<COND_VC>, Tcall<5>, Clr1<2>, Bbc<2>, Eor<DpX>, Eor<AbsX>, Eor<AbsY>, Eor<IndIdx>, DpImm<AluEor>, XY<AluEor>, OpCmpw,      Lsr<DpX>,   LsrA,       Mov<REG_X, REG_A>, CmpY<Abs>,    OpJmpAbs,
/* 6x */ Clrc,   Tcall<6>,  Set1<3>, Bbs<3>, Cmp<Dp>,  Cmp<Abs>,  Cmp<IX>,   Cmp<IdxInd>, Cmp<Imm>,    DpDp<AluCmp>, Bit<CARRY_AND_NOT>, Ror<Dp>,    Ror<Abs>,   Push<REG_Y>,     OpDbnzDp,       OpRet,
/* 7x */ Br<COND_VS>, Tcall<7>, Clr1<3>, Bbc<3>, Cmp<DpX>, Cmp<AbsX>, Cmp<AbsY>, Cmp<IndIdx>, DpImm<AluCmp>, XY<AluCmp>, OpAddw,      Ror<DpX>,   RorA,       Mov<REG_A, REG_X>, CmpY<Dp>,     OpReti,
/* 8x */ Setc,   Tcall<8>,  Set1<4>, Bbs<4>, Adc<Dp>,  Adc<Abs>,  Adc<IX>,   Adc<IdxInd>, Adc<Imm>,    DpDp<AluAdc>, Bit<CARRY_EOR>,     Dec<Dp>,    Dec<Abs>,   LdY<Imm>,        OpPopPsw,       OpStoreDpImm,
/* 9x */ Br<COND_CC>, Tcall<9>, Clr1<4>, Bbc<4>, Adc<DpX>, Adc<AbsX>, Adc<AbsY>, Adc<IndIdx>, DpImm<AluAdc>, XY<AluAdc>, OpSubw,      Dec<DpX>,   DecR<REG_A>, Mov<REG_X, REG_SP>, OpDiv,      OpXcn,
/* Ax */ Ei,     Tcall<10>, Set1<5>, Bbs<5>, Sbc<Dp>,  Sbc<Abs>,  Sbc<IX>,   Sbc<IdxInd>, Sbc<Imm>,    DpDp<AluSbc>, Bit<CARRY_MOV>,     Inc<Dp>,    Inc<Abs>,   CmpY<Imm>,       Pop<REG_A>,     OpStoreIncX,
/* Bx */ Br<COND_CS>, Tcall<11>, Clr1<5>, Bbc<5>, Sbc<DpX>, Sbc<AbsX>, Sbc<AbsY>, Sbc<IndIdx>, DpImm<AluSbc>, XY<AluSbc>, OpMovwLoad, Inc<DpX>,   IncR<REG_A>, Mov<REG_SP, REG_X>, OpDecimalAdjust<false>, OpLoadIncX,
/* Cx */ Di,     Tcall<12>, Set1<6>, Bbs<6>, StA<Dp>,  StA<Abs>,  StA<IX>,   StA<IdxInd>, CmpX<Imm>,   StX<Abs>,     Mov1,               StY<Dp>,    StY<Abs>,   LdX<Imm>,        Pop<REG_X>,     OpMul,
/* Dx */ Br<COND_NE>, Tcall<13>, Clr1<6>, Bbc<6>, StA<DpX>, StA<AbsX>, StA<AbsY>, StA<IndIdx>, StX<Dp>,   StX<DpY>,     OpMovwStore,        StY<DpX>,   DecR<REG_Y>, Mov<REG_A, REG_Y>, CbneX,        OpDecimalAdjust<true>,
/* Ex */ OpClrv, Tcall<14>, Set1<7>, Bbs<7>, LdA<Dp>,  LdA<Abs>,  LdA<IX>,   LdA<IdxInd>, LdA<Imm>,    LdX<Abs>,     Not1,               LdY<Dp>,    LdY<Abs>,   Notc,            Pop<REG_Y>,     OpSleep,
/* Fx */ Br<COND_EQ>, Tcall<15>, Clr1<7>, Bbc<7>, LdA<DpX>, LdA<AbsX>, LdA<AbsY>, LdA<IndIdx>, LdX<Dp>,   LdX<DpY>,     OpMoveDpDp,         LdY<DpX>,   IncR<REG_Y>, Mov<REG_Y, REG_A>, OpDbnzY,      OpSleep,
};

// The layout matches SpcOpcodeTable, so a cell's row and column give its opcode. For example, $9E
// (DIV) costs 12 and $CF (MUL) costs 9. Taken-branch extras are not included here.
const uint8_t SpcBaseCycles[256] = {
/* 0x */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 6, 8,
/* 1x */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 4, 6,
/* 2x */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 5, 4,
/* 3x */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 3, 8,
/* 4x */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 6, 6,
/* 5x */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 4, 5, 2, 2, 4, 3,
/* 6x */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 5, 5,
/* 7x */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3, 6,
/* 8x */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 2, 4, 5,
/* 9x */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 12, 5,
/* Ax */ 3, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 2, 4, 4,
/* Bx */ 2, 8, 4, 5, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3, 4,
/* Cx */ 3, 8, 4, 5, 4, 5, 4, 7, 2, 5, 6, 4, 5, 2, 4, 9,
/* Dx */ 2, 8, 4, 5, 5, 6, 6, 7, 4, 5, 4, 5, 2, 2, 6, 3,
/* Ex */ 2, 8, 4, 5, 3, 4, 3, 6, 2, 4, 5, 3, 4, 3, 4, 3,
/* Fx */ 2, 8, 4, 5, 4, 5, 5, 6, 3, 4, 5, 4, 2, 2, 4, 3,
};
// clang-format on

int32_t SpcCycles[256];

// One call runs one instruction, or one step of the bus-cycle core while SpcBusCycles is nonzero.
// Both paths share this entry point, so callers need not know which core is active.
void KorSpcStep()
{
    // The bus-cycle path returns early, so ApuClock and the opcode table are left alone while it
    // is in use.
    if (SpcBusCycles) {
        KorSmpStep();
        // The sound DSP catches up only once the bus cycle reaches SdspDueCycle, and then in whole
        // samples up to that cycle.
        if (SmpBus.Cycle >= SdspDueCycle) KorSdspRunWholeSamples(SmpBus.Cycle);
        return;
    }
    // The opcode byte is read straight through PcPtr, not through KorSpcRead, so fetching it
    // triggers no I/O side effect.
    uint8_t opcode = *SpcCore.PcPtr;
    // The cost is charged before the handler runs, so any clock check inside the handler already
    // includes this instruction. The cost comes from SpcCycles, not from SpcBaseCycles.
    APU.ApuClock += SpcCycles[opcode];
    // The step does not advance PC. Each handler moves it itself through SpcJump, for example to
    // pc + M::Length in OpLoad.
    SpcOpcodeTable[opcode]();
}
