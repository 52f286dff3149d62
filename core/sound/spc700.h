// The SPC700 as its instruction handlers see it: the memory map, operand fetches, the split flags
// and the stack.
//
// Hardware facts: 64 KB of RAM; the I/O registers sit at $00F0-$00FF and are reached by absolute
// accesses and by direct-page accesses while the direct page is page 0 (P clear); the 64-byte boot
// ROM overlays $FFC0-$FFFF for reads while it is mapped, writes always reach the RAM beneath it.
// Simplifications: stack accesses and the pointer fetches of the indirect modes go straight to RAM
// and never reach the I/O registers; stores do not read their target first.
#pragma once
#include <cstdint>

#include "core/sound/apu.h"

using SpcHandler = void (*)();
extern const SpcHandler SpcOpcodeTable[256];
extern const uint8_t SpcBaseCycles[256];
extern int32_t SpcCycles[256]; // SpcBaseCycles x CycleUnit, rebuilt by every reset
extern const uint8_t SpcBootRom[64];

constexpr uint32_t SPC_IO_FIRST = 0xF0;
constexpr uint32_t SPC_BOOT_ROM_FIRST = 0xFFC0;
constexpr int32_t SPC_NO_POLL = -1;

// The slow paths of the memory map: I/O registers $F0-$FF and writes to $FFC0-$FFFF.
uint8_t KorSpcReadIo(uint32_t address);
void KorSpcWriteIo(uint32_t address, uint8_t value);
void KorSpcWriteHigh(uint32_t address, uint8_t value);
// The write of $F1: timer enables, port clearing, boot-ROM mapping.
void KorSpcControl(uint8_t value);
// A taken polling branch landed on one of the last two polling instructions: may put the SPC700
// to sleep.
void KorSpcIdleCheck();

inline uint8_t KorSpcRead(uint32_t address)
{
    if (address - SPC_IO_FIRST < 0x10) return KorSpcReadIo(address);
    return SpcRam[address];
}

inline void KorSpcWrite(uint32_t address, uint8_t value)
{
    if (address - SPC_IO_FIRST < 0x10)
        KorSpcWriteIo(address, value);
    else if (address >= SPC_BOOT_ROM_FIRST)
        KorSpcWriteHigh(address, value);
    else
        SpcRam[address] = value;
}

inline uint8_t KorSpcReadPage(uint32_t offset)
{
    if (offset >= SPC_IO_FIRST && SpcCore.PageBase == SpcRam) return KorSpcReadIo(offset);
    return SpcCore.PageBase[offset];
}

inline void KorSpcWritePage(uint32_t offset, uint8_t value)
{
    if (offset >= SPC_IO_FIRST && SpcCore.PageBase == SpcRam)
        KorSpcWriteIo(offset, value);
    else
        SpcCore.PageBase[offset] = value;
}

// Program counter as a 16-bit address; operand bytes wrap at 16 bits like every address.
inline uint32_t SpcPc() { return uint32_t(SpcCore.PcPtr - SpcRam); }
inline uint8_t SpcOperand(uint32_t pc, uint32_t index) { return SpcRam[(pc + index) & 0xFFFF]; }
inline uint32_t SpcOperandWord(uint32_t pc, uint32_t index)
{
    return SpcOperand(pc, index) | (SpcOperand(pc, index + 1) << 8);
}
inline void SpcJump(uint32_t address) { SpcCore.PcPtr = SpcRam + (address & 0xFFFF); }

// Flags: Z is "low byte of ResultZN = 0", N is bit 7 or 8 of ResultZN. Results are bytes, so bit 8
// (SPC_ZN_BOTH) only comes from a status word with N and Z both set. Word results keep N as bit 15
// and Z as "all 16 bits zero".
constexpr int32_t SPC_ZN_BOTH = 0x100;
inline bool SpcZeroFlag() { return uint8_t(SpcCore.ResultZN) == 0; }
inline bool SpcNegativeFlag() { return (SpcCore.ResultZN & (0x80 | SPC_ZN_BOTH)) != 0; }
inline void SpcSetZN(uint32_t value) { SpcCore.ResultZN = int32_t(value & 0xFF); }
inline void SpcSetZN16(uint32_t value)
{
    value &= 0xFFFF;
    SpcCore.ResultZN = int32_t((value != 0) | (value >> 8));
}

enum : int32_t {
    PSW_C = 0x01,
    PSW_Z = 0x02,
    PSW_I = 0x04,
    PSW_H = 0x08,
    PSW_B = 0x10,
    PSW_P = 0x20,
    PSW_V = 0x40,
    PSW_N = 0x80,
};

// H is bit 4 of HalfCarryBits, kept as the XOR of the operands and the sum (whose bit 4 is the
// carry into bit 4); SBC and SUBW flip it, as H means "no borrow" there.
constexpr int32_t SPC_HALF_CARRY_BIT = 0x10;
inline bool SpcHalfCarry() { return SpcCore.HalfCarryBits & SPC_HALF_CARRY_BIT; }

inline void SpcSetDirectPage(bool pageOne)
{
    if (pageOne)
        SpcRegisters.RegPsw |= PSW_P;
    else
        SpcRegisters.RegPsw &= ~PSW_P;
    SpcCore.PageBase = SpcRam + (pageOne ? 0x100 : 0);
}

// Stack: page 1, SP wrapping within it. A word goes high byte first.
inline void SpcPush(uint8_t value)
{
    SpcRam[0x100 + SpcRegisters.RegSp] = value;
    SpcRegisters.RegSp = (SpcRegisters.RegSp - 1) & 0xFF;
}
inline uint8_t SpcPop()
{
    SpcRegisters.RegSp = (SpcRegisters.RegSp + 1) & 0xFF;
    return SpcRam[0x100 + SpcRegisters.RegSp];
}
inline void SpcPushWord(uint32_t value)
{
    SpcPush(uint8_t(value >> 8));
    SpcPush(uint8_t(value));
}
inline uint32_t SpcPopWord()
{
    const uint32_t low = SpcPop();
    return low | (uint32_t(SpcPop()) << 8);
}

// The word at $FFC0 + offset as the RAM beneath the boot ROM holds it (TCALL and BRK vectors).
inline uint32_t SpcVectorWord(uint32_t offset)
{
    const uint8_t* image = SpcFlatRam ? SpcRam + SPC_BOOT_ROM_FIRST : APU.RamUnderBootRom;
    return image[offset] | (image[offset + 1] << 8);
}
