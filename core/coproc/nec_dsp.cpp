// The NEC uPD77C25 / uPD96050 interpreter.
//
// Hardware: every instruction is one 24-bit word run in one clock. ALU words (bit 23 = 0) combine an
// ALU operation on AccA or AccB (its second input P: RAM[DP], the value moved this instruction, or
// the upper or lower half of K*L*2), a move SRC -> DST over the internal bus, DP and RP steps and an
// optional return. LD words (bits 23-22 = 11) move a 16-bit immediate to DST. JP words (10) jump or
// call on a flag, on DP's low nibble or on RQM. Reading or writing DR from the program sets RQM; the
// 65c816 clears it once it has moved the whole value (one byte in 8-bit mode, two in 16-bit mode).
// The uPD96050 widens PC to 14 bits (a JP's bits 1-0 are NA bits 12-11; conditional jumps keep
// PC bit 13, JMP/CALL $101/$141 set it), RP and DP to 11 bits and the stack to 8 levels.
//
// Simplifications: the serial ports and the interrupt pin are not wired on the cartridges, so SI
// reads 0, SO only holds its value and the SI/SO acknowledge conditions read 0.
#include "core/coproc/nec_dsp.h"

#include <algorithm>
#include <cstring>

NecChipRecord NecChip;

namespace {

// SRC and DST numbers of the ALU and LD words.
enum NecSource : uint32_t {
    SRC_TRB,
    SRC_A,
    SRC_B,
    SRC_TR,
    SRC_DP,
    SRC_RP,
    SRC_RO,
    SRC_SGN,
    SRC_DR,
    SRC_DRNF,
    SRC_SR,
    SRC_SIM,
    SRC_SIL,
    SRC_K,
    SRC_L,
    SRC_MEM,
};
enum NecDestination : uint32_t {
    DST_NON,
    DST_A,
    DST_B,
    DST_TR,
    DST_DP,
    DST_RP,
    DST_DR,
    DST_SR,
    DST_SOL,
    DST_SOM,
    DST_K,
    DST_KLR,
    DST_KLM,
    DST_L,
    DST_TRB,
    DST_MEM,
};

uint16_t& RamAt(NecChipRecord& chip, uint32_t dp) { return chip.Regs.Ram[dp & chip.DpMask]; }

uint16_t ReadSource(NecChipRecord& chip, uint32_t source)
{
    NecRegisters& r = chip.Regs;
    switch (source) {
    case SRC_TRB: return r.Trb;
    case SRC_A: return r.A;
    case SRC_B: return r.B;
    case SRC_TR: return r.Tr;
    case SRC_DP: return r.Dp;
    case SRC_RP: return r.Rp;
    case SRC_RO: return chip.DataRom[r.Rp & chip.RpMask];
    case SRC_SGN: return static_cast<uint16_t>(0x8000 - r.FlagA.S1);
    case SRC_DR: r.Sr |= NEC_SR_RQM; return r.Dr;
    case SRC_DRNF: return r.Dr;
    case SRC_SR: return r.Sr;
    case SRC_SIM:
    case SRC_SIL: return 0;
    case SRC_K: return r.K;
    case SRC_L: return r.L;
    default: return RamAt(chip, r.Dp);
    }
}

void WriteDestination(NecChipRecord& chip, uint32_t destination, uint16_t value)
{
    NecRegisters& r = chip.Regs;
    switch (destination) {
    case DST_NON: break;
    case DST_A: r.A = value; break;
    case DST_B: r.B = value; break;
    case DST_TR: r.Tr = value; break;
    case DST_DP: r.Dp = static_cast<uint16_t>(value & chip.DpMask); break;
    case DST_RP: r.Rp = static_cast<uint16_t>(value & chip.RpMask); break;
    case DST_DR:
        r.Dr = value;
        r.Sr |= NEC_SR_RQM;
        break;
    case DST_SR: r.Sr = static_cast<uint16_t>((r.Sr & ~NEC_SR_WRITABLE) | (value & NEC_SR_WRITABLE)); break;
    case DST_SOL:
    case DST_SOM: r.So = value; break;
    case DST_K: r.K = value; break;
    case DST_KLR:
        r.K = value;
        r.L = chip.DataRom[r.Rp & chip.RpMask];
        break;
    case DST_KLM:
        r.L = value;
        r.K = RamAt(chip, r.Dp | 0x40);
        break;
    case DST_L: r.L = value; break;
    case DST_TRB: r.Trb = value; break;
    default: RamAt(chip, r.Dp) = value; break;
    }
}

void SetLogicFlags(NecFlags& f, uint16_t result)
{
    f.S0 = f.S1 = static_cast<uint8_t>(result >> 15);
    f.Z = result == 0;
    f.C = f.Ov0 = f.Ov1 = 0;
}

// ADD/SUB and their carry forms: OV0 from the signs, and on an overflow S1 follows S0 and OV1 flips.
void SetArithmeticFlags(NecFlags& f, uint16_t q, uint16_t p, uint32_t wide, bool subtract)
{
    const auto result = static_cast<uint16_t>(wide);
    f.S0 = static_cast<uint8_t>(result >> 15);
    f.Z = result == 0;
    f.C = static_cast<uint8_t>((wide >> 16) & 1);
    const uint16_t signDiffers = subtract ? (q ^ p) & (q ^ result) : ~(q ^ p) & (q ^ result);
    f.Ov0 = static_cast<uint8_t>(signDiffers >> 15);
    if (f.Ov0) {
        f.S1 = f.S0;
        f.Ov1 ^= 1;
    }
}

void RunAlu(NecChipRecord& chip, uint32_t op, bool accB, uint16_t p)
{
    NecRegisters& r = chip.Regs;
    uint16_t& q = accB ? r.B : r.A;
    NecFlags& f = accB ? r.FlagB : r.FlagA;
    const uint8_t otherCarry = accB ? r.FlagA.C : r.FlagB.C;
    const uint16_t in = q;
    switch (op) {
    case 0x0: return;
    case 0x1: q = in | p; break;
    case 0x2: q = in & p; break;
    case 0x3: q = in ^ p; break;
    case 0x4:
        q = static_cast<uint16_t>(in - p);
        SetArithmeticFlags(f, in, p, uint32_t{in} - p, true);
        return;
    case 0x5:
        q = static_cast<uint16_t>(in + p);
        SetArithmeticFlags(f, in, p, uint32_t{in} + p, false);
        return;
    case 0x6: {
        const uint32_t wide = uint32_t{in} - p - otherCarry;
        q = static_cast<uint16_t>(wide);
        SetArithmeticFlags(f, in, p, wide, true);
        return;
    }
    case 0x7: {
        const uint32_t wide = uint32_t{in} + p + otherCarry;
        q = static_cast<uint16_t>(wide);
        SetArithmeticFlags(f, in, p, wide, false);
        return;
    }
    case 0x8:
        q = static_cast<uint16_t>(in - 1);
        SetArithmeticFlags(f, in, 1, uint32_t{in} - 1, true);
        return;
    case 0x9:
        q = static_cast<uint16_t>(in + 1);
        SetArithmeticFlags(f, in, 1, uint32_t{in} + 1, false);
        return;
    case 0xA: q = static_cast<uint16_t>(~in); break;
    case 0xB:
        q = static_cast<uint16_t>((in >> 1) | (in & 0x8000));
        SetLogicFlags(f, q);
        f.C = in & 1;
        return;
    case 0xC:
        q = static_cast<uint16_t>((in << 1) | otherCarry);
        SetLogicFlags(f, q);
        f.C = static_cast<uint8_t>(in >> 15);
        return;
    case 0xD: q = static_cast<uint16_t>((in << 2) | 3); break;
    case 0xE: q = static_cast<uint16_t>((in << 4) | 15); break;
    default: q = static_cast<uint16_t>((in << 8) | (in >> 8)); break;
    }
    SetLogicFlags(f, q);
}

void Push(NecChipRecord& chip, uint16_t pc)
{
    NecRegisters& r = chip.Regs;
    // A full stack drops its oldest entry.
    if (r.StackDepth == chip.StackLevels) {
        std::memmove(r.Stack, r.Stack + 1, (chip.StackLevels - 1) * sizeof r.Stack[0]);
        r.StackDepth--;
    }
    r.Stack[r.StackDepth++] = pc;
}

uint16_t Pop(NecChipRecord& chip)
{
    NecRegisters& r = chip.Regs;
    if (r.StackDepth == 0) return r.Stack[0];
    return r.Stack[--r.StackDepth];
}

void RunAluWord(NecChipRecord& chip, uint32_t word)
{
    NecRegisters& r = chip.Regs;
    const uint32_t source = (word >> 4) & 15;
    const uint32_t pSelect = (word >> 20) & 3;
    const uint32_t op = (word >> 16) & 15;
    const uint16_t idb = ReadSource(chip, source);
    if (op != 0) {
        uint16_t p;
        const int32_t product = int32_t{static_cast<int16_t>(r.K)} * static_cast<int16_t>(r.L) * 2;
        switch (pSelect) {
        case 0: p = RamAt(chip, r.Dp); break;
        case 1: p = idb; break;
        case 2: p = static_cast<uint16_t>(static_cast<uint32_t>(product) >> 16); break;
        default: p = static_cast<uint16_t>(product); break;
        }
        RunAlu(chip, op, (word >> 15) & 1, p);
    }
    WriteDestination(chip, word & 15, idb);

    uint32_t dp = r.Dp;
    switch ((word >> 13) & 3) {
    case 1: dp = (dp & ~15u) | ((dp + 1) & 15); break;
    case 2: dp = (dp & ~15u) | ((dp - 1) & 15); break;
    case 3: dp &= ~15u; break;
    default: break;
    }
    dp ^= ((word >> 9) & 15) << 4;
    r.Dp = static_cast<uint16_t>(dp & chip.DpMask);
    if ((word >> 8) & 1) r.Rp = static_cast<uint16_t>((r.Rp - 1) & chip.RpMask);
    if ((word >> 22) & 1) r.Pc = Pop(chip);
}

bool Condition(const NecChipRecord& chip, uint32_t branch)
{
    const NecRegisters& r = chip.Regs;
    const uint32_t dpLow = r.Dp & 15;
    switch (branch) {
    case 0x080: return !r.FlagA.C;
    case 0x082: return r.FlagA.C;
    case 0x084: return !r.FlagB.C;
    case 0x086: return r.FlagB.C;
    case 0x088: return !r.FlagA.Z;
    case 0x08A: return r.FlagA.Z;
    case 0x08C: return !r.FlagB.Z;
    case 0x08E: return r.FlagB.Z;
    case 0x090: return !r.FlagA.Ov0;
    case 0x092: return r.FlagA.Ov0;
    case 0x094: return !r.FlagB.Ov0;
    case 0x096: return r.FlagB.Ov0;
    case 0x098: return !r.FlagA.Ov1;
    case 0x09A: return r.FlagA.Ov1;
    case 0x09C: return !r.FlagB.Ov1;
    case 0x09E: return r.FlagB.Ov1;
    case 0x0A0: return !r.FlagA.S0;
    case 0x0A2: return r.FlagA.S0;
    case 0x0A4: return !r.FlagB.S0;
    case 0x0A6: return r.FlagB.S0;
    case 0x0A8: return !r.FlagA.S1;
    case 0x0AA: return r.FlagA.S1;
    case 0x0AC: return !r.FlagB.S1;
    case 0x0AE: return r.FlagB.S1;
    case 0x0B0: return dpLow == 0;
    case 0x0B1: return dpLow != 0;
    case 0x0B2: return dpLow == 15;
    case 0x0B3: return dpLow != 15;
    case 0x0B4: return true; // SI ACK = 0: the serial input is not wired
    case 0x0B8: return true; // SO ACK = 0
    case 0x0BC: return !(r.Sr & NEC_SR_RQM);
    case 0x0BE: return (r.Sr & NEC_SR_RQM) != 0;
    default: return false; // SIAK, SOAK and unassigned codes never jump
    }
}

// One JP word; true when it jumped to itself, so that nothing can change until the 65c816 acts.
bool RunJumpWord(NecChipRecord& chip, uint32_t word, uint16_t here)
{
    NecRegisters& r = chip.Regs;
    const uint32_t branch = (word >> 13) & 0x1FF;
    uint32_t target = (word >> 2) & 0x7FF;
    const bool wide = chip.Model == NecModel::Upd96050;
    if (wide) target |= (word & 3) << 11;
    const uint32_t highPage = wide ? (r.Pc & 0x2000) : 0;
    switch (branch) {
    case 0x000:
        if (!wide) return false;
        r.Pc = static_cast<uint16_t>(r.So & chip.PcMask);
        return r.Pc == here;
    case 0x100:
    case 0x101:
        r.Pc = static_cast<uint16_t>((target | (wide && branch == 0x101 ? 0x2000 : 0)) & chip.PcMask);
        return r.Pc == here;
    case 0x140:
    case 0x141:
        Push(chip, r.Pc);
        r.Pc = static_cast<uint16_t>((target | (wide && branch == 0x141 ? 0x2000 : 0)) & chip.PcMask);
        return false;
    default:
        if (!Condition(chip, branch)) return false;
        r.Pc = static_cast<uint16_t>((highPage | target) & chip.PcMask);
        return r.Pc == here;
    }
}

} // namespace

