// The bus-cycle SPC700's data instructions: ALU on A and on memory, loads, stores, shifts and
// steps, compares, register transfers, words, MUL, DIV, DAA, DAS and XCN. The flags come from the
// same operations as the instruction-level core (spc700_alu.h, spc700_arith.h).
//
// Hardware facts: stores read their target before writing it (MOV dp,dp and MOV (X)+,A do not);
// MOVW dp,YA reads only the low byte first.
#pragma once
#include "core/sound/smp_modes.h"
#include "core/sound/spc700_alu.h"
#include "core/sound/spc700_arith.h"

namespace smp {

using Reg = int32_t SpcRegs::*;
constexpr Reg REGISTER_A = &SpcRegs::RegA;
constexpr Reg REGISTER_X = &SpcRegs::RegX;
constexpr Reg REGISTER_Y = &SpcRegs::RegY;
constexpr Reg REGISTER_SP = &SpcRegs::RegSp;

template <class Op, Mode M> void AluA()
{
    const uint8_t result = Op::Apply(uint32_t(RegA()), Source<M>());
    if constexpr (Op::WritesResult) RegA() = result;
}

template <class Op> void Combine(uint32_t target, uint8_t source)
{
    const uint8_t result = Op::Apply(Read(target), source);
    if constexpr (Op::WritesResult)
        Write(target, result);
    else
        Idle();
}

// OP dp,dp
template <class Op> void AluDpDp()
{
    const uint8_t source = Read(Page(Fetch()));
    Combine<Op>(Page(Fetch()), source);
}
// OP dp,#imm
template <class Op> void AluDpImm()
{
    const uint8_t source = Fetch();
    Combine<Op>(Page(Fetch()), source);
}
// OP (X),(Y)
template <class Op> void AluXY()
{
    DummyFetch();
    const uint8_t source = Read(Page(uint32_t(RegY())));
    Combine<Op>(Page(uint32_t(RegX())), source);
}

template <Reg R, Mode M> void Load()
{
    SpcRegisters.*R = Source<M>();
    SpcSetZN(uint32_t(SpcRegisters.*R));
}

// MOV mode,reg: the target is read before it is written.
template <Reg R, Mode M> void Store()
{
    const uint32_t target = Address<M>();
    Read(target);
    Write(target, uint8_t(SpcRegisters.*R));
}

// MOV [dp]+Y,A: the internal cycle comes after the pointer.
inline void StoreIndirectY()
{
    const uint32_t offset = Fetch();
    const uint32_t low = Read(Page(offset));
    const uint32_t pointer = low | (uint32_t(Read(Page(offset + 1))) << 8);
    Idle();
    const uint32_t target = (pointer + uint32_t(RegY())) & 0xFFFF;
    Read(target);
    Write(target, uint8_t(RegA()));
}

inline void StoreDpImm() // MOV dp,#imm
{
    const uint8_t value = Fetch();
    const uint32_t target = Page(Fetch());
    Read(target);
    Write(target, value);
}

inline void MoveDpDp() // MOV dp,dp: no read of the target
{
    const uint8_t value = Read(Page(Fetch()));
    Write(Page(Fetch()), value);
}

inline void StoreIncrementX() // MOV (X)+,A
{
    DummyFetch();
    Idle();
    Write(Page(uint32_t(RegX())), uint8_t(RegA()));
    RegX() = (RegX() + 1) & 0xFF;
}

inline void LoadIncrementX() // MOV A,(X)+
{
    DummyFetch();
    RegA() = Read(Page(uint32_t(RegX())));
    Idle();
    RegX() = (RegX() + 1) & 0xFF;
    SpcSetZN(uint32_t(RegA()));
}

template <class Op, Mode M> void Modify()
{
    const uint32_t target = Address<M>();
    Write(target, Op::Apply(Read(target)));
}

template <class Op, Reg R> void ModifyReg()
{
    DummyFetch();
    SpcRegisters.*R = Op::Apply(uint32_t(SpcRegisters.*R));
}

template <Reg R, Mode M> void Compare() { AluCmp::Apply(uint32_t(SpcRegisters.*R), Source<M>()); }

// MOV reg,reg; MOV SP,X sets no flags.
template <Reg To, Reg From> void Transfer()
{
    DummyFetch();
    SpcRegisters.*To = SpcRegisters.*From;
    if constexpr (To != REGISTER_SP) SpcSetZN(uint32_t(SpcRegisters.*To));
}

// INCW, DECW: low byte read and written, then the high byte.
template <int Delta> void StepWord()
{
    const uint32_t offset = Fetch();
    const uint32_t low = Read(Page(offset));
    uint32_t result = low + uint32_t(Delta);
    Write(Page(offset), uint8_t(result));
    const uint32_t high = Read(Page(offset + 1));
    result = ((high << 8) + result) & 0xFFFF;
    Write(Page(offset + 1), uint8_t(result >> 8));
    SpcSetZN16(result);
}

// The word at dp with an internal cycle between its bytes (ADDW, SUBW, MOVW YA,dp).
inline uint32_t ReadPageWordSlow(uint32_t offset)
{
    const uint32_t low = Read(Page(offset));
    Idle();
    return low | (uint32_t(Read(Page(offset + 1))) << 8);
}

inline void Cmpw()
{
    const uint32_t offset = Fetch();
    const uint32_t low = Read(Page(offset));
    SpcCmpwYA(low | (uint32_t(Read(Page(offset + 1))) << 8));
}
inline void Addw() { SpcAddwYA(ReadPageWordSlow(Fetch())); }
inline void Subw() { SpcSubwYA(ReadPageWordSlow(Fetch())); }
inline void MovwLoad()
{
    const uint32_t word = ReadPageWordSlow(Fetch());
    SpcSetYA(word);
    SpcSetZN16(word);
}
inline void MovwStore()
{
    const uint32_t offset = Fetch();
    Read(Page(offset));
    Write(Page(offset), uint8_t(RegA()));
    Write(Page(offset + 1), uint8_t(RegY()));
}

inline void Mul()
{
    DummyFetch();
    for (int i = 0; i < 7; i++)
        Idle();
    SpcMultiplyYA();
}
inline void Div()
{
    DummyFetch();
    for (int i = 0; i < 10; i++)
        Idle();
    SpcDivideYA();
}
template <bool Add> void DecimalAdjust()
{
    DummyFetch();
    Idle();
    SpcAdjustDecimalA<Add>();
}
inline void Xcn()
{
    DummyFetch();
    Idle();
    Idle();
    Idle();
    SpcExchangeNibblesA();
}

} // namespace smp
