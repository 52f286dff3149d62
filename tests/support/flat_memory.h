// A test-only layout: the whole 24-bit address space is one flat 16 MB buffer, every block a direct
// pointer into it, so instruction tests see plain memory with no devices.
#pragma once
#include <cstdint>

// Builds the layout (allocating the buffer on first use) and returns the buffer.
uint8_t* UseFlatMemory();
