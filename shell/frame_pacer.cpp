#include "shell/frame_pacer.h"

uint64_t PaceFrame(FramePacerRecord& pacer, uint64_t now, uint64_t frequency, int32_t frameMicros,
                   bool unpaced)
{
    if (unpaced || frameMicros <= 0 || frequency == 0) {
        pacer.NextDeadline = 0;
        return 0;
    }
    const uint64_t period = frequency * static_cast<uint64_t>(frameMicros) / 1000000;
    if (pacer.NextDeadline == 0) {
        pacer.NextDeadline = now + period;
        return 0;
    }
    if (now < pacer.NextDeadline) {
        const uint64_t wait = pacer.NextDeadline - now;
        pacer.NextDeadline += period;
        return wait;
    }
    if (now - pacer.NextDeadline > period) {
        pacer.NextDeadline = now + period; // stalled: start the schedule again
    } else {
        pacer.NextDeadline += period; // a little late: keep the schedule, the next wait is shorter
    }
    return 0;
}
