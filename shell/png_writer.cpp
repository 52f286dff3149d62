/*
 * Widens each 5:6:5 pixel into a packed 8-bit RGB buffer and hands that to stb_image_write, whose
 * callback appends the encoded bytes to a vector. The finished file is then written in one
 * whole-file replace.
 */
#include "shell/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "core/persist/file_layer.h"

namespace {
// The top bits are copied into the freed low bits so that the full range maps to the full range:
// 31 gives 248 | 7 = 255, 0 stays 0, and 16 gives 128 | 4 = 132.
uint8_t Expand5(uint32_t component) { return static_cast<uint8_t>((component << 3) | (component >> 2)); }

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

void ExpandPixel565(uint16_t pixel, uint8_t rgb[3])
{
    rgb[0] = Expand5(pixel >> 11);
    rgb[1] = Expand5(((pixel >> 5) & 63) >> 1);
    rgb[2] = Expand5(pixel & 31);
}

std::vector<uint8_t> EncodePng565(const uint16_t* pixels, int width, int height, int pitchPixels)
{
    std::vector<uint8_t> file;
    if (width <= 0 || height <= 0) return file;
    // Source rows are pitchPixels apart, but the RGB rows are packed at width * 3 bytes, the
    // stride passed to the encoder below.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            ExpandPixel565(pixels[y * pitchPixels + x], &rgb[(static_cast<size_t>(y) * width + x) * 3]);
    }
    if (!stbi_write_png_to_func(AppendBytes, &file, width, height, 3, rgb.data(), width * 3)) file.clear();
    return file;
}

bool WritePng565(const char* path, const uint16_t* pixels, int width, int height, int pitchPixels)
{
    const std::vector<uint8_t> file = EncodePng565(pixels, width, height, pitchPixels);
    return !file.empty() && ReplaceFileWhole(path, file.data(), file.size());
}
