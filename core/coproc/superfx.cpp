// The SuperFX (GSU): a 16-bit RISC coprocessor with 16 registers, a one-byte instruction pipe and a
// pixel plotter that draws into cartridge RAM as SNES characters.
//
// Hardware facts: the GSU fetches the next instruction byte while it executes the current one, so
// R15 is one past the executing instruction and the byte after a jump or branch (its delay slot)
// always runs. The CPU starts it by writing R15's high byte or setting SFR's Go flag; STOP clears Go
// and, unless CFGR masks it, raises an IRQ to the CPU.
// Simplifications: the GSU runs in bursts, not in step with the CPU: when started, and at the end of
// every scan line while Go is set. A burst runs to STOP, or a fixed number of instructions for the
// games that need the speed fix. It starts only while it holds both the ROM and the RAM bus (SCMR),
// or at code in a valid cache line.
#include "core/coproc/superfx.h"

#include <cstring>

#include "core/coproc/superfx_state.h"
#include "core/emulation.h"
#include "core/machine.h"
#include "core/settings.h"

GsuState Gsu;

namespace {

// Speed-fix bursts by clock: 10.7 MHz and 21.4 MHz.
constexpr int32_t SLOW_CLOCK_BURST = 350;
constexpr int32_t FAST_CLOCK_BURST = 700;
// A burst that should run to STOP is still bounded, so that a program that never stops cannot hang
// the emulator: it goes on at the next line end (about 12 ms of GSU time at 21 MHz).
constexpr int32_t UNTIL_STOP_BURST = 1 << 18;

uint64_t InstructionCount;

void CopyIn(GsuState& g)
{
    const uint8_t* w = g.GsuWindow;
    for (int i = 0; i < 16; i++)
        g.GsuReg[i] = static_cast<uint16_t>(w[2 * i] | w[2 * i + 1] << 8);
    g.GsuStatus = static_cast<uint16_t>(w[GSU_SFR] | w[GSU_SFR + 1] << 8);
    g.GsuProgBank = w[GSU_PBR] & 0x7F;
    g.GsuRomBank = w[GSU_ROMBR] & 0x7F;
    g.GsuRamBank = w[GSU_RAMBR] & 3;
    g.GsuCacheBase = static_cast<uint16_t>((w[GSU_CBR] | w[GSU_CBR + 1] << 8) & 0xFFF0);
    g.GsuConfig = w[GSU_CFGR];
    g.GsuScreenBaseKb = w[GSU_SCBR];
    g.GsuScreenMode = w[GSU_SCMR];
    g.GsuZero = (g.GsuStatus & SFR_ZERO) ? 0 : 1;
    g.GsuSign = (g.GsuStatus & SFR_SIGN) ? 0x8000 : 0;
    g.GsuOverflow = (g.GsuStatus & SFR_OVERFLOW) ? 1 : 0;
    g.GsuCarry = (g.GsuStatus & SFR_CARRY) ? 1 : 0;
    g.GsuAltIndex = static_cast<uint16_t>(g.GsuStatus & (SFR_ALT1 | SFR_ALT2));
    g.GsuWith = (g.GsuStatus & SFR_WITH) ? 1 : 0;
    g.GsuProgBase = KorGsuProgramBank(g, g.GsuProgBank);
    KorGsuBuildScreen(g);
}

void CopyOut(GsuState& g)
{
    uint8_t* w = g.GsuWindow;
    for (int i = 0; i < 16; i++) {
        w[2 * i] = static_cast<uint8_t>(g.GsuReg[i]);
        w[2 * i + 1] = static_cast<uint8_t>(g.GsuReg[i] >> 8);
    }
    uint16_t sfr =
        g.GsuStatus & ~(SFR_ZERO | SFR_CARRY | SFR_SIGN | SFR_OVERFLOW | SFR_ALT1 | SFR_ALT2 | SFR_WITH);
    sfr |= g.GsuAltIndex & (SFR_ALT1 | SFR_ALT2);
    if (g.GsuWith) sfr |= SFR_WITH;
    if (g.GsuZero == 0) sfr |= SFR_ZERO;
    if (g.GsuCarry) sfr |= SFR_CARRY;
    if (g.GsuSign & 0x8000) sfr |= SFR_SIGN;
    if (g.GsuOverflow) sfr |= SFR_OVERFLOW;
    g.GsuStatus = sfr;
    w[GSU_SFR] = static_cast<uint8_t>(sfr);
    w[GSU_SFR + 1] = static_cast<uint8_t>(sfr >> 8);
    w[GSU_PBR] = g.GsuProgBank;
    w[GSU_ROMBR] = g.GsuRomBank;
    w[GSU_RAMBR] = g.GsuRamBank;
    w[GSU_CBR] = static_cast<uint8_t>(g.GsuCacheBase);
    w[GSU_CBR + 1] = static_cast<uint8_t>(g.GsuCacheBase >> 8);
}

// Where the GSU may start: code in the cache, or in a bank it can reach with the buses it holds.
bool StartAllowed(const GsuState& g)
{
    const uint16_t pc = g.GsuReg[15];
    const uint8_t bank = g.GsuProgBank;
    if (KorGsuCached(g, pc)) return true;
    if (bank < 0x40 && pc <= 0x7FFF) return false; // the LoROM banks' lower halves hold no ROM
    if (bank >= 0x60 && bank <= 0x6F) return false;
    if (bank >= 0x70 && bank <= 0x73)
        return (g.GsuScreenMode & SCMR_RAM_ACCESS) && (g.GsuScreenMode & SCMR_ROM_ACCESS);
    if (bank <= 0x6F) return (g.GsuScreenMode & SCMR_ROM_ACCESS) != 0;
    return false;
}

} // namespace

