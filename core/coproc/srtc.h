// The S-RTC real-time clock.
#pragma once

void KorSrtcReset();
