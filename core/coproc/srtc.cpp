// Placeholder S-RTC.
#include "core/coproc/srtc.h"

void KorSrtcReset() {}
void KorSrtcSaveState() {}
void KorSrtcLoadState() {}
void KorSrtcResetRegisters() {}
uint8_t KorSrtcRead() { return 0; }
void KorSrtcWrite(uint8_t) {}
