// What the sound unit keeps beside its freeze-file blocks: values a load rebuilds only roughly (the
// voices' fine envelope height, interpolation and decode position, the noise generator, the echo
// delay line and filter history, the SPC700's sleep and idle-loop state). A front end that must
// continue exactly where a saved state left off (rewind, run-ahead, netplay) keeps this image next
// to the freeze file and applies it after the freeze file is loaded.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes of the image: per voice 7 words, 5 mixer words, the 16-entry filter history, the echo ring,
// 4 SPC700 words and 3 timer periods; every word 32-bit little-endian.
size_t KorSoundRunTimeBytes();
void KorSaveSoundRunTime(uint8_t* image);
// After a freeze file of the same moment was loaded. Values that disagree with the loaded state or
// could not come from the running machine are left as the load rebuilt them.
void KorLoadSoundRunTime(const uint8_t* image);
