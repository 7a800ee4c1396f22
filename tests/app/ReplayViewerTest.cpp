// Where the replay viewer's moments fall among the frames of a run.

#include <gtest/gtest.h>

#include "app/Replay.h"
#include "app/ReplayViewer.h"

namespace app {
namespace {

TEST(ReplayViewer, FindsTheFrameOfAMomentInRunsOfFixedAndOfRealFrameTimes) {
    Replay headless;
    headless.frames = 600;
    Replay window;
    window.frameTimes = {0.02, 0.02, 0.05, 0.01, 0.1};  // 0.2 s in five uneven frames
    window.frames = 5;
    const ReplayViewer fixed(headless, 0.01, 0, nullptr), uneven(window, 0.01, 0, nullptr);
    struct Case {
        const ReplayViewer& viewer;
        double seconds;
        int64_t frame;
    } cases[] = {
        {fixed, 0, 0},      {fixed, 1.5, 150}, {fixed, -3, 0},  // before the start: the start
        {uneven, 0, 0},     {uneven, 0.04, 2}, {uneven, 0.05, 3}, {uneven, 0.09, 3},
        {uneven, 0.1, 4},   {uneven, 9, 5},    // past the end: the end
    };
    for (const Case& c : cases) EXPECT_EQ(c.viewer.frameAt(c.seconds), c.frame) << c.seconds << " s";
    EXPECT_DOUBLE_EQ(uneven.secondsAt(3), 0.09);
    EXPECT_DOUBLE_EQ(uneven.secondsAt(99), 0.2);
    EXPECT_DOUBLE_EQ(fixed.secondsAt(250), 2.5);
}

}  // namespace
}  // namespace app
