// The ZIP methods older than deflate, which minizip does not read: 1 (shrunk), 2 to 5 (reduced with
// compression factors 1 to 4) and 6 (imploded).
#pragma once
#include <cstdint>

#include "archive/bit_input.h"

constexpr int ZIP_METHOD_STORED = 0;
constexpr int ZIP_METHOD_SHRUNK = 1;
constexpr int ZIP_METHOD_REDUCED_1 = 2;
constexpr int ZIP_METHOD_REDUCED_4 = 5;
constexpr int ZIP_METHOD_IMPLODED = 6;
constexpr int ZIP_METHOD_DEFLATED = 8;

inline bool IsOldZipMethod(int method)
{
    return method >= ZIP_METHOD_SHRUNK && method <= ZIP_METHOD_IMPLODED;
}

// Decodes a whole member of an old method from `source` (its compressed bytes) into `output`.
// Returns outputBytes, or an OldMethodError. The caller checks the CRC.
int32_t DecodeOldMethod(int method, uint16_t generalPurposeFlags, ByteSource& source,
                        uint64_t compressedBytes, uint8_t* output, int32_t outputBytes);
