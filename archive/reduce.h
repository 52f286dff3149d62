// ZIP methods 2 to 5, "reduced" with compression factors 1 to 4 (factor = method - 1). Two stages:
// - follower sets: for each byte value from 255 down to 0, a 6-bit count and that many 8-bit
//   followers; each byte is then sent either as 8 plain bits (always when the previous byte has no
//   followers, else after a 1 bit) or, after a 0 bit, as an index into the previous byte's set;
// - expansion of those bytes: 144 (DLE) followed by 0 is a plain 144; followed by V it starts a copy
//   whose length is the low (8 - factor) bits of V plus 3 (all ones: one more byte is added to it)
//   and whose distance is the high factor bits of V times 256 plus the next byte plus 1.
// Bytes before the start of the output read as zeros.
#pragma once
#include <cstdint>

#include "archive/bit_input.h"

// Decodes exactly `outputBytes` bytes into `output`. Returns outputBytes, or an OldMethodError.
int32_t Unreduce(BitInput& input, int compressionFactor, uint8_t* output, int32_t outputBytes);
