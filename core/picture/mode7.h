// Mode 7: the rotated and scaled 1024x1024 plane, drawn pixel by pixel straight from VRAM.
#pragma once
#include <cstdint>

// Draw FirstLine..LastLine into `target` (and DrawContext.TargetDepth), clipped by the spans of
// window area `area` (BG1, or BG2 with $2133 bit 6). The plain renderer and the colour-math ones.
void KorDrawMode7(uint16_t* target, int area);
void KorDrawMode7Add(uint16_t* target, int area);
void KorDrawMode7AddHalf(uint16_t* target, int area);
void KorDrawMode7Sub(uint16_t* target, int area);
void KorDrawMode7SubHalf(uint16_t* target, int area);
