// The cartridge's checksum test and the texts of CartridgeInfoLine.
#pragma once
#include <cstdint>
#include <string>

#include "core/memory/memory_map.h"

// Sums the image the way the cartridge's checksum was made (a size that is not a power of two
// repeats its remainder up to the next one) and compares it with the header.
bool CartridgeChecksumIsGood(const MemoryMapRecord& memory);
uint32_t CartridgeImageSum(const uint8_t* romImage, int32_t romSize, bool addRemainderOnce);

std::string CartridgeSizeText(uint8_t romSizeByte);
std::string CartridgeContentsText(uint8_t chipTypeByte);
std::string CartridgeBatteryRamText(const MemoryMapRecord& memory);
std::string BuildCartridgeInfoLine(const MemoryMapRecord& memory, bool checksumGood, bool pal);
