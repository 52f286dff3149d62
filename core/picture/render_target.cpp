/*
 * Keeps the main-screen picture pointer and falls back to FrameBuffer when handed null.
 */
#include "core/picture/render_target.h"

#include "core/picture/frame_buffer.h"
#include "core/picture/renderer_context.h"

void KorSetRenderTarget(uint16_t* pixels) { DrawContext.MainPixels = pixels ? pixels : FrameBuffer; }

uint16_t* KorRenderTarget() { return DrawContext.MainPixels; }
