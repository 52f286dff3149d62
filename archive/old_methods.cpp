/*
 * Sends an old-method member to its decoder over one BitInput on the member's compressed bytes.
 * Method 1 goes to Unshrink, 6 goes to Explode, and 2 to 5 go to Unreduce with factor method - 1.
 */
#include "archive/old_methods.h"

#include <memory>

#include "archive/implode.h"
#include "archive/reduce.h"
#include "archive/shrink.h"

int32_t DecodeOldMethod(int method, uint16_t generalPurposeFlags, ByteSource& source,
                        uint64_t compressedBytes, uint8_t* output, int32_t outputBytes)
{
    if (!IsOldZipMethod(method) || outputBytes < 0) return OLD_METHOD_BAD_ARGUMENT;
    auto input = std::make_unique<BitInput>(source, compressedBytes);
    if (method == ZIP_METHOD_SHRUNK) return Unshrink(*input, output, outputBytes);
    if (method == ZIP_METHOD_IMPLODED)
        return Explode(*input, generalPurposeFlags, compressedBytes, output, outputBytes);
    return Unreduce(*input, method - ZIP_METHOD_SHRUNK, output, outputBytes);
}