void KorNecInstall(NecModel model, const uint32_t* program, int programWords, const uint16_t* dataRom,
                   int dataRomWords, uint32_t masterCyclesPerTenInstructions)
{
    NecChipRecord& chip = NecChip;
    chip.Model = model;
    const bool wide = model == NecModel::Upd96050;
    chip.PcMask = wide ? 0x3FFF : 0x7FF;
    chip.RpMask = wide ? 0x7FF : 0x3FF;
    chip.DpMask = wide ? 0x7FF : 0xFF;
    chip.StackLevels = wide ? 8 : 4;
    chip.MasterCyclesPerTenInstructions = std::max<uint32_t>(masterCyclesPerTenInstructions, 1);
    std::memset(chip.Program, 0, sizeof chip.Program);
    std::memset(chip.DataRom, 0, sizeof chip.DataRom);
    const int programCount = std::clamp(programWords, 0, static_cast<int>(chip.PcMask + 1));
    const int dataCount = std::clamp(dataRomWords, 0, static_cast<int>(chip.RpMask + 1));
    for (int i = 0; i < programCount; i++)
        chip.Program[i] = program[i] & 0xFFFFFF;
    std::copy(dataRom, dataRom + dataCount, chip.DataRom);
    std::memset(&chip.Regs, 0, sizeof chip.Regs);
    chip.Active = true;
    KorNecReset();
}

