// The bus-cycle SPC700's opcode map and its step: each instruction as its sequence of bus cycles.
// Every cycle is a read, a write or an internal cycle; one-byte instructions read the byte after
// the opcode and discard it.
#include "core/sound/smp_ops_alu.h"
#include "core/sound/smp_ops_flow.h"

namespace {

using namespace smp;
using SmpHandler = void (*)();

// Internal cycles of each opcode that take I/O wait states (fullsnes' table).
// clang-format off
constexpr uint8_t IO_TIMED_INTERNAL_CYCLES[256] = {
    0,3,0,1,0,0,0,1,0,0,1,0,0,1,0,2, 2,3,0,3,1,1,1,1,0,0,0,1,0,0,0,1,
    0,3,0,1,0,0,0,1,0,0,1,0,0,1,3,2, 0,3,0,3,1,1,1,1,0,0,0,1,0,0,0,3,
    0,3,0,1,0,0,0,1,0,0,0,0,0,1,0,3, 2,3,0,3,1,1,1,1,0,0,0,1,0,0,0,0,
    0,3,0,1,0,0,0,1,0,1,0,0,0,1,2,1, 0,3,0,3,1,1,1,1,1,1,1,1,0,0,0,1,
    0,3,0,1,0,0,0,1,0,0,1,0,0,0,1,0, 2,3,0,3,1,1,1,1,0,0,1,1,0,0,10,3,
    1,3,0,1,0,0,0,1,0,0,0,0,0,0,1,1, 0,3,0,3,1,1,1,1,0,0,1,1,0,0,1,1,
    1,3,0,1,0,0,0,1,0,0,1,0,0,0,1,7, 2,3,0,3,1,1,1,1,0,1,0,1,0,0,4,1,
    0,3,0,1,0,0,0,1,0,0,0,0,0,1,1,0, 0,3,0,3,1,1,1,1,0,1,0,1,0,0,3,0,
};

// Each handler runs every cycle after the opcode fetch and leaves Pc at the next instruction.
// Columns 2 and 3 take their bit number from the row pair: $02 sets bit 0 and $12 clears it, up to
// $E2 and $F2 for bit 7. $EF and $FF share the Sleep handler.
const SmpHandler OPCODES[256] = {
/* 0x */ Nop, Tcall<0>, ChangeBit<0, true>, BranchOnBit<0, true>, AluA<AluOr, DP>, AluA<AluOr, ABS>, AluA<AluOr, INDX>, AluA<AluOr, DPXIND>,
         AluA<AluOr, IMM>, AluDpDp<AluOr>, OrCarry<false>, Modify<ShiftAsl, DP>, Modify<ShiftAsl, ABS>, PushPsw, TestAndChangeBits<true>, Break,
/* 1x */ BranchIf<IF_PLUS>, Tcall<1>, ChangeBit<0, false>, BranchOnBit<0, false>, AluA<AluOr, DPX>, AluA<AluOr, ABSX>, AluA<AluOr, ABSY>, AluA<AluOr, DPINDY>,
         AluDpImm<AluOr>, AluXY<AluOr>, StepWord<-1>, Modify<ShiftAsl, DPX>, ModifyReg<ShiftAsl, REGISTER_A>, ModifyReg<StepDec, REGISTER_X>, Compare<REGISTER_X, ABS>, JumpIndexed,
/* 2x */ SetPage<false>, Tcall<2>, ChangeBit<1, true>, BranchOnBit<1, true>, AluA<AluAnd, DP>, AluA<AluAnd, ABS>, AluA<AluAnd, INDX>, AluA<AluAnd, DPXIND>,
         AluA<AluAnd, IMM>, AluDpDp<AluAnd>, OrCarry<true>, Modify<ShiftRol, DP>, Modify<ShiftRol, ABS>, PushReg<REGISTER_A>, CompareBranch<false>, BranchAlways,
/* 3x */ BranchIf<IF_MINUS>, Tcall<3>, ChangeBit<1, false>, BranchOnBit<1, false>, AluA<AluAnd, DPX>, AluA<AluAnd, ABSX>, AluA<AluAnd, ABSY>, AluA<AluAnd, DPINDY>,
         AluDpImm<AluAnd>, AluXY<AluAnd>, StepWord<1>, Modify<ShiftRol, DPX>, ModifyReg<ShiftRol, REGISTER_A>, ModifyReg<StepInc, REGISTER_X>, Compare<REGISTER_X, DP>, Call,
/* 4x */ SetPage<true>, Tcall<4>, ChangeBit<2, true>, BranchOnBit<2, true>, AluA<AluEor, DP>, AluA<AluEor, ABS>, AluA<AluEor, INDX>, AluA<AluEor, DPXIND>,
         AluA<AluEor, IMM>, AluDpDp<AluEor>, AndCarry<false>, Modify<ShiftLsr, DP>, Modify<ShiftLsr, ABS>, PushReg<REGISTER_X>, TestAndChangeBits<false>, PageCall,
/* 5x */ BranchIf<IF_NO_OVERFLOW>, Tcall<5>, ChangeBit<2, false>, BranchOnBit<2, false>, AluA<AluEor, DPX>, AluA<AluEor, ABSX>, AluA<AluEor, ABSY>, AluA<AluEor, DPINDY>,
         AluDpImm<AluEor>, AluXY<AluEor>, Cmpw, Modify<ShiftLsr, DPX>, ModifyReg<ShiftLsr, REGISTER_A>, Transfer<REGISTER_X, REGISTER_A>, Compare<REGISTER_Y, ABS>, Jump,
/* 6x */ SetCarry<0>, Tcall<6>, ChangeBit<3, true>, BranchOnBit<3, true>, AluA<AluCmp, DP>, AluA<AluCmp, ABS>, AluA<AluCmp, INDX>, AluA<AluCmp, DPXIND>,
         AluA<AluCmp, IMM>, AluDpDp<AluCmp>, AndCarry<true>, Modify<ShiftRor, DP>, Modify<ShiftRor, ABS>, PushReg<REGISTER_Y>, DecrementBranchDp, Return,
/* 7x */ BranchIf<IF_OVERFLOW>, Tcall<7>, ChangeBit<3, false>, BranchOnBit<3, false>, AluA<AluCmp, DPX>, AluA<AluCmp, ABSX>, AluA<AluCmp, ABSY>, AluA<AluCmp, DPINDY>,
         AluDpImm<AluCmp>, AluXY<AluCmp>, Addw, Modify<ShiftRor, DPX>, ModifyReg<ShiftRor, REGISTER_A>, Transfer<REGISTER_A, REGISTER_X>, Compare<REGISTER_Y, DP>, ReturnFromInterrupt,
/* 8x */ SetCarry<1>, Tcall<8>, ChangeBit<4, true>, BranchOnBit<4, true>, AluA<AluAdc, DP>, AluA<AluAdc, ABS>, AluA<AluAdc, INDX>, AluA<AluAdc, DPXIND>,
         AluA<AluAdc, IMM>, AluDpDp<AluAdc>, EorCarry, Modify<StepDec, DP>, Modify<StepDec, ABS>, Load<REGISTER_Y, IMM>, PopPsw, StoreDpImm,
/* 9x */ BranchIf<IF_NO_CARRY>, Tcall<9>, ChangeBit<4, false>, BranchOnBit<4, false>, AluA<AluAdc, DPX>, AluA<AluAdc, ABSX>, AluA<AluAdc, ABSY>, AluA<AluAdc, DPINDY>,
         AluDpImm<AluAdc>, AluXY<AluAdc>, Subw, Modify<StepDec, DPX>, ModifyReg<StepDec, REGISTER_A>, Transfer<REGISTER_X, REGISTER_SP>, Div, Xcn,
/* Ax */ SetInterrupt<true>, Tcall<10>, ChangeBit<5, true>, BranchOnBit<5, true>, AluA<AluSbc, DP>, AluA<AluSbc, ABS>, AluA<AluSbc, INDX>, AluA<AluSbc, DPXIND>,
         AluA<AluSbc, IMM>, AluDpDp<AluSbc>, LoadCarry, Modify<StepInc, DP>, Modify<StepInc, ABS>, Compare<REGISTER_Y, IMM>, PopReg<REGISTER_A>, StoreIncrementX,
/* Bx */ BranchIf<IF_CARRY>, Tcall<11>, ChangeBit<5, false>, BranchOnBit<5, false>, AluA<AluSbc, DPX>, AluA<AluSbc, ABSX>, AluA<AluSbc, ABSY>, AluA<AluSbc, DPINDY>,
         AluDpImm<AluSbc>, AluXY<AluSbc>, MovwLoad, Modify<StepInc, DPX>, ModifyReg<StepInc, REGISTER_A>, Transfer<REGISTER_SP, REGISTER_X>, DecimalAdjust<false>, LoadIncrementX,
/* Cx */ SetInterrupt<false>, Tcall<12>, ChangeBit<6, true>, BranchOnBit<6, true>, Store<REGISTER_A, DP>, Store<REGISTER_A, ABS>, Store<REGISTER_A, INDX>, Store<REGISTER_A, DPXIND>,
         Compare<REGISTER_X, IMM>, Store<REGISTER_X, ABS>, StoreCarry, Store<REGISTER_Y, DP>, Store<REGISTER_Y, ABS>, Load<REGISTER_X, IMM>, PopReg<REGISTER_X>, Mul,
/* Dx */ BranchIf<IF_NOT_ZERO>, Tcall<13>, ChangeBit<6, false>, BranchOnBit<6, false>, Store<REGISTER_A, DPX>, Store<REGISTER_A, ABSX>, Store<REGISTER_A, ABSY>, StoreIndirectY,
         Store<REGISTER_X, DP>, Store<REGISTER_X, DPY>, MovwStore, Store<REGISTER_Y, DPX>, ModifyReg<StepDec, REGISTER_Y>, Transfer<REGISTER_A, REGISTER_Y>, CompareBranch<true>, DecimalAdjust<true>,
/* Ex */ ClearOverflow, Tcall<14>, ChangeBit<7, true>, BranchOnBit<7, true>, Load<REGISTER_A, DP>, Load<REGISTER_A, ABS>, Load<REGISTER_A, INDX>, Load<REGISTER_A, DPXIND>,
         Load<REGISTER_A, IMM>, Load<REGISTER_X, ABS>, InvertBit, Load<REGISTER_Y, DP>, Load<REGISTER_Y, ABS>, InvertCarry, PopReg<REGISTER_Y>, Sleep,
/* Fx */ BranchIf<IF_ZERO>, Tcall<15>, ChangeBit<7, false>, BranchOnBit<7, false>, Load<REGISTER_A, DPX>, Load<REGISTER_A, ABSX>, Load<REGISTER_A, ABSY>, Load<REGISTER_A, DPINDY>,
         Load<REGISTER_X, DP>, Load<REGISTER_X, DPY>, MoveDpDp, Load<REGISTER_Y, DPX>, ModifyReg<StepInc, REGISTER_Y>, Transfer<REGISTER_Y, REGISTER_A>, DecrementBranchY, Sleep,
};
// clang-format on

} // namespace

