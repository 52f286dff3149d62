// Image and memory sizes the memory tests count in.
#pragma once
#include <cstdint>

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * KB;
