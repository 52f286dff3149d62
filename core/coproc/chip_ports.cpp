// Routing of the cartridge chips' register ranges. With an SA-1 the whole range above $2190 is its
// register block (writes up to $23FE). Without a SuperFX its range reads $30.
#include "core/coproc/chip_ports.h"

#include "core/coproc/msu1.h"
#include "core/coproc/sa1.h"
#include "core/coproc/srtc.h"
#include "core/coproc/superfx.h"
#include "core/settings.h"

int KorReadChipPort(uint16_t address)
{
    if (address < 0x2100) return address <= 0x2007 && KorMsu1Present() ? KorMsu1Read(address) : -1;
    if (EmuSettings.Sa1) return KorSA1ReadRegister(address);
    if (address >= 0x3000 && address <= 0x32FF)
        return EmuSettings.SuperFx ? KorSuperFxReadRegister(address) : 0x30;
    if (address == 0x2800 && EmuSettings.SRtc) return KorSrtcRead();
    return -1;
}

bool KorWriteChipPort(uint8_t value, uint16_t address)
{
    if (address < 0x2100) {
        if (address > 0x2007 || !KorMsu1Present()) return false;
        KorMsu1Write(value, address);
        return true;
    }
    if (EmuSettings.Sa1) {
        if (address > 0x23FE) return false;
        KorSA1WriteRegisterFrom(true, value, address);
        return true;
    }
    if (address == 0x2801 && EmuSettings.SRtc) {
        KorSrtcWrite(value);
        return false;
    }
    if (address >= 0x3000 && address <= 0x32FF) {
        if (EmuSettings.SuperFx) KorSuperFxWriteRegister(value, address);
        return true;
    }
    return false;
}
