// The bus-cycle SPC700: each instruction as its sequence of bus cycles. Every cycle is a read, a
// write or an internal cycle; one-byte instructions read the byte after the opcode and discard it,
// stores read their target first, and the flags come from the same operations as the
// instruction-level core (spc700_alu.h).
//
// Hardware facts: internal cycles take the I/O wait states for the first n internal cycles of an
// opcode (the table below) and the RAM wait states for the rest.
#include "core/sound/smp_bus.h"
#include "core/sound/smp_internal.h"
#include "core/sound/spc700.h"
#include "core/sound/spc700_alu.h"

namespace {

// Internal cycles of each opcode that take I/O wait states.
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
// clang-format on

uint32_t Pc;            // address of the next byte to fetch
// Reloaded from IO_TIMED_INTERNAL_CYCLES at each opcode fetch. SlowIdle spends one per internal
// cycle and TakeBranch adds two; once it reaches 0, the remaining internal cycles use the RAM wait
// states.
int32_t IoInternalLeft; // internal cycles of this instruction still on I/O timing

// Checked on every access, so wait states written to TEST in the middle of an instruction apply
// from the very next cycle.
bool SlowBus() { return (SmpBus.RamWaits | SmpBus.IoWaits) != 0 || SmpTrace != nullptr; }

// Each cycle moves both clocks together: SmpBus.Cycle in SPC700 clocks and APU.ApuClock in master
// cycles, CycleUnit per clock. An I/O access therefore always sees its own cycle's time.
inline void Clock(int32_t clocks)
{
    SmpBus.Cycle += clocks;
    APU.ApuClock += clocks * SpcCore.CycleUnit;
}

// The subtraction is unsigned, so an address below SPC_IO_FIRST wraps to a huge value and one
// compare picks out the 16 I/O addresses. The boot-ROM range counts only while it is mapped.
bool IsIoOrRom(uint32_t address)
{
    return address - SPC_IO_FIRST < 0x10 || (address >= SPC_BOOT_ROM_FIRST && APU.BootRomMapped);
}

uint8_t ReadAt(uint32_t address)
{
    // With SpcFlatRam set, the I/O page reads as plain RAM: no timer sync, no counter clearing and
    // no DSP read.
    if (address - SPC_IO_FIRST < 0x10) return SpcFlatRam ? SpcRam[address] : KorSmpReadIo(address);
    return SpcRam[address];
}

void WriteAt(uint32_t address, uint8_t value)
{
    // A write has three destinations: the I/O registers; KorSmpWriteRam for the boot-ROM range or
    // while TEST disables RAM writes; plain RAM otherwise.
    if (address - SPC_IO_FIRST < 0x10) {
        if (SpcFlatRam)
            SpcRam[address] = value;
        else
            KorSmpWriteIo(address, value);
    } else if (address >= SPC_BOOT_ROM_FIRST || SmpBus.RamWritesOff) {
        KorSmpWriteRam(address, value);
    } else {
        SpcRam[address] = value;
    }
    // Counted for every write, even one that KorSmpWriteRam drops, so a loop pass that writes
    // anything never matches the pass before it.
    SmpSideEffects++;
}

[[gnu::noinline]] uint8_t SlowRead(uint32_t address)
{
    // One clock plus the wait states for the address's kind. For example, TEST bits 4-5 = 2 give
    // RamWaits 3, so a RAM read here takes 4 clocks.
    Clock(1 + (IsIoOrRom(address) ? SmpBus.IoWaits : SmpBus.RamWaits));
    const uint8_t value = ReadAt(address);
    // The trace gets the value the access returned, so a counter read reports the count it has
    // just cleared.
    if (SmpTrace) SmpTrace(address, value, 'r');
    return value;
}

[[gnu::noinline]] void SlowWrite(uint32_t address, uint8_t value)
{
    Clock(1 + (IsIoOrRom(address) ? SmpBus.IoWaits : SmpBus.RamWaits));
    WriteAt(address, value);
    if (SmpTrace) SmpTrace(address, value, 'w');
}

[[gnu::noinline]] void SlowIdle()
{
    int32_t waits = SmpBus.RamWaits;
    if (IoInternalLeft > 0) {
        IoInternalLeft--;
        waits = SmpBus.IoWaits;
    }
    Clock(1 + waits);
    if (SmpTrace) SmpTrace(0, 0, 'i');
}

inline uint8_t Read(uint32_t address)
{
    if (SlowBus()) return SlowRead(address);
    Clock(1);
    return ReadAt(address);
}

inline void Write(uint32_t address, uint8_t value)
{
    if (SlowBus()) return SlowWrite(address, value);
    Clock(1);
    WriteAt(address, value);
}

inline void Idle()
{
    if (SlowBus()) return SlowIdle();
    Clock(1);
}

inline uint8_t Fetch()
{
    const uint8_t value = Read(Pc);
    Pc = (Pc + 1) & 0xFFFF;
    return value;
}
inline uint32_t FetchWord()
{
    const uint32_t low = Fetch();
    return low | (uint32_t(Fetch()) << 8);
}
// The byte after a one-byte opcode, read and discarded.
inline void DummyFetch() { Read(Pc); }

// Puts the P flag, shifted left by 3, above the offset's low byte and drops the offset's higher
// bits. So dp+X wraps inside the page: offset $FF with X = 1 gives page offset $00.
inline uint32_t Page(uint32_t offset) { return ((SpcRegisters.RegPsw & PSW_P) << 3) | (offset & 0xFF); }

int32_t& RegA = SpcRegisters.RegA;
int32_t& RegX = SpcRegisters.RegX;
int32_t& RegY = SpcRegisters.RegY;
int32_t& RegSp = SpcRegisters.RegSp;

inline void Push(uint8_t value)
{
    // The stack lives in page 1 and decrements after the write: with SP = $00 the byte goes to
    // $0100 and SP wraps to $FF. Pop increments first, so it undoes a Push exactly.
    Write(0x100 | uint32_t(RegSp), value);
    RegSp = (RegSp - 1) & 0xFF;
}
inline uint8_t Pop()
{
    RegSp = (RegSp + 1) & 0xFF;
    return Read(0x100 | uint32_t(RegSp));
}

bool BranchedBack; // the instruction took a branch to an earlier address

// Two internal cycles, then a jump relative to the byte after the displacement. For example, Pc
// $0212 with displacement $FE (-2) gives $0210 and marks BranchedBack.
inline void Branch(uint8_t displacement)
{
    Idle();
    Idle();
    BranchedBack = int8_t(displacement) < 0;
    Pc = (Pc + uint32_t(int32_t(int8_t(displacement)))) & 0xFFFF;
}

// A conditional branch that is taken: its two extra internal cycles have I/O timing on top of the
// opcode's table entry.
inline void TakeBranch(uint8_t displacement)
{
    IoInternalLeft += 2;
    Branch(displacement);
}

// A polling loop: the state at the top of its last pass. A pass that ends where it began with the
// same registers, no write, no DSP read and no counter read as non-zero repeats exactly until a port
// changes or a timer steps. Such a loop is parked: its passes are counted on as time goes by instead
// of being run, up to the pass before the next timer step, and a port write from the 65c816 first
// runs the pass in flight as far as the last catch-up went, so every access lands where running each
// pass would have put it.
struct LoopPass {
    // No 16-bit Pc equals $10000, so this default (after a reset, a load or a settle) never
    // matches the next pass.
    uint32_t Top = 0x10000;
    // SmpBus.Cycle when the pass ended. The gap between two ends is the pass's length in clocks.
    int64_t Cycle;
    // SmpSideEffects only counts up, so equal values mean the pass made no write, no DSP read and
    // no non-zero counter read.
    uint32_t SideEffects;
    // The registers and the flag state as SpcCore holds it. All of them must match for a pass to
    // count as a repeat.
    int32_t A, X, Y, Sp, Psw, C, V, ZN, H;
};
LoopPass LastPass;

// While parked the SPC700 sits at the loop's top with its clock (SmpBus.Cycle) there, and
// APU.ApuClock one pass later: the pass in flight counts as run for the catch-up.
struct ParkedLoop {
    bool On = false;
    // One pass in master cycles (PassClocks times CycleUnit). While parked, APU.ApuClock runs this
    // far ahead of SmpBus.Cycle.
    int32_t PassMasterCycles;
    int32_t PassClocks;
    int64_t PassesLeft; // passes that end before the next timer step
};
ParkedLoop Parked;
bool Settling; // no parking while a settle runs the pass in flight

// Longer passes are run: their clocks in master cycles must fit the catch-up's 32-bit clock.
constexpr int64_t PARK_PASS_CLOCKS_LIMIT = 1 << 16;

void Unpark()
{
    // Takes back the pass in flight that parking credited to the catch-up clock, so APU.ApuClock
    // again matches SmpBus.Cycle.
    APU.ApuClock -= Parked.PassMasterCycles;
    Parked.On = false;
}

void TakeLoopPass()
{
    // The state at the branch target, which is the top of the next pass.
    const LoopPass now{Pc,
                       SmpBus.Cycle,
                       SmpSideEffects,
                       RegA,
                       RegX,
                       RegY,
                       RegSp,
                       SpcRegisters.RegPsw,
                       SpcCore.FlagC,
                       SpcCore.FlagV,
                       SpcCore.ResultZN,
                       SpcCore.HalfCarryBits};
    const LoopPass last = LastPass;
    const bool repeats = last.Top == now.Top && last.SideEffects == now.SideEffects && last.A == now.A &&
                         last.X == now.X && last.Y == now.Y && last.Sp == now.Sp && last.Psw == now.Psw &&
                         last.C == now.C && last.V == now.V && last.ZN == now.ZN && last.H == now.H;
    // Stored even when the pass differs, so the next pass is compared with this one.
    LastPass = now;
    // No parking during a settle, which must run the pass in flight, or with wait states or a
    // trace, whose cycles must each run.
    if (!repeats || Settling || SlowBus()) return;
    const int64_t passClocks = now.Cycle - last.Cycle;
    if (passClocks <= 0 || passClocks > PARK_PASS_CLOCKS_LIMIT) return;
    // Whole passes that fit before the next timer step, minus one, so the pass that reaches the
    // step always runs. For example, 100 clocks to the step at 10 clocks per pass gives 9 passes
    // counted on. If a counter already holds a count, KorSmpNextTick returns the current clock and
    // this is negative.
    const int64_t passes = (KorSmpNextTick() - SmpBus.Cycle) / passClocks - 1;
    if (passes <= 0) return;
    Parked = {true, int32_t(passClocks) * SpcCore.CycleUnit, int32_t(passClocks), passes};
    // From here APU.ApuClock stands at the end of the pass in flight, while SmpBus.Cycle stays at
    // the loop's top.
    APU.ApuClock += Parked.PassMasterCycles;
}

// A parked loop asked to run: the passes that end by the catch-up's target are counted on. False
// when it had to be unparked with nothing counted (the target lies before the pass in flight ends):
// then the SPC700 runs an instruction as usual.
bool CountParkedPasses()
{
    // How far the catch-up target lies beyond the end of the pass in flight.
    const int64_t ahead = int64_t(SpcRunUntil) - APU.ApuClock;
    // The target lies before that end, so the pass cannot be counted whole: unpark and run it
    // instruction by instruction.
    if (ahead < 0) {
        Unpark();
        return false;
    }
    // The pass in flight plus each further whole pass that ends by the target, capped at
    // PassesLeft. For example, 200 master cycles per pass with 450 ahead gives 3.
    int64_t passes = ahead / Parked.PassMasterCycles + 1;
    if (passes > Parked.PassesLeft) passes = Parked.PassesLeft;
    Parked.PassesLeft -= passes;
    // Clock moves both clocks, so APU.ApuClock stays one pass ahead of SmpBus.Cycle while the loop
    // is still parked.
    Clock(int32_t(passes * Parked.PassClocks));
    // Keeps the next measured pass length true; otherwise the passes counted on would make the
    // next pass look long.
    LastPass.Cycle = SmpBus.Cycle;
    // Once the passes before the timer step are used up, the loop runs again and the pass that
    // meets the step is executed.
    if (Parked.PassesLeft == 0) Unpark();
    return true;
}

// Effective addresses of the operand modes, with their cycles.
enum Mode { DP, DPX, DPY, INDX, ABS, ABSX, ABSY, DPXIND, DPINDY, IMM };

template <Mode M> uint32_t Address()
{
    if constexpr (M == DP) return Page(Fetch());
    if constexpr (M == DPX || M == DPY) {
        const uint32_t offset = Fetch();
        Idle();
        return Page(offset + uint32_t(M == DPX ? RegX : RegY));
    }
    if constexpr (M == INDX) {
        DummyFetch();
        return Page(uint32_t(RegX));
    }
    if constexpr (M == ABS) return FetchWord();
    if constexpr (M == ABSX || M == ABSY) {
        const uint32_t base = FetchWord();
        Idle();
        return (base + uint32_t(M == ABSX ? RegX : RegY)) & 0xFFFF;
    }
    if constexpr (M == DPXIND) {
        const uint32_t offset = Fetch() + uint32_t(RegX);
        Idle();
        const uint32_t low = Read(Page(offset));
        return low | (uint32_t(Read(Page(offset + 1))) << 8);
    }
    if constexpr (M == DPINDY) {
        const uint32_t offset = Fetch();
        Idle();
        const uint32_t low = Read(Page(offset));
        const uint32_t pointer = low | (uint32_t(Read(Page(offset + 1))) << 8);
        return (pointer + uint32_t(RegY)) & 0xFFFF;
    }
    return 0;
}

template <Mode M> uint8_t Source()
{
    if constexpr (M == IMM)
        return Fetch();
    else
        return Read(Address<M>());
}

// Op::Apply computes the result and the flags. Compares have WritesResult false and leave A
// untouched.
template <class Op, Mode M> void AluA()
{
    const uint8_t result = Op::Apply(uint32_t(RegA), Source<M>());
    if constexpr (Op::WritesResult) RegA = result;
}

template <class Op> void Combine(uint32_t target, uint8_t source)
{
    // Read, modify, then write. An op without a result, such as CMP, spends an internal cycle in
    // the write's place, so the target is never written.
    const uint8_t result = Op::Apply(Read(target), source);
    if constexpr (Op::WritesResult)
        Write(target, result);
    else
        Idle();
}

// OP dp,dp
template <class Op> void AluDpDp()
{
    // The source address and byte come first, then the target's: fetch, read, fetch, read, write.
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
    // (Y) is read before (X), which is both an operand and the target.
    const uint8_t source = Read(Page(uint32_t(RegY)));
    Combine<Op>(Page(uint32_t(RegX)), source);
}

template <Mode M> void LoadReg(int32_t& reg)
{
    // A load takes the byte as it is and changes only N and Z.
    reg = Source<M>();
    SpcSetZN(uint32_t(reg));
}

// MOV mode,reg: the target is read before it is written.
template <Mode M> void Store(int32_t value)
{
    const uint32_t target = Address<M>();
    // This dummy read reaches I/O like any other read. A store to a timer counter ($FD-$FF)
    // therefore clears it first, and a store to $F3 reads the DSP register.
    Read(target);
    Write(target, uint8_t(value));
}

template <class Op, Mode M> void Modify()
{
    const uint32_t target = Address<M>();
    // Read and write come back to back with no internal cycle between them.
    Write(target, Op::Apply(Read(target)));
}

template <class Op> void ModifyReg(int32_t& reg)
{
    DummyFetch();
    reg = Op::Apply(uint32_t(reg));
}

template <class Op> void Compare(int32_t reg, uint8_t value) { Op::Apply(uint32_t(reg), value); }

// MOV1, AND1 and the others: a 13-bit address and a bit number.
struct MemBit {
    uint32_t Address;
    uint32_t Bit;
};
// The top three bits are the bit number: operand $4123 gives address $0123 and bit 2.
MemBit FetchMemBit()
{
    const uint32_t operand = FetchWord();
    return {operand & 0x1FFF, operand >> 13};
}

// Y is the high byte and A the low. SetYA keeps only 16 bits, so MUL's product and ADDW's carry
// out are cut to fit.
uint32_t YA() { return uint32_t(RegA) | (uint32_t(RegY) << 8); }
void SetYA(uint32_t value)
{
    RegA = int32_t(value & 0xFF);
    RegY = int32_t((value >> 8) & 0xFF);
}

// The dummy fetch leaves Pc on the byte after the opcode, and that return address is pushed high
// byte first. TCALL 0 reads its vector at $FFDE/$FFDF.
void Tcall(uint32_t vector)
{
    DummyFetch();
    Idle();
    Push(uint8_t(Pc >> 8));
    Push(uint8_t(Pc));
    Idle();
    const uint32_t low = Read(vector);
    Pc = low | (uint32_t(Read(vector + 1)) << 8);
}

void StepWord(int delta)
{
    const uint32_t offset = Fetch();
    const uint32_t low = Read(Page(offset));
    // The low byte is written before the high byte is read, and the carry or borrow rides in the
    // bits of result above 8. For example, $12FF + 1 writes $00 and then $1200 + $100 gives $13;
    // for $1200 - 1 the low byte wraps and $1200 plus it gives $11FF.
    uint32_t result = low + uint32_t(delta);
    Write(Page(offset), uint8_t(result));
    const uint32_t high = Read(Page(offset + 1));
    result = ((high << 8) + result) & 0xFFFF;
    Write(Page(offset + 1), uint8_t(result >> 8));
    SpcSetZN16(result);
}

// A word read with an internal cycle between the low and high bytes, used by ADDW, SUBW and MOVW
// YA,dp. CMPW reads its word without one.
uint32_t ReadWordSlow(uint32_t offset)
{
    const uint32_t low = Read(Page(offset));
    Idle();
    return low | (uint32_t(Read(Page(offset + 1))) << 8);
}

template <class Op> void ConditionalBranch(bool taken)
{
    // The displacement is always fetched. A branch not taken ends here, with no further internal
    // cycle.
    const uint8_t displacement = Fetch();
    if (taken) TakeBranch(displacement);
}

void BranchOnBit(int bit, bool set)
{
    // The dp byte, an internal cycle, then the displacement. Bit picks one of the byte's 8 bits.
    const uint8_t value = Read(Page(Fetch()));
    Idle();
    const uint8_t displacement = Fetch();
    if (((value >> bit) & 1) == uint32_t(set)) TakeBranch(displacement);
}

// SET1/CLR1 is a plain read-modify-write of one direct-page bit, with no internal cycle.
void SetBit(int bit, bool set)
{
    const uint32_t target = Page(Fetch());
    const uint8_t value = Read(target);
    Write(target, set ? uint8_t(value | (1 << bit)) : uint8_t(value & ~(1 << bit)));
}

void Sleep()
{
    DummyFetch();
    Idle();
    // SmpBus.Halted stays set until KorSmpReset clears SmpBus. Until then, each KorSmpStep spends
    // two internal cycles.
    SmpBus.Halted = 1;
    SpcCore.SpcRunning = 0;
}

// Runs every cycle after the opcode fetch for one instruction. An opcode with no case costs only
// its fetch.
void Execute(uint8_t opcode)
{
    switch (opcode) {
        // ALU on A: OR, AND, EOR, CMP, ADC, SBC in rows 0-B; the loads of A in rows E-F.
#define ALU_ROWS(BASE, OP)                                                                                   \
    case BASE + 0x04: AluA<OP, DP>(); break;                                                                 \
    case BASE + 0x05: AluA<OP, ABS>(); break;                                                                \
    case BASE + 0x06: AluA<OP, INDX>(); break;                                                               \
    case BASE + 0x07: AluA<OP, DPXIND>(); break;                                                             \
    case BASE + 0x08: AluA<OP, IMM>(); break;                                                                \
    case BASE + 0x09: AluDpDp<OP>(); break;                                                                  \
    case BASE + 0x14: AluA<OP, DPX>(); break;                                                                \
    case BASE + 0x15: AluA<OP, ABSX>(); break;                                                               \
    case BASE + 0x16: AluA<OP, ABSY>(); break;                                                               \
    case BASE + 0x17: AluA<OP, DPINDY>(); break;                                                             \
    case BASE + 0x18: AluDpImm<OP>(); break;                                                                 \
    case BASE + 0x19: AluXY<OP>(); break;
        // Each expansion fills columns 4-9 and 14-19 of its pair of rows. For example, the CMP
        // rows are $64-$69 and $74-$79.
        ALU_ROWS(0x00, AluOr)
        ALU_ROWS(0x20, AluAnd)
        ALU_ROWS(0x40, AluEor)
        ALU_ROWS(0x60, AluCmp)
        ALU_ROWS(0x80, AluAdc)
        ALU_ROWS(0xA0, AluSbc)
#undef ALU_ROWS
        // Shifts, rotates, INC and DEC: dp, abs, dp+X, A.
#define MODIFY_ROWS(BASE, OP)                                                                                \
    case BASE + 0x0B: Modify<OP, DP>(); break;                                                               \
    case BASE + 0x0C: Modify<OP, ABS>(); break;                                                              \
    case BASE + 0x1B: Modify<OP, DPX>(); break;                                                              \
    case BASE + 0x1C: ModifyReg<OP>(RegA); break;
        MODIFY_ROWS(0x00, ShiftAsl)
        MODIFY_ROWS(0x20, ShiftRol)
        MODIFY_ROWS(0x40, ShiftLsr)
        MODIFY_ROWS(0x60, ShiftRor)
#undef MODIFY_ROWS
    case 0x8B: Modify<StepDec, DP>(); break;
    case 0x8C: Modify<StepDec, ABS>(); break;
    case 0x9B: Modify<StepDec, DPX>(); break;
    case 0x9C: ModifyReg<StepDec>(RegA); break;
    case 0xAB: Modify<StepInc, DP>(); break;
    case 0xAC: Modify<StepInc, ABS>(); break;
    case 0xBB: Modify<StepInc, DPX>(); break;
    case 0xBC: ModifyReg<StepInc>(RegA); break;
    // INC and DEC of X and Y fall outside the row pattern and are listed one by one.
    case 0x1D: ModifyReg<StepDec>(RegX); break;
    case 0x3D: ModifyReg<StepInc>(RegX); break;
    case 0xDC: ModifyReg<StepDec>(RegY); break;
    case 0xFC: ModifyReg<StepInc>(RegY); break;

    case 0xE4: LoadReg<DP>(RegA); break;
    case 0xE5: LoadReg<ABS>(RegA); break;
    case 0xE6: LoadReg<INDX>(RegA); break;
    case 0xE7: LoadReg<DPXIND>(RegA); break;
    case 0xE8: LoadReg<IMM>(RegA); break;
    case 0xF4: LoadReg<DPX>(RegA); break;
    case 0xF5: LoadReg<ABSX>(RegA); break;
    case 0xF6: LoadReg<ABSY>(RegA); break;
    case 0xF7: LoadReg<DPINDY>(RegA); break;
    case 0xCD: LoadReg<IMM>(RegX); break;
    case 0xE9: LoadReg<ABS>(RegX); break;
    case 0xF8: LoadReg<DP>(RegX); break;
    case 0xF9: LoadReg<DPY>(RegX); break;
    case 0x8D: LoadReg<IMM>(RegY); break;
    case 0xEB: LoadReg<DP>(RegY); break;
    case 0xEC: LoadReg<ABS>(RegY); break;
    case 0xFB: LoadReg<DPX>(RegY); break;

    case 0xC4: Store<DP>(RegA); break;
    case 0xC5: Store<ABS>(RegA); break;
    case 0xC6: Store<INDX>(RegA); break;
    case 0xC7: Store<DPXIND>(RegA); break;
    case 0xD4: Store<DPX>(RegA); break;
    case 0xD5: Store<ABSX>(RegA); break;
    case 0xD6: Store<ABSY>(RegA); break;
    case 0xD7: { // [dp]+Y: the internal cycle comes after the pointer
        const uint32_t offset = Fetch();
        const uint32_t low = Read(Page(offset));
        const uint32_t pointer = low | (uint32_t(Read(Page(offset + 1))) << 8);
        Idle();
        const uint32_t target = (pointer + uint32_t(RegY)) & 0xFFFF;
        // The target is read before it is written, as in Store.
        Read(target);
        Write(target, uint8_t(RegA));
        break;
    }
    case 0xC9: Store<ABS>(RegX); break;
    case 0xD8: Store<DP>(RegX); break;
    case 0xD9: Store<DPY>(RegX); break;
    case 0xCB: Store<DP>(RegY); break;
    case 0xCC: Store<ABS>(RegY); break;
    case 0xDB: Store<DPX>(RegY); break;
    case 0x8F: { // MOV dp,#imm
        const uint8_t value = Fetch();
        const uint32_t target = Page(Fetch());
        // The target is read before the write, so an I/O target reacts to the read.
        Read(target);
        Write(target, value);
        break;
    }
    case 0xFA: { // MOV dp,dp: no read of the target
        const uint8_t value = Read(Page(Fetch()));
        // The target is never read, so a timer counter written here is not cleared by this
        // instruction.
        Write(Page(Fetch()), value);
        break;
    }
    case 0xAF: // MOV (X)+,A
        DummyFetch();
        Idle();
        // Written without reading the target first. X steps after the access and wraps at 8 bits.
        Write(Page(uint32_t(RegX)), uint8_t(RegA));
        RegX = (RegX + 1) & 0xFF;
        break;
    case 0xBF: // MOV A,(X)+
        DummyFetch();
        RegA = Read(Page(uint32_t(RegX)));
        // Here the internal cycle follows the read, whereas MOV (X)+,A takes it before the write.
        Idle();
        RegX = (RegX + 1) & 0xFF;
        SpcSetZN(uint32_t(RegA));
        break;

    // Compares of X or Y set flags only; the register keeps its value.
    case 0x1E: Compare<AluCmp>(RegX, Source<ABS>()); break;
    case 0x3E: Compare<AluCmp>(RegX, Source<DP>()); break;
    case 0xC8: Compare<AluCmp>(RegX, Source<IMM>()); break;
    case 0x5E: Compare<AluCmp>(RegY, Source<ABS>()); break;
    case 0x7E: Compare<AluCmp>(RegY, Source<DP>()); break;
    case 0xAD: Compare<AluCmp>(RegY, Source<IMM>()); break;

    // Transfers between registers.
    case 0x5D:
        DummyFetch();
        RegX = RegA;
        SpcSetZN(uint32_t(RegX));
        break;
    case 0x7D:
        DummyFetch();
        RegA = RegX;
        SpcSetZN(uint32_t(RegA));
        break;
    case 0xDD:
        DummyFetch();
        RegA = RegY;
        SpcSetZN(uint32_t(RegA));
        break;
    case 0xFD:
        DummyFetch();
        RegY = RegA;
        SpcSetZN(uint32_t(RegY));
        break;
    case 0x9D:
        DummyFetch();
        RegX = RegSp;
        SpcSetZN(uint32_t(RegX));
        break;
    case 0xBD:
        DummyFetch();
        // MOV SP,X is the only transfer here that leaves the flags as they were.
        RegSp = RegX;
        break;

    // Stack.
    case 0x0D:
        // A push is a dummy fetch, the write, then an internal cycle. A pop takes its internal
        // cycle before the read.
        DummyFetch();
        Push(KorSpcPackPsw());
        Idle();
        break;
    case 0x2D:
        DummyFetch();
        Push(uint8_t(RegA));
        Idle();
        break;
    case 0x4D:
        DummyFetch();
        Push(uint8_t(RegX));
        Idle();
        break;
    case 0x6D:
        DummyFetch();
        Push(uint8_t(RegY));
        Idle();
        break;
    case 0x8E:
        DummyFetch();
        Idle();
        KorSpcUnpackPsw(Pop());
        break;
    case 0xAE:
        DummyFetch();
        Idle();
        RegA = Pop();
        break;
    case 0xCE:
        DummyFetch();
        Idle();
        RegX = Pop();
        break;
    case 0xEE:
        DummyFetch();
        Idle();
        RegY = Pop();
        break;

    // Bits.
    case 0x02:
    case 0x22:
    case 0x42:
    case 0x62:
    case 0x82:
    case 0xA2:
    case 0xC2:
    // The bit number comes from the top three opcode bits, and the bit is set when opcode bit 4 is
    // clear. For example, $A2 sets bit 5 and $B2 clears it.
    case 0xE2: SetBit(opcode >> 5, true); break;
    case 0x12:
    case 0x32:
    case 0x52:
    case 0x72:
    case 0x92:
    case 0xB2:
    case 0xD2:
    case 0xF2: SetBit(opcode >> 5, false); break;
    case 0x03:
    case 0x23:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0xA3:
    case 0xC3:
    // Same numbering as SET1/CLR1: $03 branches when bit 0 is set, $13 when it is clear.
    case 0xE3: BranchOnBit(opcode >> 5, true); break;
    case 0x13:
    case 0x33:
    case 0x53:
    case 0x73:
    case 0x93:
    case 0xB3:
    case 0xD3:
    case 0xF3: BranchOnBit(opcode >> 5, false); break;
    case 0x0E:
    case 0x4E: { // TSET1, TCLR1: the target is read twice
        const uint32_t target = FetchWord();
        const uint8_t value = Read(target);
        Read(target);
        // N and Z come from A minus the byte. Then TSET1 ORs A's bits into the byte and TCLR1
        // clears them: with A = $0F and the byte $30, TSET1 writes $3F and TCLR1 writes $30.
        SpcSetZN(uint32_t(RegA) - value);
        Write(target, opcode == 0x0E ? uint8_t(value | RegA) : uint8_t(value & ~RegA));
        break;
    }
    case 0x0A:
    case 0x2A: { // OR1 C,(/)m.b
        const MemBit at = FetchMemBit();
        const int32_t bit = (Read(at.Address) >> at.Bit) & 1;
        Idle();
        // $0A uses the bit and $2A its complement. OR1 ends with an internal cycle that AND1 does
        // not take.
        SpcCore.FlagC |= opcode == 0x0A ? bit : bit ^ 1;
        break;
    }
    case 0x4A:
    case 0x6A: { // AND1 C,(/)m.b
        const MemBit at = FetchMemBit();
        const int32_t bit = (Read(at.Address) >> at.Bit) & 1;
        SpcCore.FlagC &= opcode == 0x4A ? bit : bit ^ 1;
        break;
    }
    case 0x8A: { // EOR1 C,m.b
        const MemBit at = FetchMemBit();
        // EOR1 takes its internal cycle after the read.
        SpcCore.FlagC ^= (Read(at.Address) >> at.Bit) & 1;
        Idle();
        break;
    }
    case 0xAA: { // MOV1 C,m.b
        const MemBit at = FetchMemBit();
        SpcCore.FlagC = (Read(at.Address) >> at.Bit) & 1;
        break;
    }
    case 0xCA: { // MOV1 m.b,C
        const MemBit at = FetchMemBit();
        uint8_t value = Read(at.Address);
        Idle();
        // The bit is replaced by C, and the rest of the byte is written back unchanged.
        value = SpcCore.FlagC ? uint8_t(value | (1 << at.Bit)) : uint8_t(value & ~(1 << at.Bit));
        Write(at.Address, value);
        break;
    }
    case 0xEA: { // NOT1 m.b
        const MemBit at = FetchMemBit();
        const uint8_t value = Read(at.Address);
        Write(at.Address, uint8_t(value ^ (1 << at.Bit)));
        break;
    }

    // Words.
    case 0x1A: StepWord(-1); break;
    case 0x3A: StepWord(1); break;
    case 0x5A: { // CMPW YA,dp
        const uint32_t offset = Fetch();
        const uint32_t low = Read(Page(offset));
        const uint32_t word = low | (uint32_t(Read(Page(offset + 1))) << 8);
        const uint32_t ya = YA();
        // C is set when YA is at least the word, that is, when there is no borrow. V, H and YA are
        // left as they were.
        SpcCore.FlagC = ya >= word;
        SpcSetZN16(ya - word);
        break;
    }
    case 0x7A: { // ADDW YA,dp
        const uint32_t word = ReadWordSlow(Fetch());
        const uint32_t ya = YA();
        const uint32_t result = ya + word;
        SpcCore.FlagC = result > 0xFFFF;
        // V is set when both operands have the same bit 15 and the sum's bit 15 differs. For
        // example, $7000 + $1000 = $8000 sets V.
        SpcCore.FlagV = ((~(ya ^ word) & (word ^ result)) >> 15) & 1;
        // The carries into each bit of the sum's high byte, shifted down by 8, kept for the
        // half-carry flag.
        SpcCore.HalfCarryBits = int32_t((ya ^ word ^ result) >> 8);
        SetYA(result);
        SpcSetZN16(result);
        break;
    }
    case 0x9A: { // SUBW YA,dp
        const uint32_t word = ReadWordSlow(Fetch());
        const uint32_t ya = YA();
        // Computed signed so that C is simply result >= 0: $1000 - $2000 is negative and clears C.
        // bits holds the pattern that SetYA cuts to 16 bits.
        const int32_t result = int32_t(ya) - int32_t(word);
        const uint32_t bits = uint32_t(result);
        SpcCore.FlagC = result >= 0;
        SpcCore.FlagV = (((word ^ ya) & (ya ^ bits)) >> 15) & 1;
        // XOR with SPC_HALF_CARRY_BIT inverts the carry-in bit, because a subtraction's half carry
        // is set when no borrow occurs.
        SpcCore.HalfCarryBits = int32_t((ya ^ word ^ bits) >> 8) ^ SPC_HALF_CARRY_BIT;
        SetYA(bits);
        SpcSetZN16(bits);
        break;
    }
    case 0xBA: { // MOVW YA,dp
        const uint32_t word = ReadWordSlow(Fetch());
        SetYA(word);
        SpcSetZN16(word);
        break;
    }
    case 0xDA: { // MOVW dp,YA
        const uint32_t offset = Fetch();
        // MOVW dp,YA reads only the low byte first, then writes low and high with no internal
        // cycle.
        Read(Page(offset));
        Write(Page(offset), uint8_t(RegA));
        Write(Page(offset + 1), uint8_t(RegY));
        break;
    }
    case 0xCF: { // MUL YA
        // After the opcode fetch come the dummy fetch and seven internal cycles before the product
        // is ready.
        DummyFetch();
        for (int i = 0; i < 7; i++)
            Idle();
        const uint32_t product = uint32_t(RegY) * uint32_t(RegA);
        SetYA(product);
        // N and Z come from Y, the high byte. For example, Y $12 times A $34 = $03A8 leaves Y =
        // $03, A = $A8 and flags from $03.
        SpcSetZN(product >> 8);
        break;
    }
    case 0x9E: { // DIV YA,X
        DummyFetch();
        for (int i = 0; i < 10; i++)
            Idle();
        const uint32_t x = uint32_t(RegX), y = uint32_t(RegY), ya = YA();
        // H is set when X's low nibble is at most Y's. V is set when Y >= X, which is exactly when
        // the quotient does not fit in 8 bits.
        SpcCore.HalfCarryBits = (x & 15) <= (y & 15) ? SPC_HALF_CARRY_BIT : 0;
        SpcCore.FlagV = y >= x;
        // Y < 2X gives a plain division, with A keeping the quotient's low 8 bits. For example, YA
        // $1234 and X $10 give A = $23 (from $123) and Y = $04.
        if (y < (x << 1)) {
            RegA = int32_t((ya / x) & 0xFF);
            RegY = int32_t(ya % x);
        } else {
            // Otherwise: YA $4000 with X $10 gives rest $2000 = 8192, and 8192 / 240 = 34
            // remainder 32, so A = 255 - 34 = $DD and Y = $10 + 32 = $30. With X = 0 this branch
            // is always taken, so nothing divides by zero: A becomes 255 - Y and Y takes A's old
            // value.
            const uint32_t rest = ya - (x << 9);
            RegA = int32_t((255 - rest / (256 - x)) & 0xFF);
            RegY = int32_t((x + rest % (256 - x)) & 0xFF);
        }
        SpcSetZN(uint32_t(RegA));
        break;
    }
    case 0xDF:
    case 0xBE: { // DAA, DAS
        DummyFetch();
        Idle();
        uint32_t a = uint32_t(RegA);
        const bool half = SpcHalfCarry();
        if (opcode == 0xDF) {
            // DAA example: A $9A with C = 0 is above $99, so $60 is added ($FA) and C is set. The
            // low nibble $A is above 9, so 6 more gives $100 and A ends as $00.
            if (SpcCore.FlagC || a > 0x99) {
                a += 0x60;
                SpcCore.FlagC = 1;
            }
            if (half || (a & 15) > 9) a += 6;
        } else {
            // DAS mirrors DAA: it takes $60 and 6 off when C or H show a borrow or a digit is out
            // of range, and the first step clears C.
            if (!SpcCore.FlagC || a > 0x99) {
                a -= 0x60;
                SpcCore.FlagC = 0;
            }
            if (!half || (a & 15) > 9) a -= 6;
        }
        RegA = int32_t(a & 0xFF);
        SpcSetZN(a);
        break;
    }
    case 0x9F: { // XCN
        DummyFetch();
        Idle();
        Idle();
        Idle();
        const uint32_t a = uint32_t(RegA);
        // Swaps the nibbles: $3C becomes $C3.
        RegA = int32_t(((a >> 4) | (a << 4)) & 0xFF);
        SpcSetZN(uint32_t(RegA));
        break;
    }

    // Branches.
    case 0x10: ConditionalBranch<void>(!SpcNegativeFlag()); break;
    case 0x30: ConditionalBranch<void>(SpcNegativeFlag()); break;
    case 0x50: ConditionalBranch<void>(!SpcCore.FlagV); break;
    case 0x70: ConditionalBranch<void>(SpcCore.FlagV != 0); break;
    case 0x90: ConditionalBranch<void>(!SpcCore.FlagC); break;
    case 0xB0: ConditionalBranch<void>(SpcCore.FlagC != 0); break;
    case 0xD0: ConditionalBranch<void>(!SpcZeroFlag()); break;
    case 0xF0: ConditionalBranch<void>(SpcZeroFlag()); break;
    // BRA calls Branch directly, so its two internal cycles get only the I/O timing that the table
    // gives $2F.
    case 0x2F: Branch(Fetch()); break;
    case 0x2E: { // CBNE dp,rel
        // The dp read, an internal cycle, then the displacement. The comparison with A sets no
        // flags.
        const uint8_t value = Read(Page(Fetch()));
        Idle();
        const uint8_t displacement = Fetch();
        if (uint32_t(RegA) != value) TakeBranch(displacement);
        break;
    }
    case 0xDE: { // CBNE dp+X,rel
        const uint32_t offset = Fetch();
        // The dp+X form adds an internal cycle between the offset fetch and the read.
        Idle();
        const uint8_t value = Read(Page(offset + uint32_t(RegX)));
        Idle();
        const uint8_t displacement = Fetch();
        if (uint32_t(RegA) != value) TakeBranch(displacement);
        break;
    }
    case 0x6E: { // DBNZ dp,rel
        const uint32_t target = Page(Fetch());
        const uint8_t value = uint8_t(Read(target) - 1);
        // The decremented byte is written whether or not the branch is taken. Every pass of a DBNZ
        // dp loop therefore counts a side effect and is never parked.
        Write(target, value);
        const uint8_t displacement = Fetch();
        if (value) TakeBranch(displacement);
        break;
    }
    case 0xFE: { // DBNZ Y,rel
        DummyFetch();
        Idle();
        const uint8_t displacement = Fetch();
        // Y wraps: from $00 it becomes $FF, and the branch is taken.
        RegY = (RegY - 1) & 0xFF;
        if (RegY) TakeBranch(displacement);
        break;
    }

    // Jumps, calls and returns.
    case 0x5F: Pc = FetchWord(); break;
    case 0x1F: { // JMP [!abs+X]
        // The table address wraps at 16 bits, and so does the address of its high byte.
        const uint32_t at = (FetchWord() + uint32_t(RegX)) & 0xFFFF;
        Idle();
        const uint32_t low = Read(at);
        Pc = low | (uint32_t(Read((at + 1) & 0xFFFF)) << 8);
        break;
    }
    case 0x3F: { // CALL !abs
        const uint32_t target = FetchWord();
        Idle();
        // The return address is the byte after the operand, pushed high then low; RET pops it low
        // then high.
        Push(uint8_t(Pc >> 8));
        Push(uint8_t(Pc));
        Idle();
        Idle();
        Pc = target;
        break;
    }
    case 0x4F: { // PCALL up
        const uint32_t offset = Fetch();
        Idle();
        Push(uint8_t(Pc >> 8));
        Push(uint8_t(Pc));
        Idle();
        // PCALL jumps into page $FF: offset $20 goes to $FF20.
        Pc = 0xFF00 | offset;
        break;
    }
    case 0x01:
    case 0x11:
    case 0x21:
    case 0x31:
    case 0x41:
    case 0x51:
    case 0x61:
    case 0x71:
    case 0x81:
    case 0x91:
    case 0xA1:
    case 0xB1:
    case 0xC1:
    case 0xD1:
    case 0xE1:
    // The vector comes from the high nibble: $01 reads $FFDE and $F1 reads $FFC0.
    case 0xF1: Tcall(0xFFDE - 2 * uint32_t(opcode >> 4)); break;
    case 0x0F: { // BRK
        DummyFetch();
        Push(uint8_t(Pc >> 8));
        Push(uint8_t(Pc));
        Push(KorSpcPackPsw());
        Idle();
        // After pushing PC high, PC low and PSW, BRK sets B and clears I. It reads its vector at
        // $FFDE/$FFDF, the same address TCALL 0 uses.
        SpcRegisters.RegPsw = (SpcRegisters.RegPsw | PSW_B) & ~PSW_I;
        const uint32_t low = Read(0xFFDE);
        Pc = low | (uint32_t(Read(0xFFDF)) << 8);
        break;
    }
    case 0x6F: { // RET
        DummyFetch();
        Idle();
        const uint32_t low = Pop();
        Pc = low | (uint32_t(Pop()) << 8);
        break;
    }
    case 0x7F: { // RETI
        DummyFetch();
        Idle();
        // RETI pops PSW first, then PC low and high, the reverse of BRK's pushes.
        KorSpcUnpackPsw(Pop());
        const uint32_t low = Pop();
        Pc = low | (uint32_t(Pop()) << 8);
        break;
    }

    // Status flags.
    case 0x20:
        DummyFetch();
        SpcSetDirectPage(false);
        break;
    case 0x40:
        DummyFetch();
        SpcSetDirectPage(true);
        break;
    case 0x60:
        DummyFetch();
        SpcCore.FlagC = 0;
        break;
    case 0x80:
        DummyFetch();
        SpcCore.FlagC = 1;
        break;
    case 0xED:
        DummyFetch();
        Idle();
        SpcCore.FlagC ^= 1;
        break;
    case 0xE0:
        DummyFetch();
        SpcCore.FlagV = 0;
        // CLRV clears H as well as V.
        SpcCore.HalfCarryBits = 0;
        break;
    case 0xA0:
        DummyFetch();
        Idle();
        SpcRegisters.RegPsw |= PSW_I;
        break;
    case 0xC0:
        DummyFetch();
        Idle();
        SpcRegisters.RegPsw &= ~PSW_I;
        break;
    case 0x00: DummyFetch(); break;
    case 0xEF:
    // SLEEP and STOP both halt in the same way.
    case 0xFF: Sleep(); break;
    default: break;
    }
}

} // namespace

