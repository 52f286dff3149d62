/*
 * Places the picture in a window and picks the window's first size, with both using the width
 * widened by 8/7 when pixelAspect is set. Example: a 256x224 picture in a 1000x800 window has a
 * shown width of about 292.57, and min(3.42, 3.57) floors to 3. That gives 878x672 at (61, 64).
 */
#include "shell/picture_fit.h"

#include <algorithm>

namespace {
// The picture's shown width at 1x: 8:7 widens it.
double ShownWidth(int pictureWidth, bool pixelAspect)
{
    return pixelAspect ? pictureWidth * static_cast<double>(PIXEL_ASPECT_WIDE) / PIXEL_ASPECT_HIGH
                       : static_cast<double>(pictureWidth);
}
} // namespace

PictureRect FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                       bool pixelAspect)
{
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {0, 0, 0, 0};
    const double wide = ShownWidth(pictureWidth, pixelAspect);
    double scale = std::min(windowWidth / wide, static_cast<double>(windowHeight) / pictureHeight);
    // Below 1 the fractional scale is kept, so the picture shrinks and keeps its shape.
    if (scale >= 1) scale = static_cast<int>(scale); // whole factors keep every pixel the same size
    // The max keeps at least one pixel in a tiny window.
    const int width = std::max(1, static_cast<int>(wide * scale + 0.5));
    const int height = std::max(1, static_cast<int>(pictureHeight * scale + 0.5));
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

WindowSize OpeningWindowSize(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight,
                             bool pixelAspect)
{
    const double wide = ShownWidth(pictureWidth, pixelAspect);
    int factor = OPENING_SCALE;
    // The loop stops at 1 even when 1x is larger than the screen.
    while (factor > 1 && (wide * factor > screenWidth || pictureHeight * factor > screenHeight))
        --factor;
    return {static_cast<int>(wide * factor + 0.5), pictureHeight * factor};
}
