// How plausible the internal header at $7Fxx (LoROM) or $FFxx (HiROM) of an image is.
#pragma once
#include <cstdint>

constexpr uint32_t LOROM_HEADER_PAGE = 0x7F00;
constexpr uint32_t HIROM_HEADER_PAGE = 0xFF00;

// Scores the header page of a HiROM or LoROM image; with `headerSkip` the page is looked for 512
// bytes further (an image that still starts with a copier header). `romSize` is the loaded size as
// it stands (0 before the first pass has set it).
int ScoreHeader(const uint8_t* romImage, int32_t romSize, bool hiRom, bool headerSkip);
