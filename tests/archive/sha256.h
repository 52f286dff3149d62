// SHA-256 (FIPS 180-4), enough to compare decoded payloads with published digests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lower-case hexadecimal digest of `byteCount` bytes.
std::string Sha256Hex(const uint8_t* bytes, size_t byteCount);
inline std::string Sha256Hex(const std::vector<uint8_t>& bytes)
{
    return Sha256Hex(bytes.data(), bytes.size());
}
