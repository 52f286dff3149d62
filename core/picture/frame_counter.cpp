// Placeholder: the frame counter is not drawn yet.
#include "core/picture/frame_counter.h"

void KorDrawFrameCounter() {}
