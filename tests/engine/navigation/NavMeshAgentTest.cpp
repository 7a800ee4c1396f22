// Path finding on a mesh built from a road with an obstacle on it.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"

using namespace engine;

namespace {

// The fixture lays out a road with a wall across it and a surface that covers both, and the tests
// send agents over the resulting mesh. The mesh is built during the first runFrame, so a test must
// run one frame before it gives an agent a destination. From then on each frame moves the agent,
// or only updates its desired velocity when updatePosition is off. The last test uses a scene
// without colliders to check the failed build.
struct RoadFixture : ::testing::Test {
    Engine engine;
    NavMeshSurface* surface = nullptr;

    /// A 20 m x 400 m road along +z with a wall across its middle that leaves a gap on the right.
    void SetUp() override {
        SceneObject& road = createObject("Road");
        auto* asphalt = road.addComponent<BoxCollider>();
        asphalt->size = {20, 1, 400};
        // Half of the 1 m thickness lies below the centre, so the top of the road is at y = 0;
        // along z it runs from 0 to 400.
        asphalt->center = {0, -0.5, 200};
        SceneObject& wall = createObject("Wall");
        wall.transform().setPosition({-3, 2, 100});
        wall.addComponent<BoxCollider>()->size = {14, 4, 2};  // x from -10 to 4: open from 4 to 10
        SceneObject& nav = createObject("Navigation");
        surface = nav.addComponent<NavMeshSurface>();
        surface->center = {0, 0, 200};
        // Centred on the road, this spans x from -12 to 12 and z from -5 to 405, a little past
        // every edge of it.
        surface->size = {24, 10, 410};
    }
};

}  // namespace

TEST_F(RoadFixture, SurfaceBuildsBeforeTheFirstFrame) {
    EXPECT_FALSE(surface->isBuilt());
    engine.runFrame();
    EXPECT_TRUE(surface->isBuilt());
    EXPECT_GT(surface->polygonCount(), 0);
}

TEST_F(RoadFixture, PathGoesAroundTheWallAndTheAgentArrives) {
    engine.runFrame();
    SceneObject& walker = createObject("Walker");
    walker.transform().setPosition({-5, 0, 20});
    auto* agent = walker.addComponent<NavMeshAgent>();
    agent->speed = 10;
    agent->acceleration = 20;
    // Start and goal share x = -5, and the wall covers x from -10 to 4, so the straight line is
    // blocked and the path has to bend.
    ASSERT_TRUE(agent->setDestination({-5, 0, 180}));
    bool passedThroughGap = false;
    // The trip is at least 160 m, or 16 s at 10 m/s; the limit of 2400 frames is 40 s, which
    // leaves time for the detour and speeding up.
    for (int i = 0; i < 60 * 40 && distance(walker.transform().position(), {-5, 0, 180}) > 0.5; ++i) {
        engine.runFrame();
        Vec3 p = walker.transform().position();
        // This band, z from 99 to 101, is the thickness of the wall. At 10 m/s a frame covers
        // about 0.17 m, so the agent can't jump over it between two checks.
        if (std::abs(p.z - 100) < 1.0) {
            EXPECT_GT(p.x, 4.0) << "the agent never crosses the wall";
            passedThroughGap = true;
        }
    }
    EXPECT_TRUE(passedThroughGap);
    EXPECT_LT(distance(walker.transform().position(), {-5, 0, 180}), 0.5);
    EXPECT_NEAR(walker.transform().position().y, 0.0, 0.5) << "kept on the road's surface";
}

TEST_F(RoadFixture, AnAgentThatDoesNotMoveItselfStillReportsWhereToGo) {
    engine.runFrame();
    SceneObject& rider = createObject("Rider");
    rider.transform().setPosition({0, 0, 20});
    auto* agent = rider.addComponent<NavMeshAgent>();
    // With this off the agent still plans and reports a velocity but leaves the transform alone,
    // so the caller has to do the moving.
    agent->updatePosition = false;
    agent->speed = 5;
    ASSERT_TRUE(agent->setDestination({0, 0, 60}));
    engine.runFrames(10);
    EXPECT_EQ(rider.transform().position(), Vec3(0, 0, 20));
    Vec3 v = agent->desiredVelocity();
    EXPECT_NEAR(v.length(), 5.0, 1e-6);
    EXPECT_GT(v.z, 4.9) << "straight down the road";
}

TEST_F(RoadFixture, DestinationsOffTheMeshAreRefused) {
    engine.runFrame();
    SceneObject& walker = createObject("Walker");
    walker.transform().setPosition({0, 0, 20});
    auto* agent = walker.addComponent<NavMeshAgent>();
    // x = 500 is far outside the 24 m wide region, so there is no mesh near enough to aim for.
    EXPECT_FALSE(agent->setDestination({500, 0, 20}));
    EXPECT_FALSE(agent->hasPath());
    engine.runFrames(5);
    EXPECT_EQ(agent->desiredVelocity(), Vec3());
}

TEST(NavMeshSurfaceAlone, AnEmptyRegionBuildsNothingAndSaysSo) {
    Engine engine;
    // Has to exist before the frame runs, as the message is logged while that frame tries to build
    // the mesh.
    LogCapture log;
    auto* surface = createObject("Navigation").addComponent<NavMeshSurface>();
    engine.runFrame();
    EXPECT_FALSE(surface->isBuilt());
    EXPECT_TRUE(log.contains("Navigation mesh of Navigation was not built"));
}