void KorSmpForgetLoopPass()
{
    // Top $10000 matches no pass, so the first pass after this only records itself.
    LastPass = LoopPass{};
    Parked = ParkedLoop{};
}

void KorSmpSettle()
{
    if (!Parked.On) return;
    // Unparking takes the pass in flight off APU.ApuClock. KorSpcCatchUp then runs that pass cycle
    // by cycle up to the last catch-up's target, so its accesses land where running each pass
    // would have put them.
    Unpark();
    Settling = true;
    KorSpcCatchUp(SpcRunUntil);
    Settling = false;
    // What comes next (a port write) may change the loop: its next pass is compared with none.
    LastPass.Top = LoopPass{}.Top;
}

void KorSmpStep()
{
    // A parked loop counts passes instead of running. If it has to unpark, the step falls through
    // and runs an instruction.
    if (Parked.On && CountParkedPasses()) return;
    Pc = SpcPc();
    // While halted, two internal cycles per step keep the clock moving.
    if (SmpBus.Halted) { // SLEEP and STOP wait for a reset
        Idle();
        Idle();
        return;
    }
    const uint8_t opcode = Fetch();
    IoInternalLeft = IO_TIMED_INTERNAL_CYCLES[opcode];
    BranchedBack = false;
    Execute(opcode);
    // This runs only after a backward branch; the loop's top is the branch target, now in Pc.
    if (BranchedBack) TakeLoopPass();
    // Hands the final Pc back for the next step.
    SpcJump(Pc);
}
