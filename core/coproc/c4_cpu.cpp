// The Cx4's processor: 16-bit opcodes fetched from cartridge ROM, a 24-bit accumulator, a signed
// 24 x 24-bit multiplier, the 3 KB data RAM of the window and a 1024-entry data ROM of maths tables.
// The games' own chip functions (sprite building, wireframes, 3-D transforms, trigonometry, bit-plane
// conversions) are programs in their cartridge ROM and run here instruction by instruction.
//
// Opcode word: bits 15-10 the operation, bits 9-8 its variant (A shift, byte lane, register choice),
// bits 7-0 an operand register, an immediate or a jump target. Carry is clear after a borrow.
//
// Left open by the documentation, and chosen here:
// - Flags: add, subtract and compare set N, Z and C; and/or/xor and shifts set N and Z; moves,
//   multiply and sign extension set none (the documentation confirms only some of these).
// - The skip variant 0 (no flag named) tests a flag that is always clear; the sign-extension variants
//   0 and 3, the move variant 2 and the byte lane 3 change nothing.
// - Shift counts of 24 or more shift everything out (sar fills with the sign); ror turns modulo 24.
// - A program counter that runs past word 255 goes on at word 0 of the next page.
// - Data RAM indexes are 12 bits; indexes $C00-$FFF reach no RAM (read 0, writes dropped).
// - The cartridge ROM is seen as LoROM: address bank (bits 22-16) x 32 KB + (address & $7FFF), the
//   program at that offset of its base plus (page x 256 + word) x 2.
// - 612E (ext_dta = ROM[ext_ptr]) reads at once; 1C00 (finish the read) then has nothing to do.
// - The stack holds 16 return addresses; a deeper call loses the oldest, a return on an empty stack
//   goes to word 0 of page 0.
// - The data ROM is computed from the documented formulas, rounded down: the documented end values
//   and the chip's own byte sum ($054336, test_3K_rom_chksum) come out exactly; single entries of
//   the real ROM may still differ in their last bits where the sum does not show it.
#include <cmath>
#include <cstring>

#include "core/coproc/c4.h"
#include "core/coproc/c4_state.h"
#include "core/memory/memory_map.h"

