// The S-RTC real-time clock.
#pragma once
#include <cstdint>

void KorSrtcReset();
// The 25-byte clock state kept directly after the battery RAM bytes inside BatteryRam (the battery
// RAM file and freeze files carry it); both do nothing unless the cartridge has the S-RTC.
void KorSrtcSaveState();
void KorSrtcLoadState();
// The serial interface back to its idle state: register index $FF, mode 0.
void KorSrtcResetRegisters();
// $2800 reads and $2801 writes.
uint8_t KorSrtcRead();
void KorSrtcWrite(uint8_t value);
