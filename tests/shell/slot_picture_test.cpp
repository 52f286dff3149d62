// The picture kept beside a saved position: written as a PNG, read back for the menu, and a damaged
// or oversized file refused without harm.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/png_writer.h"
#include "shell/slot_picture.h"

namespace {
// Columns in bands of 8 pixels: odd bands are full red in 5-6-5 (0xF800) and even bands a blue of
// y % 32, so colour varies both across and down.
std::vector<uint16_t> Stripes(int width, int height)
{
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = (x / 8) % 2 ? 0xF800 : static_cast<uint16_t>(y % 32);
    }
    return pixels;
}

TEST(SlotPicture, ReadsBackThePictureWritten)
{
    const std::vector<uint16_t> pixels = Stripes(256, 224);
    // The last argument is the row length in pixels, equal to the width here.
    const std::vector<uint8_t> png = EncodePng565(pixels.data(), 256, 224, 256);
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DecodeSmallPng(png, width, height, rgba));
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 224);
    ASSERT_EQ(rgba.size(), 256u * 224 * 4);
    // 5-bit red 31 reads as 255; blue y % 32 as (b << 3 | b >> 2).
    for (const auto& [x, y] : {std::pair{8, 0}, std::pair{0, 5}, std::pair{255, 223}}) {
        // Sample points are (8,0) in a red band, (0,5) with blue 5, and (255,223), the last pixel,
        // which is red. Each must match ExpandPixel565 of its source, with alpha 255.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 256 + x) * 4];
        const uint16_t source = pixels[static_cast<size_t>(y) * 256 + x];
        uint8_t rgb[3];
        ExpandPixel565(source, rgb);
        EXPECT_EQ(p[0], rgb[0]) << x << "," << y;
        EXPECT_EQ(p[1], rgb[1]) << x << "," << y;
        EXPECT_EQ(p[2], rgb[2]) << x << "," << y;
        EXPECT_EQ(p[3], 255);
    }
}

// Every cut length from 0 upward in steps of 7 must fail. A byte flipped with 0x5A at every third
// position may still decode, but then the pixel buffer must match the reported size.
TEST(SlotPicture, DamagedOrOversizedFilesAreRefused)
{
    const std::vector<uint16_t> small = Stripes(64, 48);
    const std::vector<uint8_t> png = EncodePng565(small.data(), 64, 48, 64);
    int width, height;
    std::vector<uint8_t> rgba;
    for (size_t cut = 0; cut < png.size(); cut += 7) {
        const std::vector<uint8_t> shorter(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(DecodeSmallPng(shorter, width, height, rgba)) << "cut at " << cut;
    }
    for (size_t at = 0; at < png.size(); at += 3) { // any byte changed: read or refused, never a crash
        std::vector<uint8_t> changed = png;
        changed[at] ^= 0x5A;
        if (DecodeSmallPng(changed, width, height, rgba)) {
            EXPECT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
        }
    }
    // 600 pixels wide is refused even though the file is well formed.
    const std::vector<uint16_t> large = Stripes(600, 20);
    EXPECT_FALSE(DecodeSmallPng(EncodePng565(large.data(), 600, 20, 600), width, height, rgba))
        << "wider than any game picture";
    // An empty buffer is refused as well.
    EXPECT_FALSE(DecodeSmallPng({}, width, height, rgba));
}
} // namespace
