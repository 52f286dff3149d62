// Runs one old-method decoder over a hand-made stream.
#pragma once
#include <string>
#include <vector>

#include "archive/old_methods.h"

struct DecodeResult {
    int32_t Result;     // the decoded size or an OldMethodError
    std::string Output; // all outputBytes bytes of the buffer
    bool GuardIntact;   // nothing was written after the last byte
};

// `claimedCompressedBytes` is the member's compressed size as the decoder is told it (0: the
// stream's own size); a larger claim still ends the data at the stream's end.
inline DecodeResult DecodeStream(int method, uint16_t flags, const std::vector<uint8_t>& stream,
                                 int32_t outputBytes, uint64_t claimedCompressedBytes = 0)
{
    constexpr size_t GUARD_BYTES = 16;
    MemorySource source(stream.data(), stream.size());
    std::string buffer(static_cast<size_t>(outputBytes) + GUARD_BYTES, '\xEE');
    DecodeResult decoded;
    decoded.Result = DecodeOldMethod(method, flags, source,
                                     claimedCompressedBytes ? claimedCompressedBytes : stream.size(),
                                     reinterpret_cast<uint8_t*>(buffer.data()), outputBytes);
    decoded.GuardIntact = buffer.compare(outputBytes, GUARD_BYTES, std::string(GUARD_BYTES, '\xEE')) == 0;
    buffer.resize(outputBytes);
    decoded.Output = buffer;
    return decoded;
}
