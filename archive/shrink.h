// ZIP method 1, "shrunk": dynamic LZW with codes of 9 to 13 bits, read least significant bit first.
// Codes 0-255 stand for their byte; code 256 announces a control code: 1 widens the codes by one bit,
// 2 frees every code that is not the prefix of another code (partial clearing). New codes take the
// lowest free number from 257 up.
#pragma once
#include <cstdint>

#include "archive/bit_input.h"

// Decodes exactly `outputBytes` bytes into `output`. Returns outputBytes, or an OldMethodError.
int32_t Unshrink(BitInput& input, uint8_t* output, int32_t outputBytes);
