// Frame pacing: waits for early frames, keeps the schedule for slightly late ones and starts again
// after a stall.
#include <gtest/gtest.h>

#include "shell/frame_pacer.h"

namespace {
TEST(FramePacer, FollowsTheFrameTime)
{
    constexpr uint64_t Hz = 1000000; // microsecond ticks
    struct Step {
        uint64_t Now;
        bool Unpaced;
        uint64_t Wait;
        uint64_t NextDeadline;
    };
    const Step steps[] = {
        {1000, false, 0, 17667},     // first frame: starts at once
        {2000, false, 15667, 34334}, // early: waits for its slot
        {34334, false, 0, 51001},    // on time
        {52001, false, 0, 67668},    // 1 ms late: the schedule is kept, the next wait is shorter
        {60000, false, 7668, 84335},
        {200000, false, 0, 216667}, // a stall: the schedule starts again from now
        {201000, true, 0, 0},       // fast-forward: no waiting
        {201500, true, 0, 0},
        {202000, false, 0, 218667}, // pacing again from now
    };
    FramePacerRecord pacer{};
    for (const Step& step : steps) {
        EXPECT_EQ(PaceFrame(pacer, step.Now, Hz, 16667, step.Unpaced), step.Wait) << step.Now;
        EXPECT_EQ(pacer.NextDeadline, step.NextDeadline) << step.Now;
    }
}

TEST(FramePacer, PalFramesAndMissingTimesAreHandled)
{
    FramePacerRecord pacer{};
    EXPECT_EQ(PaceFrame(pacer, 1, 1000, 20000, false), 0u);
    EXPECT_EQ(PaceFrame(pacer, 1, 1000, 20000, false), 20u) << "20 ms in millisecond ticks";
    FramePacerRecord unpaced{};
    EXPECT_EQ(PaceFrame(unpaced, 5, 1000, 0, false), 0u);
    EXPECT_EQ(PaceFrame(unpaced, 5, 0, 16667, false), 0u);
    EXPECT_EQ(unpaced.NextDeadline, 0u);
}
} // namespace
