// The sound unit's records, reset, the 65c816-facing ports and the save/restore of the SPC700's
// register file.
//
// Hardware facts: the four ports are two latches each: what the 65c816 writes the SPC700 reads at
// $F4-$F7, what the SPC700 writes the 65c816 reads at $2140-$2143. After reset the SPC700 runs the
// IPL program from $FFC0 with SP = $FF.
// Simplifications: a port access wakes a sleeping SPC700 (it catches up in one burst) and counts as
// activity for the idle-loop detection.
#include "core/settings.h"
#include "core/sound/dsp.h"
#include "core/sound/mixer.h"
#include "core/sound/sdsp.h"
#include "core/sound/smp_bus.h"
#include "core/sound/spc700.h"

#include <cstdlib>
#include <cstring>

ApuState APU;
SpcRegs SpcRegisters;
SpcCoreState SpcCore;
uint8_t* SpcRam;

int KorSpcAlloc()
{
    if (!SpcRam) SpcRam = static_cast<uint8_t*>(std::calloc(SPC_RAM_BYTES, 1));
    SpcCore.Ram = SpcRam;
    SpcCore.PcPtr = SpcCore.PageBase = SpcRam;
    if (SpcCore.CycleUnit <= 0) SpcCore.CycleUnit = SPC_DEFAULT_CYCLE_UNIT;
    return SpcRam != nullptr;
}

void KorSpcFree()
{
    std::free(SpcRam);
    SpcRam = nullptr;
    SpcCore.Ram = SpcCore.PcPtr = SpcCore.PageBase = nullptr;
    SpcCore.SpcRunning = 0;
}

uint8_t KorSpcPackPsw()
{
    int32_t psw = SpcRegisters.RegPsw & ~(PSW_N | PSW_V | PSW_H | PSW_Z | PSW_C);
    psw |= SpcCore.FlagC | (SpcZeroFlag() ? PSW_Z : 0) | (SpcNegativeFlag() ? PSW_N : 0) |
           (SpcCore.FlagV << 6) | ((SpcCore.HalfCarryBits >> 1) & PSW_H);
    SpcRegisters.RegPsw = psw & 0xFF;
    return uint8_t(SpcRegisters.RegPsw);
}

void KorSpcUnpackPsw(uint8_t psw)
{
    SpcRegisters.RegPsw = psw;
    SpcCore.FlagC = psw & PSW_C;
    SpcCore.FlagV = (psw >> 6) & 1;
    SpcCore.HalfCarryBits = (psw & PSW_H) << 1;
    // N and Z together (no result has both) are kept as SPC_ZN_BOTH.
    const int32_t n = psw & PSW_N;
    SpcCore.ResultZN = (psw & PSW_Z) ? n << 1 : n | 1;
    SpcCore.PageBase = SpcRam + ((psw & PSW_P) ? 0x100 : 0);
}

