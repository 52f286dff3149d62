// The SPC700's I/O registers at $00F0-$00FF and its boot ROM.
//
// Hardware facts: $F1 enables the three timers, clears the CPU-to-SPC700 port latches and maps the
// boot ROM; $F2/$F3 are the address/data pair of the sound DSP; $F4-$F7 read what the 65c816 wrote
// and write what it reads (two separate latches per port); $FA-$FC are the timer periods and $FD-$FF
// the 4-bit timer counters, cleared by every read. $FFC0-$FFFF read the 64-byte IPL program while
// it is mapped; writes always land in the RAM beneath it.
// Simplifications: a period written to $FA-$FC takes effect at once; reads of $F4-$F7 and of the
// counters remember where the program polls, for the idle-loop detection.
#include "core/sound/dsp.h"
#include "core/sound/spc700.h"

#include <cstring>

const uint8_t SpcBootRom[64] = {
    0xCD, 0xEF, 0xBD, 0xE8, 0x00, 0xC6, 0x1D, 0xD0, 0xFC, 0x8F, 0xAA, 0xF4, 0x8F, 0xBB, 0xF5, 0x78,
    0xCC, 0xF4, 0xD0, 0xFB, 0x2F, 0x19, 0xEB, 0xF4, 0xD0, 0xFC, 0x7E, 0xF4, 0xD0, 0x0B, 0xE4, 0xF5,
    0xCB, 0xF4, 0xD7, 0x00, 0xFC, 0xD0, 0xF3, 0xAB, 0x01, 0x10, 0xEF, 0x7E, 0xF4, 0x10, 0xEB, 0xBA,
    0xF6, 0xDA, 0x00, 0xBA, 0xF4, 0xC4, 0xF4, 0xDD, 0x5D, 0xD0, 0xDB, 0x1F, 0x00, 0x00, 0xC0, 0xFF,
};

bool SpcFlatRam = false;

static void RememberPoll()
{
    SpcCore.PollPc2 = SpcCore.PollPc1;
    SpcCore.PollPc1 = int32_t(SpcPc());
}

uint8_t KorSpcReadIo(uint32_t address)
{
    if (SpcFlatRam) return SpcRam[address];
    switch (address) {
    case 0xF3: return KorDspRead();
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7: RememberPoll(); return SpcRam[address];
    case 0xFD:
    case 0xFE:
    case 0xFF: {
        RememberPoll();
        uint8_t count = SpcRam[address];
        SpcRam[address] = 0;
        return count;
    }
    default: return SpcRam[address];
    }
}

void KorSpcWriteIo(uint32_t address, uint8_t value)
{
    if (SpcFlatRam) {
        SpcRam[address] = value;
        return;
    }
    switch (address) {
    case 0xF1: KorSpcControl(value); break;
    case 0xF3: KorDspWrite(value); break;
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7: APU.PortsToCpu[address - 0xF4] = value; break;
    case 0xFA:
    case 0xFB:
    case 0xFC:
        SpcRam[address] = value;
        APU.TimerPeriod[address - 0xFA] = value ? value : 256;
        break;
    case 0xFD:
    case 0xFE:
    case 0xFF: break; // the counters are read-only
    default: SpcRam[address] = value; break;
    }
}

void KorSpcWriteHigh(uint32_t address, uint8_t value)
{
    if (SpcFlatRam) {
        SpcRam[address] = value;
        return;
    }
    APU.RamUnderBootRom[address - SPC_BOOT_ROM_FIRST] = value;
    if (!APU.BootRomMapped) SpcRam[address] = value;
}

// CONTROL bit 7 lays the boot ROM over $FFC0-$FFFF; the RAM written under it comes back when cleared.
void KorSpcMapBootRom(bool mapped)
{
    if (mapped && !APU.BootRomMapped) {
        std::memcpy(SpcRam + SPC_BOOT_ROM_FIRST, SpcBootRom, sizeof SpcBootRom);
        APU.BootRomMapped = 1;
    } else if (!mapped && APU.BootRomMapped) {
        APU.BootRomMapped = 0;
        std::memcpy(SpcRam + SPC_BOOT_ROM_FIRST, APU.RamUnderBootRom, sizeof APU.RamUnderBootRom);
    }
}

void KorSpcControl(uint8_t value)
{
    for (int timer = 0; timer < 3; timer++) {
        int32_t enable = (value >> timer) & 1;
        // A timer that is already running keeps its count.
        if (enable && !APU.TimerOn[timer]) {
            APU.TimerCount[timer] = 0;
            SpcRam[0xFD + timer] = 0;
            uint8_t period = SpcRam[0xFA + timer];
            APU.TimerPeriod[timer] = period ? period : 256;
        }
        APU.TimerOn[timer] = enable;
    }
    if (value & 0x10) SpcRam[0xF4] = SpcRam[0xF5] = 0;
    if (value & 0x20) SpcRam[0xF6] = SpcRam[0xF7] = 0;
    KorSpcMapBootRom(value & 0x80);
    SpcRam[0xF1] = value;
}
