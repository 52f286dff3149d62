// Pictures for the picture tests: PNG files read as 8-bit RGB, and the frame buffer expanded the way
// the screenshot writer expands it, so both sides of a comparison agree on the colour expansion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb; // Width x Height x 3, top-down

    bool Empty() const { return Rgb.empty(); }
    const uint8_t* At(int x, int y) const { return &Rgb[(static_cast<size_t>(y) * Width + x) * 3]; }
};

// Empty when the file cannot be read.
RgbImage LoadPng(const std::string& path);

// The frame buffer's pixel (x, y) with each 5-bit component expanded as (c << 3) | (c >> 2).
void FramePixelRgb(int x, int y, uint8_t rgb[3]);

// Pixels of the frame buffer within `tolerance` per channel of the reference, over the area both share.
int PixelsWithin(const RgbImage& reference, int tolerance);
