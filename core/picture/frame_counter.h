// On-screen text: a built-in 8x9 font of white strokes ringed by black, and the frame counter drawn
// with it over the finished picture when DisplayFrameRate is on.
#pragma once

// Draws the glyph of character `code` (0x20-0x7F; others draw nothing) with its top-left pixel at
// (column, line) of the frame buffer; the parts outside the buffer are left out.
void KorDrawGlyph(int column, int line, int code);
// Writes "drawn/per-second" (frames drawn in the last second of emulated time, the cartridge's
// frame rate) into the bottom-left corner of the frame buffer.
void KorDrawFrameCounter();
