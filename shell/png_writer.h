// Screenshots: a 5:6:5 picture written as an 8-bit-per-channel RGB PNG.
#pragma once
#include <cstdint>
#include <vector>

// One 5:6:5 pixel as 8-bit red, green and blue. Each 5-bit component c becomes (c << 3) | (c >> 2);
// green is the top five bits of its 6-bit field (the low bit only colour math sets is dropped).
void ExpandPixel565(uint16_t pixel, uint8_t rgb[3]);

// The PNG file bytes of a width x height picture whose lines are pitchPixels apart; empty when
// encoding fails.
std::vector<uint8_t> EncodePng565(const uint16_t* pixels, int width, int height, int pitchPixels);

// Writes the picture to `path`, replacing the file whole. False when it cannot be written.
bool WritePng565(const char* path, const uint16_t* pixels, int width, int height, int pitchPixels);
