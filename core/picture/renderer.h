// The lazily flushed scan-line renderer's entry points used by the main loop and the registers.
#pragma once

void KorInitGraphics();
void KorStartFrame();
void KorCaptureLine(int line);
void KorEndFrame();
// Draws every captured line still waiting, before a register the renderer reads changes.
void KorFlushScanlines();
