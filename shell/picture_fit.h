// Where the game picture lands in a window of any size: scaled by the largest whole factor that fits
// (shrunk to fit, in shape, only when even 1x does not), centred, and optionally widened to the
// console's 8:7 pixel shape. The window opens at 3x the picture when the screen has room for it.
#pragma once

struct PictureRect {
    int X, Y, Width, Height; // window pixels
};

// The console's pixels are 8 wide for every 7 high on a television.
constexpr int PIXEL_ASPECT_WIDE = 8;
constexpr int PIXEL_ASPECT_HIGH = 7;
// The factor the window opens at when the screen allows it.
constexpr int OPENING_SCALE = 3;

// The picture of `pictureWidth` x `pictureHeight` pixels placed in the window.
PictureRect FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                       bool pixelAspect);

struct WindowSize {
    int Width, Height;
};
// The window's opening size: OPENING_SCALE times the picture, or the largest smaller whole factor
// that fits the usable screen (at least 1x).
WindowSize OpeningWindowSize(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight,
                             bool pixelAspect);
