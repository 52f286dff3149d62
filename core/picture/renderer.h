// The lazily flushed scan-line renderer's entry points used by the main loop and the registers.
#pragma once

// Builds the tables and points the drawing context at the frame buffers; 1 on success, 0 when a
// colour-math table cannot be allocated.
int KorInitGraphics();
void KorStartFrame();
// Records the scroll (and Mode 7) values of visible line `line` (0 = the first picture line).
void KorCaptureLine(int line);
void KorEndFrame();
// Draws every captured line still waiting, before a register the renderer reads changes.
void KorFlushScanlines();
