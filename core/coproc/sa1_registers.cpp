// The SA-1 registers at $2200-$23FF, reached by both CPUs. Writes to $2200-$22FF are stored in the
// register shadow and act; reads of $2300-$23FF give status, the timer's latched count, the
// arithmetic result, the bit reader's window and the chip's version.
//
// Hardware facts: $2200/$2209 let each CPU interrupt the other ($2200 bit 4 is the SA-1's NMI),
// $2201/$2202 and $220A/$220B enable and acknowledge those interrupts, $2209 bits 4 and 6 give the
// main CPU its NMI and IRQ vectors from $220C/$220E, $2210-$2215 drive the timer, $2220-$2225 page
// ROM and BW-RAM, $2226-$222A protect BW-RAM and I-RAM from each CPU's writes.
#include "core/coproc/sa1.h"
#include "core/coproc/sa1_state.h"
#include "core/cpu/cpu.h"
#include "core/cpu/interrupts.h"
#include "core/emulation.h"
#include "core/memory/memory_map.h"

namespace {

uint8_t& Reg(uint16_t address) { return MemoryMap.RegisterShadow[address & 0x7FFF]; }

bool HasOpcodeTable() { return SA1.Dispatch.OpcodeTable != nullptr; }

constexpr uint8_t SA1_VERSION_CODE = 0x23; // read at $230E

// $2200 bit 4 and $220A bit 4 together: the SA-1 takes an NMI before its next instruction.
void RequestNmi()
{
    SA1.NmiPending = 1;
    if (HasOpcodeTable() && !SA1.Sa1Stopped) KorSA1SetRunning(true);
}

bool TouchesTimer(uint16_t address)
{
    return address == 0x220A || address == 0x220B || (address & 0xFFF0) == 0x2210;
}

void WriteControl(uint8_t value, uint8_t old)
{
    const bool wasStopped = SA1.Sa1Stopped;
    SA1.Sa1Stopped = (value & 0x60) != 0;
    if (!(value & 0x20) && (old & 0x20)) {
        KorSA1Reset();
    } else if (SA1.Sa1Stopped) {
        SA1.Executing = 0;
    } else if (wasStopped && HasOpcodeTable()) {
        KorSA1SetRunning(true); // the wait request ended
    }
    if (SA1.Sa1Stopped) SA1.Executing = 0;
    if (value & 0x80) {
        Reg(0x2301) |= 0x80;
        if (Reg(0x220A) & 0x80) KorSA1RaiseSource(SA1_SOURCE_MAIN_CPU);
    }
    if (value & 0x10) {
        Reg(0x2301) |= 0x10;
        if (Reg(0x220A) & 0x10) RequestNmi();
    }
}

// The main CPU's registers: control, its interrupt enable and clear, the SA-1's vectors, ROM
// paging, its BW-RAM window and write enable, the protected area and its I-RAM write enables.
bool WrittenByMainCpu(uint16_t address)
{
    return address <= 0x2208 || (address >= 0x2220 && address <= 0x2224) || address == 0x2226 ||
           address == 0x2228 || address == 0x2229;
}

// DMA parameters shared by both sides ($2231-$2237), and anything past the documented registers.
bool WrittenByBoth(uint16_t address) { return (address >= 0x2231 && address <= 0x2237) || address > 0x225B; }

} // namespace

void KorSA1WriteRegisterFrom(bool mainCpu, uint8_t value, uint16_t address)
{
    if (WrittenByMainCpu(address) != mainCpu && !WrittenByBoth(address)) return;
    KorSA1WriteRegister(value, address);
}

