// Placeholder renderer: nothing is drawn yet.
#include "core/picture/renderer.h"

void KorInitGraphics() {}
void KorStartFrame() {}
void KorCaptureLine(int) {}
void KorEndFrame() {}
void KorFlushScanlines() {}
