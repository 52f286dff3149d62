// Paces frames to the console's frame time (FrameMicros) on a fast host. Each frame has a deadline one
// frame time after the previous one; a frame that comes early waits for it. After a stall (a frame
// later than one whole frame time) the deadlines start again from now instead of racing to catch up.
#pragma once
#include <cstdint>

struct FramePacerRecord {
    uint64_t NextDeadline; // counter value the next frame may start at; 0 = not started
};

// Ticks to wait before the frame that starts at `now` (0 = start at once). With `unpaced` (fast-
// forward) frames run back to back and the schedule restarts when pacing resumes.
uint64_t PaceFrame(FramePacerRecord& pacer, uint64_t now, uint64_t frequency, int32_t frameMicros,
                   bool unpaced);