void KorSA1WriteRegister(uint8_t value, uint16_t address)
{
    uint8_t& stored = Reg(address);
    const uint8_t old = stored;
    if (address > 0x22FF) {
        stored = value;
        return;
    }
    // The timer's flag and interrupt up to this write follow the registers as they were.
    const bool timer = TouchesTimer(address);
    if (timer) KorSA1TimerCatchUp();
    stored = value;
    const uint8_t risen = static_cast<uint8_t>(value & ~old);
    switch (address) {
    case 0x2200: WriteControl(value, old); break;
    case 0x2201:
        if ((risen & 0x80) && (Reg(0x2300) & 0x80)) KorRaiseIrq(IRQ_SOURCE_SA1);
        if ((risen & 0x20) && (Reg(0x2300) & 0x20)) KorRaiseIrq(IRQ_SOURCE_SA1_TIMER);
        break;
    case 0x2202:
        if (value & 0x80) {
            Reg(0x2300) &= 0x7F;
            KorLowerIrq(IRQ_SOURCE_SA1);
        }
        if (value & 0x20) {
            Reg(0x2300) &= static_cast<uint8_t>(~0x20);
            KorLowerIrq(IRQ_SOURCE_SA1_TIMER);
        }
        break;
    case 0x2209:
        if (value & 0x80) {
            Reg(0x2300) |= 0x80;
            if (Reg(0x2201) & 0x80) KorRaiseIrq(IRQ_SOURCE_SA1);
        }
        if ((value ^ old) & 0x50) KorSA1ApplyVectorSwitches();
        break;
    case 0x220C:
    case 0x220D:
    case 0x220E:
    case 0x220F:
        if (value != old && (Reg(0x2209) & 0x50)) KorSA1ApplyVectorSwitches();
        break;
    case 0x220A:
        for (uint8_t bit : {uint8_t{0x80}, uint8_t{0x40}, uint8_t{0x20}})
            if ((risen & bit) && (Reg(0x2301) & bit)) KorSA1RaiseSource(bit);
        if ((risen & 0x10) && (Reg(0x2301) & 0x10)) RequestNmi();
        break;
    case 0x220B:
        for (uint8_t bit : {uint8_t{0x80}, uint8_t{0x40}, uint8_t{0x20}}) {
            if (!(value & bit)) continue;
            SA1.Sa1IrqSources &= static_cast<uint8_t>(~bit);
            Reg(0x2301) &= static_cast<uint8_t>(~bit);
        }
        if (value & 0x10) {
            Reg(0x2301) &= static_cast<uint8_t>(~0x10);
            SA1.NmiPending = 0;
        }
        if (!SA1.Sa1IrqSources) SA1.Flags &= ~SA1_IRQ_PENDING;
        break;
    case 0x2211: KorSA1TimerRestart(); break;
    case 0x2220:
    case 0x2221:
    case 0x2222:
    case 0x2223: KorSA1MapRom(address - 0x2220, value & 7); break;
    case 0x2224:
        MemoryMap.BwRamWindow = MemoryMap.BatteryRam + (KorSA1MainWindowOffset(0) & (BATTERY_RAM_BYTES - 1));
        KorForgetFetchWindow();
        break;
    case 0x2225:
        if (value != old) KorSA1MapBwRam(value);
        break;
    case 0x2226:
    case 0x2227:
    case 0x2228:
    case 0x2229:
    case 0x222A:
        if (value != old) KorSA1ApplyWriteProtection();
        break;
    case 0x2231:
        if (value & 0x80) SA1.Sa1ConvertState = 0;
        break;
    case 0x2236:
        if ((Reg(0x2230) & 0xA4) == 0x80) {
            KorSA1RunDma();
        } else if ((Reg(0x2230) & 0xB0) == 0xB0) {
            // Type-1 character conversion: the main CPU's DMA moves the converted tiles.
            Reg(0x2300) |= 0x20;
            if (Reg(0x2201) & 0x20) KorRaiseIrq(IRQ_SOURCE_SA1_TIMER);
            SA1.Sa1ConvertState = 1;
        }
        break;
    case 0x2237:
        if ((Reg(0x2230) & 0xA4) == 0x84) KorSA1RunDma();
        break;
    case 0x223F: SA1.Sa1BitmapDepth = (value & 0x80) ? 2 : 4; break;
    case 0x224F:
        if ((Reg(0x2230) & 0xB0) == 0xA0) {
            const uint8_t row = SA1.Sa1ConvertState & 7;
            uint8_t* scratch = MemoryMap.RomImage + SA1_SCRATCH_OFFSET + row * 16;
            for (int i = 0; i < 16; i++)
                scratch[i] = Reg(static_cast<uint16_t>(0x2240 + i));
            SA1.Sa1ConvertState = static_cast<uint8_t>((row + 1) & 7);
            if (SA1.Sa1ConvertState == 0 || SA1.Sa1ConvertState == 4) KorSA1ConvertBrf();
        }
        break;
    case 0x2250:
        if (value & 2) {
            SA1.Sa1MathResult = 0;
            SA1.MathOverflow = 0;
        }
        SA1.Sa1MathMode = value & 3;
        break;
    case 0x2251: SA1.MathOperandA = static_cast<uint16_t>((SA1.MathOperandA & 0xFF00) | value); break;
    case 0x2252: SA1.MathOperandA = static_cast<uint16_t>((SA1.MathOperandA & 0x00FF) | (value << 8)); break;
    case 0x2253: SA1.MathOperandB = static_cast<uint16_t>((SA1.MathOperandB & 0xFF00) | value); break;
    case 0x2254:
        SA1.MathOperandB = static_cast<uint16_t>((SA1.MathOperandB & 0x00FF) | (value << 8));
        KorSA1Compute();
        break;
    case 0x2258: KorSA1FetchBits(true); break;
    case 0x2259:
    case 0x225A:
    case 0x225B:
        SA1.Sa1BitPosition = 0;
        KorSA1FetchBits(false);
        break;
    default: break;
    }
    if (timer) KorSA1TimerCatchUp(); // the new settings decide the next match
}

uint8_t KorSA1ReadRegister(uint16_t address)
{
    switch (address) {
    // Interrupt flags from the SA-1 (bit 7) and of the conversion DMA (bit 5), whether or not
    // $2201 lets them interrupt; the vector switches and message of $2209.
    case 0x2300: return static_cast<uint8_t>((Reg(0x2300) & 0xA0) | (Reg(0x2209) & 0x5F));
    case 0x2301:
        KorSA1TimerCatchUp();
        return static_cast<uint8_t>((Reg(0x2200) & 0x0F) | (Reg(0x2301) & 0xF0));
    case 0x2302: KorSA1TimerLatch(); return Reg(0x2302);
    case 0x2306:
    case 0x2307:
    case 0x2308:
    case 0x2309:
    case 0x230A: return static_cast<uint8_t>(SA1.Sa1MathResult >> (8 * (address - 0x2306)));
    case 0x230B: return static_cast<uint8_t>(SA1.MathOverflow << 7);
    case 0x230D: {
        const uint8_t value = Reg(0x230D);
        if (Reg(0x2258) & 0x80) KorSA1FetchBits(true);
        return value;
    }
    case 0x230E: return SA1_VERSION_CODE;
    default: return Reg(address);
    }
}

int32_t KorSA1MainCpuVector(cpu65816::InterruptKind kind)
{
    const uint8_t switches = Reg(0x2209);
    uint16_t vectorAddress;
    if (kind == cpu65816::INTERRUPT_NMI && (switches & 0x10))
        vectorAddress = 0x220C;
    else if (kind == cpu65816::INTERRUPT_IRQ && (switches & 0x40))
        vectorAddress = 0x220E;
    else
        return -1;
    return Reg(vectorAddress) | (Reg(static_cast<uint16_t>(vectorAddress + 1)) << 8);
}
