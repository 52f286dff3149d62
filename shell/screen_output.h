// The game picture on the screen: the 16-bit surface that is shown, the copies the 2x and scan-line
// modes make from the renderer's own buffer, the centring of the picture on the canvas, and the
// frame-skip decision taken at every frame end.
#pragma once
#include <cstdint>

#include "shell/session.h"

// The surface shown during play. In the plain mode the renderer draws straight into it.
struct ScreenSurfaceRecord {
    uint16_t* Pixels; // null while no surface exists
    int32_t Width;    // 256, or 512 with Display2xMode
    int32_t Height;   // negative (rows run top-down): -239, or -1024 with Display2xMode
    uint32_t RowPitchBytes;
};
extern ScreenSurfaceRecord ScreenSurface;

// Flips at every frame presented in the single-size scan-line mode; 0 at start, never reset.
extern uint8_t ScanlineParity;

// Timing of the automatic frame skip, in counter ticks.
struct FrameTimingRecord {
    uint64_t Frequency;       // read by StartPlay
    uint64_t PreviousCounter; // counter at the previous frame end, 0 at start
    uint64_t WaitedCounts;    // time since then spent waiting (pacing, idle), not counted as work
};
extern FrameTimingRecord FrameTiming;

int CreateScreenSurface();
int FreeScreenSurface();
// In the plain mode, points the renderer at the surface again (after KorInitGraphics pointed it
// at its own buffer).
void AttachScreenSurface();
// The end of a drawn frame: the mode's copy, then the blit. Always true.
bool PresentFrame();
// Shows the surface centred on the canvas: the lines the game displays, doubled in the 2x mode.
void BlitSurface();
// The lines the game displays: 224, or 239 in the overscan mode (the session's rule).
int GamePictureLines();
// The last game picture drawn (256 pixels a line, GamePictureLines lines).
const uint16_t* GamePicture();
// Decides whether the next frame is drawn: the session's rule (DecideFrameSkip, shell/session.h)
// with the time the last frame's own work took.
void UpdateFrameSkip();
