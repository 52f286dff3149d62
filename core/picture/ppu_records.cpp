// The picture processor's register record and the renderer's record.
#include "core/picture/ppu_state.h"
#include "core/picture/render_state.h"

PpuState PPU;
RenderState Render;