int32_t KorGsuExecute(GsuState& g, int32_t instructions)
{
    g.GsuRunBudget = instructions;
    g.GsuUnusedBudget = 0;
    // The CPU may have written the cache or the registers since the last burst.
    KorGsuForgetFetchLine(g);
    while (g.GsuRunBudget > 0) {
        g.GsuRunBudget--;
        const uint8_t opcode = g.GsuPipe;
        g.GsuPipe = KorGsuFetch(g, g.GsuReg[15]);
        GsuOpcodeTable[static_cast<uint32_t>(g.GsuAltIndex) | opcode](g);
    }
    const int32_t executed = instructions > 0 ? instructions - g.GsuUnusedBudget : 0;
    InstructionCount += static_cast<uint64_t>(executed);
    return executed;
}

void KorRunGsu()
{
    GsuState& g = Gsu;
    const uint8_t* w = g.GsuWindow;
    if (!w || !(w[GSU_SFR] & SFR_GO)) return;
    const int32_t burst = EmuSettings.SuperFxSpeedFix
                              ? ((w[GSU_CLSR] & 1) ? FAST_CLOCK_BURST : SLOW_CLOCK_BURST)
                              : UNTIL_STOP_BURST;
    CopyIn(g);
    // Without both buses only code in a valid cache line can run.
    constexpr uint8_t BOTH_BUSES = SCMR_RAM_ACCESS | SCMR_ROM_ACCESS;
    if ((g.GsuScreenMode & BOTH_BUSES) != BOTH_BUSES && !KorGsuCached(g, g.GsuReg[15])) return;
    if (!StartAllowed(g)) {
        g.GsuStatus &= ~SFR_GO;
        CopyOut(g);
        return;
    }
    g.GsuStatus &= ~SFR_IRQ;
    KorGsuReloadRomBuffer(g);
    KorGsuExecute(g, burst);
    CopyOut(g);
    if ((g.GsuStatus & SFR_IRQ) && !(g.GsuStatus & SFR_GO)) KorRaiseIrq(IRQ_SOURCE_SUPERFX);
}

void KorSuperFxLineSlice() { KorRunGsu(); }

void KorResetSuperFX()
{
    GsuState& g = Gsu;
    GsuState fresh{};
    fresh.GsuWindow = g.GsuWindow;
    fresh.GsuRam = g.GsuRam;
    fresh.GsuRamBankCount = g.GsuRamBankCount ? g.GsuRamBankCount : 1;
    fresh.GsuRom = g.GsuRom;
    fresh.GsuRomUnits = g.GsuRomUnits ? g.GsuRomUnits : 1;
    g = fresh;
    if (g.GsuWindow) std::memset(g.GsuWindow, 0, GSU_WINDOW_BYTES);
    // The first run executes the pipe before its first fetched byte.
    g.GsuPipe = GSU_OPCODE_NOP;
    KorGsuBuildBanks(g);
    g.GsuProgBase = KorGsuProgramBank(g, 0);
    KorGsuForgetFetchLine(g);
    KorGsuForgetScreen(g);
    if (g.GsuRam) KorGsuBuildScreen(g);
}

uint64_t KorGsuInstructionCount() { return InstructionCount; }
