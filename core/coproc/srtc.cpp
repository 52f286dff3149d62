// Placeholder S-RTC.
#include "core/coproc/srtc.h"

void KorSrtcReset() {}