void KorNecDeactivate() { NecChip.Active = false; }

void KorNecReset()
{
    NecChipRecord& chip = NecChip;
    NecRegisters& r = chip.Regs;
    r.Pc = 0;
    r.FlagA = r.FlagB = NecFlags{};
    r.Sr = 0;
    r.Rp = static_cast<uint16_t>(chip.RpMask);
    r.StackDepth = 0;
    chip.TimeLeftTenths = 0;
}

uint32_t KorNecRun(uint32_t instructions)
{
    NecChipRecord& chip = NecChip;
    NecRegisters& r = chip.Regs;
    for (uint32_t done = 0; done < instructions; done++) {
        const uint16_t here = r.Pc;
        const uint32_t word = chip.Program[here & chip.PcMask];
        r.Pc = static_cast<uint16_t>((here + 1) & chip.PcMask);
        switch (word >> 22) {
        case 0:
        case 1: RunAluWord(chip, word); break;
        case 2:
            if (RunJumpWord(chip, word, here)) return done + 1;
            break;
        default: WriteDestination(chip, word & 15, static_cast<uint16_t>(word >> 6)); break;
        }
    }
    return instructions;
}

uint8_t KorNecReadStatus() { return static_cast<uint8_t>(NecChip.Regs.Sr >> 8); }

