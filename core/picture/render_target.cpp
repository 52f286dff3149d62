#include "core/picture/render_target.h"

#include "core/picture/frame_buffer.h"
#include "core/picture/renderer_context.h"

void KorSetRenderTarget(uint16_t* pixels)
{
    DrawContextRecord& dc = DrawContext;
    dc.MainPixels = pixels ? pixels : FrameBuffer;
    // The sub screen's distance is kept relative to the main picture, as KorInitGraphics sets it.
    if (dc.SubPixels) {
        dc.SubOffset = static_cast<int32_t>(
            (reinterpret_cast<intptr_t>(dc.SubPixels) - reinterpret_cast<intptr_t>(dc.MainPixels)) / 2);
    }
}

uint16_t* KorRenderTarget() { return DrawContext.MainPixels; }
