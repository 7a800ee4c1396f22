// The ghost's place along its track.

#include <gtest/gtest.h>

#include "levelplay/GhostCar.h"

namespace levelplay {
namespace {

TEST(GhostCar, StandsWhereItsTrackSaysAtEachMomentAndWaitsAtItsEnd) {
    GhostCar ghost;
    ghost.interval = 0.5;
    const engine::Quat turned = engine::Quat::euler({0, 90, 0});
    ghost.track = {{{0, 0, 0}, engine::Quat::identity()}, {{0, 0, 10}, turned}, {{2, 0, 20}, turned}};
    struct Case {
        double seconds;
        engine::Vec3 position;
        double degreesFromStart;
    } cases[] = {
        {-1, {0, 0, 0}, 0},      // before the level's clock runs
        {0, {0, 0, 0}, 0},
        {0.25, {0, 0, 5}, 45},   // halfway between two poses, turned halfway
        {0.5, {0, 0, 10}, 90},
        {0.75, {1, 0, 15}, 90},
        {1.0, {2, 0, 20}, 90},
        {30, {2, 0, 20}, 90},    // the earlier run ended: the ghost waits at its last pose
    };
    for (const Case& c : cases) {
        const GhostCar::Pose p = ghost.poseAt(c.seconds);
        EXPECT_NEAR((p.position - c.position).length(), 0, 1e-9) << c.seconds << " s";
        EXPECT_NEAR(engine::angleBetween(p.rotation, engine::Quat::identity()), c.degreesFromStart, 1e-6) << c.seconds << " s";
    }
    ghost.track.clear();
    EXPECT_NEAR(ghost.poseAt(3).position.length(), 0, 1e-12) << "no track: the ghost stays put";
}

}  // namespace
}  // namespace levelplay
