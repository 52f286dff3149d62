// The frame counter drawn over the finished picture when DisplayFrameRate is on.
#pragma once

// Writes "drawn/per-second" into the bottom-left corner of the frame buffer.
void KorDrawFrameCounter();