void KorSmpStep()
{
    // While a loop is parked, KorSmpCountParkedPasses may stand in for whole passes and return
    // true, which ends this step without a fetch. A false return means the loop was unparked, and
    // an instruction runs now.
    if (SmpLoopParked && KorSmpCountParkedPasses()) return;
    // Recomputed every instruction, so a trace installed or removed between steps takes effect at
    // once. A TEST write inside an instruction recomputes it on its own.
    KorSmpCheckSlowCycles();
    // The core keeps its own Pc while the instruction runs and hands it back through SpcJump at
    // the end.
    Pc = SpcPc();
    // While halted, each step spends two internal cycles, so the SPC700's clock and everything
    // hooked to it keep moving.
    if (SmpBus.Halted) { // SLEEP and STOP wait for a reset
        Idle();
        Idle();
        // A halted step never reaches the instruction path below, so its clocks are committed
        // here.
        CommitClocks();
        return;
    }
    const uint8_t opcode = Fetch();
    // This many of the opcode's internal cycles take the I/O wait states. SlowIdle counts the
    // number down, and a taken conditional branch adds two.
    IoInternalLeft = IO_TIMED_INTERNAL_CYCLES[opcode];
    // Cleared for each instruction. Only a branch to an earlier address sets it, and only then is
    // the pass compared for parking.
    BranchedBack = false;
    OPCODES[opcode]();
    // Pending fast-path clocks join SmpBus.Cycle before the loop check, which reads SmpBus.Cycle
    // to measure how long the pass took.
    CommitClocks();
    if (BranchedBack) KorSmpTakeLoopPass();
    // Writes the final Pc back for the next step.
    SpcJump(Pc);
}
