// The opcode map, written once and instantiated for the four combinations of M and X and for the
// CPU state type the handlers run on. Handlers that do not depend on M or X are the same routine in
// all four tables; accumulator instructions follow M, index instructions follow X.
#pragma once
#include "core/cpu/handlers_control.h"
#include "core/cpu/handlers_memory.h"
#include "core/cpu/handlers_misc.h"
#include "core/cpu/handlers_stack.h"
#include "core/cpu/interrupts.h"

namespace cpu65816 {

// Addressing modes by their datasheet names.
using Imm = Immediate;
using Dp = Direct;
using DpLong = DirectIndirectLong;     // [dp]
using DpLongY = DirectIndirectLongY;   // [dp],Y
using Sr = StackRelative;              // sr,S
using SrIndY = StackRelativeIndirectY; // (sr,S),Y
using Abs = Absolute;
using AbsX = AbsoluteX;
using AbsY = AbsoluteY;
using Long = AbsoluteLong;
using LongX = AbsoluteLongX;

constexpr auto A = &CpuRegsRecord::A;
constexpr auto X = &CpuRegsRecord::X;
constexpr auto Y = &CpuRegsRecord::Y;
constexpr auto S = &CpuRegsRecord::S;
constexpr auto D = &CpuRegsRecord::D;

template <bool M8, bool X8, class Cpu = CpuState> struct OpcodeMap {
    static constexpr bool M16 = !M8;      // accumulator and memory operands are 16-bit
    static constexpr bool X16 = !X8;      // index registers are 16-bit
    static constexpr bool Emu = M8 && X8; // the table emulation mode runs on

    using DpX = DirectX<Emu>;
    using DpY = DirectY<Emu>;
    using DpInd = DirectIndirect<Emu>;   // (dp)
    using DpXInd = DirectXIndirect<Emu>; // (dp,X)
    using DpIndY = DirectIndirectY<Emu>; // (dp),Y

    template <class Mode> static constexpr OpcodeHandler Ora = &ReadOp<Mode, OpOra, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler And = &ReadOp<Mode, OpAnd, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Eor = &ReadOp<Mode, OpEor, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Adc = &ReadOp<Mode, OpAdc, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Sbc = &ReadOp<Mode, OpSbc, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Cmp = &ReadOp<Mode, OpCmp, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Lda = &ReadOp<Mode, OpLda, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Bit = &ReadOp<Mode, OpBit, M16, Cpu>;
    static constexpr OpcodeHandler BitImm = &ReadOp<Imm, OpBitImmediate, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Ldx = &ReadOp<Mode, OpLdx, X16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Ldy = &ReadOp<Mode, OpLdy, X16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Cpx = &ReadOp<Mode, OpCpx, X16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Cpy = &ReadOp<Mode, OpCpy, X16, Cpu>;

    template <class Mode> static constexpr OpcodeHandler Sta = &WriteOp<Mode, OpSta, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Stz = &WriteOp<Mode, OpStz, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Stx = &WriteOp<Mode, OpStx, X16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Sty = &WriteOp<Mode, OpSty, X16, Cpu>;

    template <class Mode> static constexpr OpcodeHandler Asl = &ModifyOp<Mode, OpAsl, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Lsr = &ModifyOp<Mode, OpLsr, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Rol = &ModifyOp<Mode, OpRol, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Ror = &ModifyOp<Mode, OpRor, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Inc = &ModifyOp<Mode, OpInc, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Dec = &ModifyOp<Mode, OpDec, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Tsb = &ModifyOp<Mode, OpTsb, M16, Cpu>;
    template <class Mode> static constexpr OpcodeHandler Trb = &ModifyOp<Mode, OpTrb, M16, Cpu>;

    static constexpr OpcodeHandler AslA = &ModifyAccumulator<OpAsl, M16>;
    static constexpr OpcodeHandler LsrA = &ModifyAccumulator<OpLsr, M16>;
    static constexpr OpcodeHandler RolA = &ModifyAccumulator<OpRol, M16>;
    static constexpr OpcodeHandler RorA = &ModifyAccumulator<OpRor, M16>;
    static constexpr OpcodeHandler IncA = &ModifyAccumulator<OpInc, M16>;
    static constexpr OpcodeHandler DecA = &ModifyAccumulator<OpDec, M16>;
    static constexpr OpcodeHandler Inx = &ModifyIndex<X, OpInc, X16>;
    static constexpr OpcodeHandler Iny = &ModifyIndex<Y, OpInc, X16>;
    static constexpr OpcodeHandler Dex = &ModifyIndex<X, OpDec, X16>;
    static constexpr OpcodeHandler Dey = &ModifyIndex<Y, OpDec, X16>;

    static constexpr OpcodeHandler Tax = &Transfer<A, X, X16>;
    static constexpr OpcodeHandler Tay = &Transfer<A, Y, X16>;
    static constexpr OpcodeHandler Tsx = &Transfer<S, X, X16>;
    static constexpr OpcodeHandler Txy = &Transfer<X, Y, X16>;
    static constexpr OpcodeHandler Tyx = &Transfer<Y, X, X16>;
    static constexpr OpcodeHandler Txa = &Transfer<X, A, M16>;
    static constexpr OpcodeHandler Tya = &Transfer<Y, A, M16>;
    static constexpr OpcodeHandler Tcd = &Transfer<A, D, true>;
    static constexpr OpcodeHandler Tdc = &Transfer<D, A, true>;
    static constexpr OpcodeHandler Tsc = &Transfer<S, A, true>;
    static constexpr OpcodeHandler Tcs = &TransferToStack<A>;
    static constexpr OpcodeHandler Txs = &TransferToStack<X>;

    static constexpr OpcodeHandler Pha = &PushRegister<A, M16, Emu, Cpu>;
    static constexpr OpcodeHandler Phx = &PushRegister<X, X16, Emu, Cpu>;
    static constexpr OpcodeHandler Phy = &PushRegister<Y, X16, Emu, Cpu>;
    static constexpr OpcodeHandler Phd = &PushRegister<D, true, Emu, Cpu>;
    static constexpr OpcodeHandler Pla = &PullRegister<A, M16, Emu, Cpu>;
    static constexpr OpcodeHandler Plx = &PullRegister<X, X16, Emu, Cpu>;
    static constexpr OpcodeHandler Ply = &PullRegister<Y, X16, Emu, Cpu>;
    static constexpr OpcodeHandler Pld = &PullRegister<D, true, Emu, Cpu>;

    static constexpr OpcodeHandler Bpl = &Branch<IfPlus, Cpu>;
    static constexpr OpcodeHandler Bmi = &Branch<IfMinus, Cpu>;
    static constexpr OpcodeHandler Bvc = &Branch<IfOverflowClear, Cpu>;
    static constexpr OpcodeHandler Bvs = &Branch<IfOverflowSet, Cpu>;
    static constexpr OpcodeHandler Bcc = &Branch<IfCarryClear, Cpu>;
    static constexpr OpcodeHandler Bcs = &Branch<IfCarrySet, Cpu>;
    static constexpr OpcodeHandler Bne = &Branch<IfNotZero, Cpu>;
    static constexpr OpcodeHandler Beq = &Branch<IfZero, Cpu>;

    static constexpr OpcodeHandler Clc = &cpu65816::Clc;
    static constexpr OpcodeHandler Sec = &cpu65816::Sec;
    static constexpr OpcodeHandler Clv = &cpu65816::Clv;
    static constexpr OpcodeHandler Cli = &ChangeStatusBit<STATUS_IRQ_DISABLE, false>;
    static constexpr OpcodeHandler Sei = &ChangeStatusBit<STATUS_IRQ_DISABLE, true>;
    static constexpr OpcodeHandler Cld = &ChangeStatusBit<STATUS_DECIMAL, false>;
    static constexpr OpcodeHandler Sed = &ChangeStatusBit<STATUS_DECIMAL, true>;
    static constexpr OpcodeHandler Rep = &ChangeStatus<false, Cpu>;
    static constexpr OpcodeHandler Sep = &ChangeStatus<true, Cpu>;

    static constexpr OpcodeHandler Mvn = &BlockMove<1, X16, Cpu>;
    static constexpr OpcodeHandler Mvp = &BlockMove<-1, X16, Cpu>;

    static constexpr OpcodeHandler JmpAbs = &JmpAbsolute<Cpu>;
    static constexpr OpcodeHandler JmpInd = &JmpIndirect<Cpu>;
    static constexpr OpcodeHandler JmpXInd = &JmpIndexedIndirect<Cpu>;
    static constexpr OpcodeHandler Jml = &JmpLong<Cpu>;
    static constexpr OpcodeHandler JmlInd = &JmlIndirect<Cpu>;
    static constexpr OpcodeHandler Jsr = &JsrAbsolute<Emu, Cpu>;
    static constexpr OpcodeHandler JsrXInd = &JsrIndexedIndirect<Emu, Cpu>;

    static constexpr OpcodeHandler Brk = &cpu65816::Brk<Cpu>;
    static constexpr OpcodeHandler Cop = &cpu65816::Cop<Cpu>;
    static constexpr OpcodeHandler Rti = &cpu65816::Rti<Cpu>;
    static constexpr OpcodeHandler Php = &cpu65816::Php<Emu, Cpu>;
    static constexpr OpcodeHandler Plp = &cpu65816::Plp<Emu, Cpu>;
    static constexpr OpcodeHandler Phb = &cpu65816::Phb<Emu, Cpu>;
    static constexpr OpcodeHandler Phk = &cpu65816::Phk<Emu, Cpu>;
    static constexpr OpcodeHandler Plb = &cpu65816::Plb<Emu, Cpu>;
    static constexpr OpcodeHandler Pea = &cpu65816::Pea<Emu, Cpu>;
    static constexpr OpcodeHandler Pei = &cpu65816::Pei<Emu, Cpu>;
    static constexpr OpcodeHandler Per = &cpu65816::Per<Emu, Cpu>;
    static constexpr OpcodeHandler Bra = &cpu65816::Bra<Cpu>;
    static constexpr OpcodeHandler Jsl = &cpu65816::Jsl<Emu, Cpu>;
    static constexpr OpcodeHandler Rts = &cpu65816::Rts<Emu, Cpu>;
    static constexpr OpcodeHandler Rtl = &cpu65816::Rtl<Emu, Cpu>;
    static constexpr OpcodeHandler Xce = &cpu65816::Xce<Cpu>;
    static constexpr OpcodeHandler Wai = &cpu65816::Wai<Cpu>;

    static constexpr OpcodeTableArray Build()
    {
        return {{
            // clang-format off
/* 0x */ Brk, Ora<DpXInd>, Cop, Ora<Sr>, Tsb<Dp>, Ora<Dp>, Asl<Dp>, Ora<DpLong>, Php, Ora<Imm>, AslA, Phd, Tsb<Abs>, Ora<Abs>, Asl<Abs>, Ora<Long>,
/* 1x */ Bpl, Ora<DpIndY>, Ora<DpInd>, Ora<SrIndY>, Trb<Dp>, Ora<DpX>, Asl<DpX>, Ora<DpLongY>, Clc, Ora<AbsY>, IncA, Tcs, Trb<Abs>, Ora<AbsX>, Asl<AbsX>, Ora<LongX>,
/* 2x */ Jsr, And<DpXInd>, Jsl, And<Sr>, Bit<Dp>, And<Dp>, Rol<Dp>, And<DpLong>, Plp, And<Imm>, RolA, Pld, Bit<Abs>, And<Abs>, Rol<Abs>, And<Long>,
/* 3x */ Bmi, And<DpIndY>, And<DpInd>, And<SrIndY>, Bit<DpX>, And<DpX>, Rol<DpX>, And<DpLongY>, Sec, And<AbsY>, DecA, Tsc, Bit<AbsX>, And<AbsX>, Rol<AbsX>, And<LongX>,
/* 4x */ Rti, Eor<DpXInd>, Wdm, Eor<Sr>, Mvp, Eor<Dp>, Lsr<Dp>, Eor<DpLong>, Pha, Eor<Imm>, LsrA, Phk, JmpAbs, Eor<Abs>, Lsr<Abs>, Eor<Long>,
/* 5x */ Bvc, Eor<DpIndY>, Eor<DpInd>, Eor<SrIndY>, Mvn, Eor<DpX>, Lsr<DpX>, Eor<DpLongY>, Cli, Eor<AbsY>, Phy, Tcd, Jml, Eor<AbsX>, Lsr<AbsX>, Eor<LongX>,
/* 6x */ Rts, Adc<DpXInd>, Per, Adc<Sr>, Stz<Dp>, Adc<Dp>, Ror<Dp>, Adc<DpLong>, Pla, Adc<Imm>, RorA, Rtl, JmpInd, Adc<Abs>, Ror<Abs>, Adc<Long>,
/* 7x */ Bvs, Adc<DpIndY>, Adc<DpInd>, Adc<SrIndY>, Stz<DpX>, Adc<DpX>, Ror<DpX>, Adc<DpLongY>, Sei, Adc<AbsY>, Ply, Tdc, JmpXInd, Adc<AbsX>, Ror<AbsX>, Adc<LongX>,
/* 8x */ Bra, Sta<DpXInd>, Brl, Sta<Sr>, Sty<Dp>, Sta<Dp>, Stx<Dp>, Sta<DpLong>, Dey, BitImm, Txa, Phb, Sty<Abs>, Sta<Abs>, Stx<Abs>, Sta<Long>,
/* 9x */ Bcc, Sta<DpIndY>, Sta<DpInd>, Sta<SrIndY>, Sty<DpX>, Sta<DpX>, Stx<DpY>, Sta<DpLongY>, Tya, Sta<AbsY>, Txs, Txy, Stz<Abs>, Sta<AbsX>, Stz<AbsX>, Sta<LongX>,
/* Ax */ Ldy<Imm>, Lda<DpXInd>, Ldx<Imm>, Lda<Sr>, Ldy<Dp>, Lda<Dp>, Ldx<Dp>, Lda<DpLong>, Tay, Lda<Imm>, Tax, Plb, Ldy<Abs>, Lda<Abs>, Ldx<Abs>, Lda<Long>,
/* Bx */ Bcs, Lda<DpIndY>, Lda<DpInd>, Lda<SrIndY>, Ldy<DpX>, Lda<DpX>, Ldx<DpY>, Lda<DpLongY>, Clv, Lda<AbsY>, Tsx, Tyx, Ldy<AbsX>, Lda<AbsX>, Ldx<AbsY>, Lda<LongX>,
/* Cx */ Cpy<Imm>, Cmp<DpXInd>, Rep, Cmp<Sr>, Cpy<Dp>, Cmp<Dp>, Dec<Dp>, Cmp<DpLong>, Iny, Cmp<Imm>, Dex, Wai, Cpy<Abs>, Cmp<Abs>, Dec<Abs>, Cmp<Long>,
/* Dx */ Bne, Cmp<DpIndY>, Cmp<DpInd>, Cmp<SrIndY>, Pei, Cmp<DpX>, Dec<DpX>, Cmp<DpLongY>, Cld, Cmp<AbsY>, Phx, Stp, JmlInd, Cmp<AbsX>, Dec<AbsX>, Cmp<LongX>,
/* Ex */ Cpx<Imm>, Sbc<DpXInd>, Sep, Sbc<Sr>, Cpx<Dp>, Sbc<Dp>, Inc<Dp>, Sbc<DpLong>, Inx, Sbc<Imm>, Nop, Xba, Cpx<Abs>, Sbc<Abs>, Inc<Abs>, Sbc<Long>,
/* Fx */ Beq, Sbc<DpIndY>, Sbc<DpInd>, Sbc<SrIndY>, Pea, Sbc<DpX>, Inc<DpX>, Sbc<DpLongY>, Sed, Sbc<AbsY>, Plx, Xce, JsrXInd, Sbc<AbsX>, Inc<AbsX>, Sbc<LongX>,
            // clang-format on
        }};
    }
};

} // namespace cpu65816
