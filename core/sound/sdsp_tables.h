// The sound DSP's fixed tables: Gaussian interpolation and the envelope/noise rates.
#pragma once
#include <cstdint>

extern const int16_t SdspGauss[512];
extern const int32_t SdspRatePeriod[32];
extern const int32_t SdspRateOffset[32];
// Each period as factor (1, 3 or 5; 0 for rate 0) << shift, and the mask of the shift's bits.
extern const uint8_t SdspRateFactor[32];
extern const uint8_t SdspRateShift[32];
extern const uint32_t SdspRateMask[32];
// The global rate counter counts down through this many values (a multiple of every period).
constexpr int32_t SDSP_COUNTER_RANGE = 0x7800;