uint8_t KorNecReadData()
{
    NecRegisters& r = NecChip.Regs;
    if (r.Sr & NEC_SR_DRC) {
        r.Sr &= ~NEC_SR_RQM;
        return static_cast<uint8_t>(r.Dr);
    }
    if (!(r.Sr & NEC_SR_DRS)) {
        r.Sr |= NEC_SR_DRS;
        return static_cast<uint8_t>(r.Dr);
    }
    r.Sr &= ~(NEC_SR_DRS | NEC_SR_RQM);
    return static_cast<uint8_t>(r.Dr >> 8);
}

void KorNecWriteData(uint8_t value)
{
    NecRegisters& r = NecChip.Regs;
    if (r.Sr & NEC_SR_DRC) {
        r.Dr = static_cast<uint16_t>((r.Dr & 0xFF00) | value);
        r.Sr &= ~NEC_SR_RQM;
        return;
    }
    if (!(r.Sr & NEC_SR_DRS)) {
        r.Dr = static_cast<uint16_t>((r.Dr & 0xFF00) | value);
        r.Sr |= NEC_SR_DRS;
        return;
    }
    r.Dr = static_cast<uint16_t>((r.Dr & 0x00FF) | value << 8);
    r.Sr &= ~(NEC_SR_DRS | NEC_SR_RQM);
}
