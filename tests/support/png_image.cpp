/*
 * Loads a PNG through stb_image, always asking for three channels, and turns the emulator's 16-bit
 * frame buffer pixels into 8-bit RGB. PixelsWithin compares the two pictures: it reads the frame
 * through FramePixelRgb and the reference through RgbImage::At, over the area both share.
 */
#include "tests/support/png_image.h"

#include <algorithm>
#include <cstdlib>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "core/picture/frame_buffer.h"

RgbImage LoadPng(const std::string& path)
{
    RgbImage image;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &image.Width, &image.Height, &channels, 3);
    if (!pixels) return RgbImage{};
    image.Rgb.assign(pixels, pixels + static_cast<size_t>(image.Width) * image.Height * 3);
    stbi_image_free(pixels);
    return image;
}

void FramePixelRgb(int x, int y, uint8_t rgb[3])
{
    const uint16_t pixel = FrameBuffer[y * FRAME_WIDTH + x];
    // The pixel is laid out 5-6-5: red in the top five bits, green in six bits halved to five, and
    // blue in the low five. For example 0xFFFF gives 31 for each channel, and each 31 expands to
    // 248 | 7 = 255.
    const int components[3] = {pixel >> 11, ((pixel >> 5) & 63) >> 1, pixel & 31};
    for (int c = 0; c < 3; c++)
        rgb[c] = static_cast<uint8_t>(components[c] << 3 | components[c] >> 2);
}

int PixelsWithin(const RgbImage& reference, int tolerance)
{
    int matching = 0;
    // Clipping to the smaller of the two sizes keeps a larger reference from reading past the
    // frame buffer.
    for (int y = 0; y < std::min(reference.Height, FRAME_MAX_LINES); y++) {
        for (int x = 0; x < std::min(reference.Width, FRAME_WIDTH); x++) {
            uint8_t ours[3];
            FramePixelRgb(x, y, ours);
            const uint8_t* theirs = reference.At(x, y);
            bool match = true;
            for (int c = 0; c < 3; c++)
                match = match && std::abs(ours[c] - theirs[c]) <= tolerance;
            matching += match;
        }
    }
    return matching;
}
