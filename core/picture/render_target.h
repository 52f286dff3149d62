// Where the renderer draws the main screen: a front end may hand it a picture of its own (pitch 512
// bytes, at least 239 lines) so that no copy is needed before the picture is shown.
#pragma once
#include <cstdint>

// Null points the renderer back at the core's own FrameBuffer.
void KorSetRenderTarget(uint16_t* pixels);
// The picture the renderer draws into now.
uint16_t* KorRenderTarget();