namespace {

constexpr uint32_t MASK24 = 0xFFFFFF;

// Operands $50-$5F.
constexpr uint32_t CONSTANTS[16] = {0x000000, 0xFFFFFF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00,
                                    0x800000, 0x7FFFFF, 0x008000, 0x007FFF, 0xFF7FFF, 0xFFFF7F,
                                    0x010000, 0xFEFFFF, 0x000100, 0x00FEFF};

// Operand registers.
enum Operand : uint32_t {
    OPERAND_A = 0x00,
    OPERAND_MH = 0x01,
    OPERAND_ML = 0x02,
    OPERAND_EXT_DATA = 0x03,
    OPERAND_ROM_DATA = 0x08,
    OPERAND_RAM_DATA = 0x0C,
    OPERAND_EXT_PTR = 0x13,
    OPERAND_RAM_PTR = 0x1C,
    OPERAND_ROM_BYTE = 0x2E,
    OPERAND_CONSTANTS = 0x50,
    OPERAND_R0 = 0x60,
};

struct DataRom {
    uint32_t Entries[1024];
    DataRom()
    {
        const double quarterStep = M_PI / 2 / 128; // 128 entries span 90 degrees
        // Rounded down. The small bias keeps exact values from falling one short through the last
        // bit of a double: tan 45 degrees comes out as 0.99999999999999989, and a plain floor stores
        // $00FFFF for Tan($40) instead of $010000, which moves the 3 KB byte sum from the chip's
        // $054336 to $054533. No true entry lies within 0.0018 below a whole number, so the bias
        // lifts nothing else.
        auto clamp = [](double value) {
            return value >= double(MASK24) ? MASK24 : static_cast<uint32_t>(std::floor(value + 1e-6));
        };
        for (int i = 0; i < 256; i++) {
            Entries[i] = i == 0 ? MASK24 : clamp(0x800000 / double(i));
            Entries[0x100 + i] = clamp(0x100000 * std::sqrt(double(i)));
        }
        for (int i = 0; i < 128; i++) {
            Entries[0x200 + i] = clamp(0x1000000 * std::sin(i * quarterStep));
            Entries[0x280 + i] = clamp(0x800000 / 90.0 * (std::asin(i / 128.0) * 180 / M_PI));
            Entries[0x300 + i] = clamp(0x10000 * std::tan(i * quarterStep));
            Entries[0x380 + i] = clamp(0x1000000 * std::cos(i * quarterStep));
        }
    }
};

const DataRom& Tables()
{
    static const DataRom tables;
    return tables;
}

uint32_t SignExtend24(uint32_t value) { return value & 0x800000 ? value | 0xFF000000 : value; }

uint8_t* RegisterBytes(uint32_t index) { return MemoryMap.RegisterShadow + C4_REGISTERS + 3 * index; }

uint32_t ReadR(uint32_t index)
{
    const uint8_t* r = RegisterBytes(index);
    return r[0] | r[1] << 8 | r[2] << 16;
}

void WriteR(uint32_t index, uint32_t value)
{
    uint8_t* r = RegisterBytes(index);
    r[0] = value & 0xFF;
    r[1] = (value >> 8) & 0xFF;
    r[2] = (value >> 16) & 0xFF;
}

uint8_t RomAtOffset(uint32_t offset)
{
    if (!MemoryMap.RomImage || MemoryMap.RomSize <= 0) return 0;
    return MemoryMap.RomImage[offset % static_cast<uint32_t>(MemoryMap.RomSize)];
}

uint32_t ReadOperand(uint32_t operand)
{
    C4State& c = C4;
    switch (operand) {
    case OPERAND_A: return c.A;
    case OPERAND_MH: return c.MultHigh;
    case OPERAND_ML: return c.MultLow;
    case OPERAND_EXT_DATA: return c.ExtData;
    case OPERAND_ROM_DATA: return c.RomData;
    case OPERAND_RAM_DATA: return c.RamData;
    case OPERAND_EXT_PTR: return c.ExtPtr;
    case OPERAND_RAM_PTR: return c.RamPtr;
    case OPERAND_ROM_BYTE: return KorC4RomByte(c.ExtPtr);
    default: break;
    }
    if (operand >= OPERAND_CONSTANTS && operand < OPERAND_CONSTANTS + 16)
        return CONSTANTS[operand - OPERAND_CONSTANTS];
    if (operand >= OPERAND_R0 && operand < OPERAND_R0 + 16) return ReadR(operand - OPERAND_R0);
    return 0; // undocumented operands
}

void WriteOperand(uint32_t operand, uint32_t value)
{
    C4State& c = C4;
    value &= MASK24;
    switch (operand) {
    case OPERAND_A: c.A = value; return;
    case OPERAND_MH: c.MultHigh = value; return;
    case OPERAND_ML: c.MultLow = value; return;
    case OPERAND_EXT_DATA: c.ExtData = value; return;
    case OPERAND_ROM_DATA: c.RomData = value; return;
    case OPERAND_RAM_DATA: c.RamData = value; return;
    case OPERAND_EXT_PTR: c.ExtPtr = value; return;
    case OPERAND_RAM_PTR: c.RamPtr = value; return;
    default: break;
    }
    if (operand >= OPERAND_R0 && operand < OPERAND_R0 + 16) WriteR(operand - OPERAND_R0, value);
}

uint8_t* DataRamByte(uint32_t index)
{
    index &= 0xFFF;
    return index < C4_RAM_BYTES ? MemoryMap.RegisterShadow + C4_RAM_START + index : nullptr;
}

void LoadRamLane(uint32_t lane, uint32_t index)
{
    if (lane > 2) return;
    const uint8_t* byte = DataRamByte(index);
    const uint32_t value = byte ? *byte : 0;
    const uint32_t shift = 8 * lane;
    C4.RamData = (C4.RamData & ~(0xFFu << shift)) | value << shift;
}

void StoreRamLane(uint32_t lane, uint32_t index)
{
    if (lane > 2) return;
    if (uint8_t* byte = DataRamByte(index)) *byte = static_cast<uint8_t>(C4.RamData >> (8 * lane));
}

// A shifted as the variant bits choose: A, A x 2, A x $100, A x $10000.
uint32_t ShiftedA(uint32_t variant)
{
    static constexpr uint32_t SHIFTS[4] = {0, 1, 8, 16};
    return (C4.A << SHIFTS[variant]) & MASK24;
}

void SetNz(uint32_t result)
{
    C4.Negative = (result >> 23) & 1;
    C4.Zero = (result & MASK24) == 0;
}

uint32_t Add(uint32_t x, uint32_t y)
{
    const uint32_t sum = x + y;
    C4.Carry = sum > MASK24;
    SetNz(sum);
    return sum & MASK24;
}

uint32_t Subtract(uint32_t x, uint32_t y)
{
    const uint32_t difference = (x - y) & MASK24;
    C4.Carry = x >= y;
    SetNz(difference);
    return difference;
}

uint32_t Shift(uint32_t kind, uint32_t count)
{
    const uint32_t a = C4.A;
    switch (kind) {
    case 0: return count >= 24 ? 0 : a >> count; // shr
    case 1: {                                    // sar
        const int32_t s = static_cast<int32_t>(SignExtend24(a));
        return static_cast<uint32_t>(s >> (count >= 24 ? 23 : count)) & MASK24;
    }
    case 2: { // ror
        count %= 24;
        return count == 0 ? a : ((a >> count) | (a << (24 - count))) & MASK24;
    }
    default: return count >= 24 ? 0 : (a << count) & MASK24; // shl
    }
}

void Push(uint32_t returnAddress)
{
    C4State& c = C4;
    if (c.StackDepth >= C4_STACK_LEVELS) {
        std::memmove(c.Stack, c.Stack + 1, sizeof c.Stack[0] * (C4_STACK_LEVELS - 1));
        c.StackDepth = C4_STACK_LEVELS - 1;
    }
    c.Stack[c.StackDepth++] = returnAddress;
}

uint32_t Pop()
{
    C4State& c = C4;
    return c.StackDepth > 0 ? c.Stack[--c.StackDepth] : 0;
}

void JumpTo(uint32_t opcode)
{
    if (opcode & 0x200) C4.Page = C4.ProgramPage & 0xFFFF;
    C4.Pc = opcode & 0xFF;
}

bool Condition(uint32_t selector)
{
    switch (selector) {
    case 1: return C4.Carry;
    case 2: return C4.Zero;
    case 3: return C4.Negative;
    default: return false;
    }
}

void AdvancePc()
{
    if (++C4.Pc > 0xFF) {
        C4.Pc = 0;
        C4.Page = (C4.Page + 1) & 0xFFFF;
    }
}

uint32_t FetchOpcode()
{
    const uint32_t base = KorC4RomOffset(MemoryMap.RegisterShadow[C4_PROGRAM_BASE] |
                                         MemoryMap.RegisterShadow[C4_PROGRAM_BASE + 1] << 8 |
                                         MemoryMap.RegisterShadow[C4_PROGRAM_BASE + 2] << 16);
    const uint32_t at = base + (C4.Page * 256 + C4.Pc) * 2;
    AdvancePc();
    return RomAtOffset(at) | RomAtOffset(at + 1) << 8;
}

void Execute(uint32_t opcode)
{
    C4State& c = C4;
    const uint32_t operation = opcode >> 10;
    const uint32_t variant = (opcode >> 8) & 3;
    const uint32_t low = opcode & 0xFF;
    // Odd operations of the arithmetic groups take the low byte as an immediate.
    const uint32_t value = (operation & 1) ? low : ReadOperand(low);

    switch (operation) {
    case 0x02: JumpTo(opcode); break; // jmp
    case 0x03:
        if (c.Zero) JumpTo(opcode);
        break; // jz
    case 0x04:
        if (c.Carry) JumpTo(opcode);
        break; // jc
    case 0x05:
        if (c.Negative) JumpTo(opcode);
        break; // js
    case 0x09: // skip
        if (Condition(variant) == ((low & 1) != 0)) AdvancePc();
        break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D: { // call, callz, callc, calls
        static constexpr int NEEDS[4] = {0, 2, 1, 3};
        const uint32_t need = NEEDS[operation - 0x0A];
        if (need == 0 || Condition(need)) {
            Push(c.Page << 8 | c.Pc);
            JumpTo(opcode);
        }
        break;
    }
    case 0x0F: { // ret
        const uint32_t to = Pop();
        c.Page = (to >> 8) & 0xFFFF;
        c.Pc = to & 0xFF;
        break;
    }
    case 0x10: c.ExtPtr = (c.ExtPtr + 1) & MASK24; break; // inc ext_ptr
    case 0x12:
    case 0x13: Subtract(value, ShiftedA(variant)); break; // cmp op, A
    case 0x14:
    case 0x15: Subtract(ShiftedA(variant), value); break; // cmp A, op
    case 0x16:                                            // sign-extend A
        if (variant == 1) c.A = (c.A & 0x80 ? c.A | 0xFFFF00 : c.A & 0xFF);
        if (variant == 2) c.A = (c.A & 0x8000 ? c.A | 0xFF0000 : c.A & 0xFFFF);
        break;
    case 0x18:
    case 0x19: // mov A/ext_dta/-/prg_page
        if (variant == 0) c.A = value;
        if (variant == 1 && operation == 0x18) c.ExtData = low == OPERAND_ROM_BYTE ? value & 0xFF : value;
        if (variant == 3) c.ProgramPage = value & 0xFFFF;
        break;
    case 0x1A: LoadRamLane(variant, value); break;             // movb ram_dta.lane, ram[op]
    case 0x1B: LoadRamLane(variant, c.RamPtr + low); break;    // movb ram_dta.lane, ram[ram_ptr+imm]
    case 0x1C: c.RomData = KorC4DataRom(value & 0x3FF); break; // mov rom_dta, rom[op]
    case 0x1E:
    case 0x1F: // mov prg_page.lsb/msb
        if (variant & 1)
            c.ProgramPage = (c.ProgramPage & 0x00FF) | (value & 0xFF) << 8;
        else
            c.ProgramPage = (c.ProgramPage & 0xFF00) | (value & 0xFF);
        break;
    case 0x20:
    case 0x21: c.A = Add(ShiftedA(variant), value); break;
    case 0x22:
    case 0x23: c.A = Subtract(value, ShiftedA(variant)); break;
    case 0x24:
    case 0x25: c.A = Subtract(ShiftedA(variant), value); break;
    case 0x26:
    case 0x27: { // smul
        const int64_t product = int64_t(int32_t(SignExtend24(c.A))) * int32_t(SignExtend24(value & MASK24));
        c.MultHigh = static_cast<uint32_t>(product >> 24) & MASK24;
        c.MultLow = static_cast<uint32_t>(product) & MASK24;
        break;
    }
    case 0x2A:
    case 0x2B:
        c.A = ShiftedA(variant) ^ value;
        SetNz(c.A);
        break;
    case 0x2C:
    case 0x2D:
        c.A = ShiftedA(variant) & value;
        SetNz(c.A);
        break;
    case 0x2E:
    case 0x2F:
        c.A = ShiftedA(variant) | value;
        SetNz(c.A);
        break;
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x36:
    case 0x37:
        c.A = Shift((operation - 0x30) >> 1, value);
        SetNz(c.A);
        break;
    case 0x38: WriteOperand(low, c.A); break;                // mov op, A
    case 0x3A: StoreRamLane(variant, value); break;          // movb ram[op], ram_dta.lane
    case 0x3B: StoreRamLane(variant, c.RamPtr + low); break; // movb ram[ram_ptr+imm], ram_dta.lane
    case 0x3C: {                                             // xchg op, A
        const uint32_t old = ReadOperand(low);
        WriteOperand(low, c.A);
        c.A = old & MASK24;
        break;
    }
    case 0x3F: c.Running = 0; break; // stop
    default: break;                  // nop, finish ext_dta, and the undocumented codes
    }
    c.A &= MASK24;
}

} // namespace

uint32_t KorC4RomOffset(uint32_t address) { return ((address >> 16) & 0x7F) * 0x8000 + (address & 0x7FFF); }

uint8_t KorC4RomByte(uint32_t address) { return RomAtOffset(KorC4RomOffset(address)); }

uint32_t KorC4DataRom(uint32_t index) { return Tables().Entries[index & 0x3FF]; }

uint32_t KorC4Constant(uint32_t index) { return CONSTANTS[index & 15]; }

int32_t KorC4Execute(int32_t maxInstructions)
{
    // A function run high-level only waits out its busy time.
    if (C4.HighLevelCyclesLeft > 0) {
        if (maxInstructions <= 0) return 0;
        const int32_t waited =
            maxInstructions < C4.HighLevelCyclesLeft ? maxInstructions : C4.HighLevelCyclesLeft;
        C4.HighLevelCyclesLeft -= waited;
        if (C4.HighLevelCyclesLeft == 0) C4.Running = 0;
        return waited;
    }
    int32_t ran = 0;
    while (ran < maxInstructions && C4.Running) {
        Execute(FetchOpcode());
        ran++;
    }
    return ran;
}
