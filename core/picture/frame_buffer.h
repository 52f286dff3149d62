// The finished picture and the renderer's working buffers. Line k of a buffer is console scan line
// k + 1; a frame fills lines 0 .. VisibleLines - 1.
#pragma once
#include <cstdint>

constexpr int FRAME_WIDTH = 256;     // pixels per line
constexpr int FRAME_MAX_LINES = 239; // room for the 239-line overscan picture
constexpr int FRAME_PIXELS = FRAME_WIDTH * FRAME_MAX_LINES;

// The main screen: 5:6:5 pixels (red 15-11, green 10-5 with bit 5 the extra low green bit that only
// colour math produces, blue 4-0), 512 bytes per line, top-down. The shell reads it after each frame.
extern uint16_t FrameBuffer[FRAME_PIXELS];
// The sub screen.
extern uint16_t SubScreenBuffer[FRAME_PIXELS];

// The per-pixel depth buffers of both screens. The plotters test eight depths at once, also for a
// tile hanging over the left or right edge of the picture, so each buffer has a guard of
// DEPTH_GUARD_BYTES on both sides; the guard is read and written back unchanged, never drawn.
constexpr int DEPTH_GUARD_BYTES = 8;
extern uint8_t* const MainDepthBuffer;
extern uint8_t* const SubDepthBuffer;
