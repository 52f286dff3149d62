// Window clip spans: the two hardware windows and the colour window turned into lists of visible
// x ranges per area and screen, recomputed only when a window register changes.
#pragma once

// Recomputes Render.Spans from PpuState and the shadows of $212C-$2130.
void KorComputeSpans();
