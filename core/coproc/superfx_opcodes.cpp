// The GSU instruction set: one handler per opcode, with the ALT1/ALT2/ALT3 variants chosen at
// compile time from the prefix bits, laid out as the opcode map.
//
// Hardware facts: an instruction executes while the byte after it is fetched into the pipe, so R15
// reads as the instruction's address + 1 and the byte after a jump or taken branch runs before the
// target. Immediate bytes come through the pipe. TO, FROM, WITH and the ALT prefixes modify the
// next instruction; every other instruction clears ALT1, ALT2 and B and resets the source and
// destination to R0 when it ends. Writing R14 refetches the ROM buffer byte.
// Simplifications: no cycle counts (bursts are counted in instructions); the ROM buffer is
// refetched at once instead of after a delay.
// A LOOP whose body is only PLOTs and NOPs runs its remaining turns at once (RunPlotLoop), with the
// same pixels, registers, flags and instruction count as one by one.
#include <algorithm>

#include "core/coproc/superfx_state.h"

namespace {

using G = GsuState;

// The ALT prefix bits as the table index sees them.
enum : int { PLAIN = 0, ALT1 = 1, ALT2 = 2, ALT3 = 3 };

inline uint16_t Source(const G& g) { return g.GsuReg[g.GsuSource]; }

inline void WriteReg(G& g, uint32_t n, uint16_t value)
{
    g.GsuReg[n] = value;
    if (n == 14) KorGsuReloadRomBuffer(g);
}

inline void WriteDest(G& g, uint16_t value) { WriteReg(g, g.GsuDest, value); }

inline void SetSignZero(G& g, uint16_t result)
{
    g.GsuSign = result;
    g.GsuZero = result;
}

// R15 past the opcode byte.
inline void Step(G& g) { g.GsuReg[15]++; }

// The next program byte (the one in the pipe); the pipe refills from the byte after it.
inline uint8_t Operand(G& g)
{
    const uint8_t value = g.GsuPipe;
    g.GsuReg[15]++;
    g.GsuPipe = KorGsuFetch(g, g.GsuReg[15]);
    return value;
}

inline void EndInstruction(G& g) { KorGsuEndInstruction(g); }

// The common end of an instruction that writes its destination register.
inline void Finish(G& g, uint16_t result)
{
    Step(g);
    WriteDest(g, result);
    EndInstruction(g);
}

inline void FinishNoWrite(G& g) { KorGsuFinishNoWrite(g); }

// Word accesses: the high byte at address ^ 1.
inline uint16_t ReadRamWord(G& g, uint16_t address)
{
    const uint8_t* ram = KorGsuRamBase(g);
    g.GsuLastRamAddr = address;
    return static_cast<uint16_t>(ram[address] | ram[address ^ 1] << 8);
}

inline void WriteRamWord(G& g, uint16_t address, uint16_t value)
{
    uint8_t* ram = KorGsuRamBase(g);
    g.GsuLastRamAddr = address;
    ram[address] = static_cast<uint8_t>(value);
    ram[address ^ 1] = static_cast<uint8_t>(value >> 8);
}

// LMS and SMS: short addresses (0-510) take the high byte from address + 1.
inline uint16_t ReadRamWordShort(G& g, uint16_t address)
{
    const uint8_t* ram = KorGsuRamBase(g);
    g.GsuLastRamAddr = address;
    return static_cast<uint16_t>(ram[address] | ram[address + 1] << 8);
}

inline void WriteRamWordShort(G& g, uint16_t address, uint16_t value)
{
    uint8_t* ram = KorGsuRamBase(g);
    g.GsuLastRamAddr = address;
    ram[address] = static_cast<uint8_t>(value);
    ram[address + 1] = static_cast<uint8_t>(value >> 8);
}

// COLOR and GETC: POR can copy the high nibble down and keep COLR's high nibble.
inline void SetColour(G& g, uint8_t value)
{
    if (g.GsuPlotOption & POR_HIGH_NIBBLE) value = static_cast<uint8_t>((value & 0xF0) | (value >> 4));
    if (g.GsuPlotOption & POR_FREEZE_HIGH_NIBBLE)
        g.GsuColour = static_cast<uint8_t>((g.GsuColour & 0xF0) | (value & 0x0F));
    else
        g.GsuColour = value;
}

inline void SetProgBank(G& g, uint8_t bank)
{
    g.GsuProgBank = bank & 0x7F;
    g.GsuProgBase = KorGsuProgramBank(g, g.GsuProgBank);
    KorGsuForgetFetchLine(g);
}

// ---- $0x: control and branches ----

void Stop(G& g)
{
    g.GsuStatus &= ~SFR_GO;
    if (!(g.GsuConfig & CFGR_IRQ_MASKED)) g.GsuStatus |= SFR_IRQ;
    g.GsuPlotOption = 0;
    KorGsuBuildScreen(g);
    g.GsuPipe = GSU_OPCODE_NOP;
    g.GsuUnusedBudget = g.GsuRunBudget;
    g.GsuRunBudget = 0;
    FinishNoWrite(g);
}

void Nop(G& g) { FinishNoWrite(g); }

void Cache(G& g)
{
    const uint16_t base = g.GsuReg[15] & 0xFFF0;
    if (g.GsuCacheBase != base) {
        KorGsuFlushCache(g);
        g.GsuCacheBase = base;
    }
    FinishNoWrite(g);
}

void Lsr(G& g)
{
    const uint16_t value = Source(g);
    const uint16_t result = value >> 1;
    g.GsuCarry = value & 1;
    SetSignZero(g, result);
    Finish(g, result);
}

void Rol(G& g)
{
    const uint16_t value = Source(g);
    const uint16_t result = static_cast<uint16_t>(value << 1 | g.GsuCarry);
    g.GsuCarry = value >> 15;
    SetSignZero(g, result);
    Finish(g, result);
}

enum BranchCondition { ALWAYS, GE, LT, NE, EQ, PL, MI, CC, CS, VC, VS };

template <BranchCondition C> bool Taken(const G& g)
{
    const bool sign = (g.GsuSign & 0x8000) != 0;
    switch (C) {
    case ALWAYS: return true;
    case GE: return sign == (g.GsuOverflow != 0);
    case LT: return sign != (g.GsuOverflow != 0);
    case NE: return g.GsuZero != 0;
    case EQ: return g.GsuZero == 0;
    case PL: return !sign;
    case MI: return sign;
    case CC: return !g.GsuCarry;
    case CS: return g.GsuCarry != 0;
    case VC: return !g.GsuOverflow;
    case VS: return g.GsuOverflow != 0;
    }
    return false;
}

// The offset counts from the byte after it; that byte runs before the target either way.
template <BranchCondition C> void Branch(G& g)
{
    const auto offset = static_cast<int8_t>(Operand(g));
    if (Taken<C>(g))
        g.GsuReg[15] = static_cast<uint16_t>(g.GsuReg[15] + offset);
    else
        Step(g);
    EndInstruction(g);
}

// ---- $1x, $2x, $Bx, $3D-$3F: prefixes and moves ----

// With B set: MOVE Rn, source.
template <int N> void To(G& g)
{
    if (g.GsuWith) {
        const uint16_t value = Source(g);
        Step(g);
        g.GsuReg[N] = value;
        EndInstruction(g);
        return;
    }
    g.GsuDest = N;
    Step(g);
}

template <int N> void With(G& g)
{
    g.GsuWith = 1;
    g.GsuSource = N;
    g.GsuDest = N;
    Step(g);
}

// With B set: MOVES destination, Rn.
template <int N> void From(G& g)
{
    if (g.GsuWith) {
        const uint16_t value = g.GsuReg[N];
        g.GsuOverflow = (value >> 7) & 1;
        SetSignZero(g, value);
        Step(g);
        g.GsuReg[g.GsuDest] = value;
        EndInstruction(g);
        return;
    }
    g.GsuSource = N;
    Step(g);
}

template <uint16_t Bits> void AltPrefix(G& g)
{
    g.GsuAltIndex |= Bits;
    g.GsuWith = 0;
    Step(g);
}

// ---- $3x, $4x: RAM, plot, colour ----

// STW (Rn) / STB (Rn).
template <int A, int N> void Store(G& g)
{
    const uint16_t address = g.GsuReg[N];
    const uint16_t value = Source(g);
    if (A & ALT1) {
        KorGsuRamBase(g)[address] = static_cast<uint8_t>(value);
        g.GsuLastRamAddr = address;
    } else {
        WriteRamWord(g, address, value);
    }
    FinishNoWrite(g);
}

// The longest loop body (before LOOP, from R13) that RunPlotLoop looks at.
constexpr uint32_t PLOT_LOOP_MAX_BODY = 8;

// A loop made only of PLOTs and NOPs (a span fill, with its PLOT before LOOP or in LOOP's delay
// slot) runs the turns it has left here, at once, as far as the run's budget reaches. Called at
// the head of a turn, just after LOOP jumped back: R15 = R13, the delay-slot byte in the pipe. Each
// turn runs the delay slot, the body and LOOP, and leaves the GSU at the head again: only R1, R12,
// S and Z and the pixels change.
[[gnu::noinline]] void RunPlotLoop(G& g, uint16_t loopAddress)
{
    const uint16_t head = g.GsuReg[15];
    const auto bodyBytes = static_cast<uint16_t>(loopAddress - head);
    if (bodyBytes > PLOT_LOOP_MAX_BODY) return;
    // The delay slot (in the pipe, a PLOT or a NOP), then the body.
    uint32_t plotsPerTurn = g.GsuPipe == GSU_OPCODE_PLOT ? 1 : 0;
    for (uint32_t i = 0; i < bodyBytes; i++) {
        uint8_t byte;
        if (!KorGsuPeek(g, static_cast<uint16_t>(head + i), byte)) return;
        if (byte == GSU_OPCODE_PLOT)
            plotsPerTurn++;
        else if (byte != GSU_OPCODE_NOP)
            return;
    }
    const uint32_t turnInstructions = bodyBytes + 2u;
    // Turns whose LOOP still jumps back: R12 is not 0 here, and the last turn's LOOP makes it 0.
    const uint32_t turnsLeft = g.GsuReg[12] - 1u;
    const uint32_t turns = std::min(turnsLeft, static_cast<uint32_t>(g.GsuRunBudget) / turnInstructions);
    if (turns == 0) return;
    g.GsuPlotRun(g, turns * plotsPerTurn);
    g.GsuRunBudget -= static_cast<int32_t>(turns * turnInstructions);
    const auto count = static_cast<uint16_t>(g.GsuReg[12] - turns);
    g.GsuReg[12] = count;
    SetSignZero(g, count);
}

void Loop(G& g)
{
    const uint16_t count = static_cast<uint16_t>(g.GsuReg[12] - 1);
    g.GsuReg[12] = count;
    SetSignZero(g, count);
    EndInstruction(g);
    if (count != 0) {
        const uint16_t loopAddress = static_cast<uint16_t>(g.GsuReg[15] - 1);
        g.GsuReg[15] = g.GsuReg[13];
        if (g.GsuPipe == GSU_OPCODE_PLOT || g.GsuPipe == GSU_OPCODE_NOP) RunPlotLoop(g, loopAddress);
    } else {
        Step(g);
    }
}

// LDW (Rn) / LDB (Rn).
template <int A, int N> void Load(G& g)
{
    const uint16_t address = g.GsuReg[N];
    uint16_t value;
    if (A & ALT1) {
        value = KorGsuRamBase(g)[address];
        g.GsuLastRamAddr = address;
    } else {
        value = ReadRamWord(g, address);
    }
    Finish(g, value);
}

// PLOT / RPIX. RPIX's colour always lands in R0.
template <int A> void PlotOrReadPixel(G& g)
{
    if (A & ALT1) {
        const uint32_t x = g.GsuReg[1] & 0xFF;
        const uint32_t y = g.GsuReg[2] & 0xFF;
        if (y < g.GsuScreenHeight) g.GsuReg[0] = g.GsuReadPixel(g, x, y);
        FinishNoWrite(g);
    } else {
        g.GsuPlot(g);
    }
}

void Swap(G& g)
{
    const uint16_t value = Source(g);
    const auto result = static_cast<uint16_t>(value >> 8 | value << 8);
    SetSignZero(g, result);
    Finish(g, result);
}

// COLOR / CMODE.
template <int A> void ColourOrMode(G& g)
{
    if (A & ALT1) {
        g.GsuPlotOption = Source(g) & 0x1F;
        KorGsuBuildScreen(g);
    } else {
        SetColour(g, static_cast<uint8_t>(Source(g)));
    }
    FinishNoWrite(g);
}

void Not(G& g)
{
    const auto result = static_cast<uint16_t>(~Source(g));
    SetSignZero(g, result);
    Finish(g, result);
}

// ---- $5x, $6x: ADD/ADC/SUB/SBC/CMP (ALT2 and ALT3 take n as an immediate where they do) ----

template <int A, int N> void Add(G& g)
{
    const uint32_t left = Source(g);
    const uint32_t right = (A & ALT2) ? N : g.GsuReg[N];
    const uint32_t result = left + right + ((A & ALT1) ? g.GsuCarry : 0u);
    g.GsuCarry = (result >> 16) & 1;
    g.GsuOverflow = ((~(left ^ right) & (right ^ result)) >> 15) & 1;
    SetSignZero(g, static_cast<uint16_t>(result));
    Finish(g, static_cast<uint16_t>(result));
}

// SUB Rn / SBC Rn / SUB #n / CMP Rn.
template <int A, int N> void Sub(G& g)
{
    const int32_t left = Source(g);
    const int32_t right = (A == ALT2) ? N : g.GsuReg[N];
    const int32_t result = left - right - ((A == ALT1) ? 1 - g.GsuCarry : 0);
    g.GsuCarry = result >= 0;
    g.GsuOverflow = (((left ^ right) & (left ^ result)) >> 15) & 1;
    SetSignZero(g, static_cast<uint16_t>(result));
    if (A == ALT3)
        FinishNoWrite(g);
    else
        Finish(g, static_cast<uint16_t>(result));
}

// ---- $7x: MERGE, AND/BIC ----

void Merge(G& g)
{
    const auto result = static_cast<uint16_t>((g.GsuReg[7] & 0xFF00) | (g.GsuReg[8] >> 8));
    g.GsuOverflow = (result & 0xC0C0) != 0;
    g.GsuZero = (result & 0xF0F0) ? 0 : 1;
    g.GsuSign = (result & 0x8080) ? 0x8000 : 0;
    g.GsuCarry = (result & 0xE0E0) != 0;
    Finish(g, result);
}

template <int A, int N> void And(G& g)
{
    const uint16_t right = (A & ALT2) ? N : g.GsuReg[N];
    const auto result = static_cast<uint16_t>((A & ALT1) ? Source(g) & ~right : Source(g) & right);
    SetSignZero(g, result);
    Finish(g, result);
}

// ---- $8x: MULT/UMULT, 8 x 8 bits ----

template <int A, int N> void Mult(G& g)
{
    const uint16_t right = (A & ALT2) ? N : g.GsuReg[N];
    const uint16_t left = Source(g);
    const auto result = (A & ALT1)
                            ? static_cast<uint16_t>((left & 0xFF) * (right & 0xFF))
                            : static_cast<uint16_t>(static_cast<int8_t>(left) * static_cast<int8_t>(right));
    SetSignZero(g, result);
    Finish(g, result);
}

// ---- $9x ----

void Sbk(G& g)
{
    WriteRamWord(g, g.GsuLastRamAddr, Source(g));
    FinishNoWrite(g);
}

template <int N> void Link(G& g)
{
    g.GsuReg[11] = static_cast<uint16_t>(g.GsuReg[15] + N);
    FinishNoWrite(g);
}

void Sex(G& g)
{
    const auto result = static_cast<uint16_t>(static_cast<int8_t>(Source(g)));
    SetSignZero(g, result);
    Finish(g, result);
}

// ASR / DIV2 (which rounds -1 to 0).
template <int A> void Asr(G& g)
{
    const uint16_t value = Source(g);
    g.GsuCarry = value & 1;
    uint16_t result = static_cast<uint16_t>(static_cast<int16_t>(value) >> 1);
    if ((A & ALT1) && value == 0xFFFF) result = 0;
    SetSignZero(g, result);
    Finish(g, result);
}

void Ror(G& g)
{
    const uint16_t value = Source(g);
    const auto result = static_cast<uint16_t>(value >> 1 | g.GsuCarry << 15);
    g.GsuCarry = value & 1;
    SetSignZero(g, result);
    Finish(g, result);
}

// JMP Rn / LJMP Rn (bank from Rn, address from the source, the cache restarted there).
template <int A, int N> void Jump(G& g)
{
    if (A & ALT1) {
        const uint16_t target = Source(g);
        SetProgBank(g, static_cast<uint8_t>(g.GsuReg[N]));
        g.GsuReg[15] = target;
        KorGsuFlushCache(g);
        g.GsuCacheBase = target & 0xFFF0;
    } else {
        g.GsuReg[15] = g.GsuReg[N];
    }
    EndInstruction(g);
}

void Lob(G& g)
{
    const auto result = static_cast<uint16_t>(Source(g) & 0xFF);
    g.GsuSign = static_cast<uint16_t>(result << 8);
    g.GsuZero = result;
    Finish(g, result);
}

// FMULT / LMULT: signed 16 x 16 bits with R6; the high word to the destination.
template <int A> void Fmult(G& g)
{
    const int32_t product = static_cast<int16_t>(Source(g)) * static_cast<int16_t>(g.GsuReg[6]);
    const auto high = static_cast<uint16_t>(static_cast<uint32_t>(product) >> 16);
    g.GsuCarry = (static_cast<uint32_t>(product) >> 15) & 1;
    SetSignZero(g, high);
    Step(g);
    if (A & ALT1) WriteReg(g, 4, static_cast<uint16_t>(product));
    WriteDest(g, high);
    EndInstruction(g);
}

// ---- $Ax: IBT / LMS / SMS ----

template <int A, int N> void Ibt(G& g)
{
    const uint8_t byte = Operand(g);
    if (A == ALT2) {
        WriteRamWordShort(g, static_cast<uint16_t>(byte << 1), g.GsuReg[N]);
        FinishNoWrite(g);
        return;
    }
    const uint16_t value = (A & ALT1) ? ReadRamWordShort(g, static_cast<uint16_t>(byte << 1))
                                      : static_cast<uint16_t>(static_cast<int8_t>(byte));
    Step(g);
    WriteReg(g, N, value);
    EndInstruction(g);
}

// ---- $Cx: HIB, OR/XOR ----

void Hib(G& g)
{
    const auto result = static_cast<uint16_t>(Source(g) >> 8);
    g.GsuSign = static_cast<uint16_t>(result << 8);
    g.GsuZero = result;
    Finish(g, result);
}

template <int A, int N> void Or(G& g)
{
    const uint16_t right = (A & ALT2) ? N : g.GsuReg[N];
    const auto result = static_cast<uint16_t>((A & ALT1) ? Source(g) ^ right : Source(g) | right);
    SetSignZero(g, result);
    Finish(g, result);
}

// ---- $Dx, $Ex: INC/DEC, GETC/RAMB/ROMB, GETB family ----

template <int N> void Inc(G& g)
{
    const auto result = static_cast<uint16_t>(g.GsuReg[N] + 1);
    SetSignZero(g, result);
    Step(g);
    WriteReg(g, N, result);
    EndInstruction(g);
}

template <int N> void Dec(G& g)
{
    const auto result = static_cast<uint16_t>(g.GsuReg[N] - 1);
    SetSignZero(g, result);
    Step(g);
    WriteReg(g, N, result);
    EndInstruction(g);
}

template <int A> void GetcRamb(G& g)
{
    if (A == ALT2)
        g.GsuRamBank = Source(g) & 3;
    else if (A == ALT3)
        g.GsuRomBank = Source(g) & 0x7F;
    else
        SetColour(g, g.GsuRomBuffer);
    FinishNoWrite(g);
}

template <int A> void Getb(G& g)
{
    const uint8_t byte = g.GsuRomBuffer;
    const uint16_t source = Source(g);
    uint16_t result;
    if (A == ALT1)
        result = static_cast<uint16_t>((source & 0xFF) | byte << 8);
    else if (A == ALT2)
        result = static_cast<uint16_t>((source & 0xFF00) | byte);
    else if (A == ALT3)
        result = static_cast<uint16_t>(static_cast<int8_t>(byte));
    else
        result = byte;
    Finish(g, result);
}

// ---- $Fx: IWT / LM / SM ----

template <int A, int N> void Iwt(G& g)
{
    const uint8_t low = Operand(g);
    const uint8_t high = Operand(g);
    const auto word = static_cast<uint16_t>(low | high << 8);
    if (A == ALT2) {
        WriteRamWord(g, word, g.GsuReg[N]);
        FinishNoWrite(g);
        return;
    }
    const uint16_t value = (A & ALT1) ? ReadRamWord(g, word) : word;
    Step(g);
    WriteReg(g, N, value);
    EndInstruction(g);
}

// clang-format off
template <int A> constexpr GsuHandler OpcodeMap[256] = {
    /* 0x */ Stop, Nop, Cache, Lsr, Rol, Branch<ALWAYS>, Branch<GE>, Branch<LT>, Branch<NE>, Branch<EQ>, Branch<PL>, Branch<MI>, Branch<CC>, Branch<CS>, Branch<VC>, Branch<VS>,
    /* 1x */ To<0>, To<1>, To<2>, To<3>, To<4>, To<5>, To<6>, To<7>, To<8>, To<9>, To<10>, To<11>, To<12>, To<13>, To<14>, To<15>,
    /* 2x */ With<0>, With<1>, With<2>, With<3>, With<4>, With<5>, With<6>, With<7>, With<8>, With<9>, With<10>, With<11>, With<12>, With<13>, With<14>, With<15>,
    /* 3x */ Store<A, 0>, Store<A, 1>, Store<A, 2>, Store<A, 3>, Store<A, 4>, Store<A, 5>, Store<A, 6>, Store<A, 7>, Store<A, 8>, Store<A, 9>, Store<A, 10>, Store<A, 11>, Loop, AltPrefix<SFR_ALT1>, AltPrefix<SFR_ALT2>, AltPrefix<SFR_ALT1 | SFR_ALT2>,
    /* 4x */ Load<A, 0>, Load<A, 1>, Load<A, 2>, Load<A, 3>, Load<A, 4>, Load<A, 5>, Load<A, 6>, Load<A, 7>, Load<A, 8>, Load<A, 9>, Load<A, 10>, Load<A, 11>, PlotOrReadPixel<A>, Swap, ColourOrMode<A>, Not,
    /* 5x */ Add<A, 0>, Add<A, 1>, Add<A, 2>, Add<A, 3>, Add<A, 4>, Add<A, 5>, Add<A, 6>, Add<A, 7>, Add<A, 8>, Add<A, 9>, Add<A, 10>, Add<A, 11>, Add<A, 12>, Add<A, 13>, Add<A, 14>, Add<A, 15>,
    /* 6x */ Sub<A, 0>, Sub<A, 1>, Sub<A, 2>, Sub<A, 3>, Sub<A, 4>, Sub<A, 5>, Sub<A, 6>, Sub<A, 7>, Sub<A, 8>, Sub<A, 9>, Sub<A, 10>, Sub<A, 11>, Sub<A, 12>, Sub<A, 13>, Sub<A, 14>, Sub<A, 15>,
    /* 7x */ Merge, And<A, 1>, And<A, 2>, And<A, 3>, And<A, 4>, And<A, 5>, And<A, 6>, And<A, 7>, And<A, 8>, And<A, 9>, And<A, 10>, And<A, 11>, And<A, 12>, And<A, 13>, And<A, 14>, And<A, 15>,
    /* 8x */ Mult<A, 0>, Mult<A, 1>, Mult<A, 2>, Mult<A, 3>, Mult<A, 4>, Mult<A, 5>, Mult<A, 6>, Mult<A, 7>, Mult<A, 8>, Mult<A, 9>, Mult<A, 10>, Mult<A, 11>, Mult<A, 12>, Mult<A, 13>, Mult<A, 14>, Mult<A, 15>,
    /* 9x */ Sbk, Link<1>, Link<2>, Link<3>, Link<4>, Sex, Asr<A>, Ror, Jump<A, 8>, Jump<A, 9>, Jump<A, 10>, Jump<A, 11>, Jump<A, 12>, Jump<A, 13>, Lob, Fmult<A>,
    /* Ax */ Ibt<A, 0>, Ibt<A, 1>, Ibt<A, 2>, Ibt<A, 3>, Ibt<A, 4>, Ibt<A, 5>, Ibt<A, 6>, Ibt<A, 7>, Ibt<A, 8>, Ibt<A, 9>, Ibt<A, 10>, Ibt<A, 11>, Ibt<A, 12>, Ibt<A, 13>, Ibt<A, 14>, Ibt<A, 15>,
    /* Bx */ From<0>, From<1>, From<2>, From<3>, From<4>, From<5>, From<6>, From<7>, From<8>, From<9>, From<10>, From<11>, From<12>, From<13>, From<14>, From<15>,
    /* Cx */ Hib, Or<A, 1>, Or<A, 2>, Or<A, 3>, Or<A, 4>, Or<A, 5>, Or<A, 6>, Or<A, 7>, Or<A, 8>, Or<A, 9>, Or<A, 10>, Or<A, 11>, Or<A, 12>, Or<A, 13>, Or<A, 14>, Or<A, 15>,
    /* Dx */ Inc<0>, Inc<1>, Inc<2>, Inc<3>, Inc<4>, Inc<5>, Inc<6>, Inc<7>, Inc<8>, Inc<9>, Inc<10>, Inc<11>, Inc<12>, Inc<13>, Inc<14>, GetcRamb<A>,
    /* Ex */ Dec<0>, Dec<1>, Dec<2>, Dec<3>, Dec<4>, Dec<5>, Dec<6>, Dec<7>, Dec<8>, Dec<9>, Dec<10>, Dec<11>, Dec<12>, Dec<13>, Dec<14>, Getb<A>,
    /* Fx */ Iwt<A, 0>, Iwt<A, 1>, Iwt<A, 2>, Iwt<A, 3>, Iwt<A, 4>, Iwt<A, 5>, Iwt<A, 6>, Iwt<A, 7>, Iwt<A, 8>, Iwt<A, 9>, Iwt<A, 10>, Iwt<A, 11>, Iwt<A, 12>, Iwt<A, 13>, Iwt<A, 14>, Iwt<A, 15>,
};
// clang-format on

constexpr std::array<GsuHandler, 4 * 256> BuildOpcodeTable()
{
    std::array<GsuHandler, 4 * 256> table{};
    for (int opcode = 0; opcode < 256; opcode++) {
        table[PLAIN * 256 + opcode] = OpcodeMap<PLAIN>[opcode];
        table[ALT1 * 256 + opcode] = OpcodeMap<ALT1>[opcode];
        table[ALT2 * 256 + opcode] = OpcodeMap<ALT2>[opcode];
        table[ALT3 * 256 + opcode] = OpcodeMap<ALT3>[opcode];
    }
    return table;
}

} // namespace

const std::array<GsuHandler, 4 * 256> GsuOpcodeTable = BuildOpcodeTable();