void KorSpcReset()
{
    EmuSettings.SoundEmulation = EmuSettings.ApuRunsAtReset;

    std::memset(SpcRam, EmuSettings.ApuRamFillByte, SPC_RAM_BYTES);
    std::memset(APU.PortsToCpu, 0, sizeof APU.PortsToCpu);

    SpcCore.PageBase = SpcRam;
    std::memcpy(SpcRam + SPC_BOOT_ROM_FIRST, SpcBootRom, sizeof SpcBootRom);
    std::memcpy(APU.RamUnderBootRom, SpcBootRom, sizeof SpcBootRom);
    SpcCore.PcPtr = SpcRam + (SpcRam[0xFFFE] | (SpcRam[0xFFFF] << 8));

    APU.ApuClock = 0;
    SpcRegisters = SpcRegs{};
    // The register file as the reset leaves the SPC700, at the boot ROM's entry: a position saved
    // before the first frame end (a movie from power-on starts with one) takes PC from here.
    SpcRegisters.RegPc = int32_t(SpcPc());
    SpcRegisters.RegSp = 0xFF;
    SpcCore.FlagC = 0;
    SpcCore.ResultZN = 1;
    SpcCore.FlagV = 0;
    SpcCore.HalfCarryBits = 0;
    SpcCore.SpcRunning = EmuSettings.SoundEmulation;
    SpcCore.PollPc1 = SpcCore.PollPc2 = SPC_NO_POLL;
    SpcCore.WakeCount = 0;
    APU.BootRomMapped = 1;
    SpcRam[0xF1] = 0x80;

    for (int timer = 0; timer < 3; timer++) {
        APU.TimerOn[timer] = APU.TimerTouched[timer] = 0;
        APU.TimerCount[timer] = APU.TimerPeriod[timer] = 0;
    }

    std::memset(APU.DspRegs, 0, sizeof APU.DspRegs);
    APU.DspRegs[DSP_KON] = APU.DspRegs[DSP_KOF] = APU.DspRegs[DSP_ENDX] = 0;
    APU.DspRegs[DSP_FLG] = 0x60;
    APU.VoicesKeyed = 0;

    // Nothing has set the clock ratio before the first cartridge: use the usual one rather than
    // letting every instruction cost nothing.
    if (SpcCore.CycleUnit <= 0) SpcCore.CycleUnit = SPC_DEFAULT_CYCLE_UNIT;
    SpcCore.CycleUnit2 = 2 * SpcCore.CycleUnit;
    for (int opcode = 0; opcode < 256; opcode++)
        SpcCycles[opcode] = SpcBaseCycles[opcode] * SpcCore.CycleUnit;

    KorSoundReset(1);
    KorApplyEchoEnable(0);
    KorSmpReset();
    KorSdspReset();
}

void KorApuPortWrite(int port, uint8_t value)
{
    KorSmpSettle();
    SpcRam[0xF4 + (port & 3)] = value;
    SpcCore.SpcRunning = EmuSettings.SoundEmulation;
    SpcCore.WakeCount++;
}

uint8_t KorApuPortRead(int port)
{
    SpcCore.SpcRunning = EmuSettings.SoundEmulation;
    SpcCore.WakeCount++;
    return APU.PortsToCpu[port & 3];
}

void KorSpcStoreRegisters()
{
    KorSmpSettle(); // a saved position is the one running every polling pass gives
    SpcRegisters.RegPc = int32_t(SpcPc());
    KorSpcPackPsw();
}

void KorSpcAfterLoad()
{
    // Everything that later indexes memory or bounds a loop is brought into range first.
    SpcRegisters.RegPc &= 0xFFFF;
    SpcRegisters.RegA &= 0xFF;
    SpcRegisters.RegX &= 0xFF;
    SpcRegisters.RegY &= 0xFF;
    SpcRegisters.RegSp &= 0xFF;
    APU.BootRomMapped = APU.BootRomMapped != 0;
    for (int timer = 0; timer < 3; timer++) {
        int32_t& period = APU.TimerPeriod[timer];
        if (period < 1 || period > 256) period = 256;
        int32_t& count = APU.TimerCount[timer];
        if (count < 0 || count > period) count = 0;
        APU.TimerOn[timer] = APU.TimerOn[timer] != 0;
    }
    // The clock is a position within one line; a wild value would run the SPC700 for seconds.
    int32_t lineCycles = EmuSettings.CyclesPerLine > 0 ? EmuSettings.CyclesPerLine : 1368;
    if (APU.ApuClock < -lineCycles || APU.ApuClock > 2 * lineCycles) APU.ApuClock = 0;

    SpcCore.Ram = SpcRam;
    SpcCore.PcPtr = SpcRam + SpcRegisters.RegPc;
    KorSpcUnpackPsw(uint8_t(SpcRegisters.RegPsw));
    SpcCore.PollPc1 = SpcCore.PollPc2 = SPC_NO_POLL;
    SpcCore.WakeCount = 0;
    EmuSettings.SoundEmulation = 1;
    SpcCore.SpcRunning = 1;
}
