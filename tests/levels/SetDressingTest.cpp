// Arranging a level at its start: the finish line and scenery, cone groups, the row of
// copies, and the waypoint loop on the navigation mesh.

#include <set>

#include "levelplay/LevelplayFixture.h"
#include "levels/ConeSpreader.h"
#include "levels/LevelScenery.h"
#include "levels/WaypointLoop.h"
#include "levels/RowOfCopies.h"
#include "platform/navigation.h"

namespace levels {
using namespace engine;

namespace {

// Each test loads a level, creates its objects by hand and runs a frame or more so that the
// component under test can act.
class SetDressing : public levelplay::LevelplayTest {
protected:
    /// An object with a navigation agent that stays where the test puts it, circling
    /// `waypoints` from `goal`.
    WaypointLoop& mover(const std::vector<Vec3>& waypoints, bool agentMoves = false) {
        SceneObject& o = createObject("Mover");
        // The object stays inactive until the agent, the waypoints and the goal are all in place,
        // so the loop cannot start on half-filled fields.
        o.setActive(false);
        auto* agent = o.addComponent<NavMeshAgent>();
        agent->updatePosition = agentMoves;
        agent->speed = 12;
        auto* m = o.addComponent<WaypointLoop>();
        m->agent = agent;
        for (size_t i = 0; i < waypoints.size(); ++i) {
            SceneObject& wp = createObject("Waypoint" + std::to_string(i));
            wp.transform().setPosition(waypoints[i]);
            m->waypoints.emplace_back(&wp);
        }
        // The goal is the first waypoint, so `waypoints` must not be empty.
        m->goal = m->waypoints.front();
        o.setActive(true);
        return *m;
    }
};

}  // namespace

TEST_F(SetDressing, TheFinishLineStandsAtTheLevelsDistance) {
    struct Case {
        int level;
        double z;  // m; 0 leaves it where the scene put it
    };
    // The distance does not simply grow with the level number: 8 expects 20000 while 10 expects
    // 15000. Levels 12 and 0 expect the finish line untouched.
    const Case cases[] = {{1, 6000}, {2, 10000}, {5, 10000}, {6, 15000}, {10, 15000},
                          {8, 20000}, {11, 20000}, {12, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.level));
        loadLevel(c.level);
        SceneObject& finish = createObject("Finish");
        finish.setTag("TagMissionCompleted");
        // This start differs from the target on all three axes, so a finish line moved along z
        // alone would fail: x must become 0 and y -0.02.
        finish.transform().setPosition({4, 1, 777});
        SceneObject& scenery = createObject("Trees");
        scenery.setActive(false);
        createObject("Dressing").addComponent<LevelScenery>()->scenery.emplace_back(&scenery);
        frames(1);
        EXPECT_EQ(finish.transform().position(), c.z > 0 ? Vec3(0, -0.02, c.z) : Vec3(4, 1, 777));
        EXPECT_TRUE(scenery.activeSelf());
    }
}

// No object carries the finish tag here. The scenery must not depend on finding one, and every
// entry in the list has to come on, not just the first.
TEST_F(SetDressing, SceneryComesOnWithoutAFinishLine) {
    loadLevel(3);
    SceneObject& a = createObject("Hills");
    SceneObject& b = createObject("Lamps");
    a.setActive(false);
    b.setActive(false);
    auto* dressing = createObject("Dressing").addComponent<LevelScenery>();
    dressing->scenery = {&a, &b};
    frames(1);
    EXPECT_TRUE(a.activeSelf());
    EXPECT_TRUE(b.activeSelf());
}

TEST_F(SetDressing, ConeGroupsGoEveryTwoHundredMetres) {
    loadLevel(4);
    SceneObject& cones = createObject("Cones");
    cones.setActive(false);
    // The starting z values are out of order and one is negative. Only the child order counts: 5
    // becomes 200, 9000 becomes 400 and -40 becomes 600, while x and y stay as they were.
    const Vec3 starts[] = {{-3, 0.1, 5}, {2, 0.2, 9000}, {4.5, 0, -40}};
    for (const Vec3& p : starts) createObject("Group", &cones).transform().setPosition(p);
    cones.addComponent<ConeSpreader>();
    // The capture has to exist before the cones are switched on, or a message logged during
    // activation would be missed.
    LogCapture log;
    cones.setActive(true);
    frames(1);
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = cones.child(i)->transform().position();
        EXPECT_EQ(p, Vec3(starts[i].x, starts[i].y, 200.0 * (i + 1)));
    }
    EXPECT_TRUE(log.contains("3"));
}

TEST_F(SetDressing, TheRowOfCopiesRunsFromOneHundredToTwentyNineHundredMetres) {
    loadLevel(11);
    SceneObject& post = createObject("Post");
    // None of this position may reach the copies, which are expected at x 0 and y 1.
    post.transform().setPosition({7, 3, -50});
    SceneObject& row = createObject("Row");
    row.addComponent<RowOfCopies>()->copied = &post;
    frames(1);
    ASSERT_EQ(row.childCount(), 209);
    // The set drops equal values and sorts the rest. A size of 209 therefore proves that no two
    // copies share a z, and its ends are the nearest and farthest copy. From 100 to 20900 in 208
    // gaps averages 100 m a gap.
    std::set<double> zs;
    for (SceneObject* copy : row.children()) {
        const Vec3 p = copy->transform().position();
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 1);
        zs.insert(p.z);
    }
    EXPECT_EQ(zs.size(), 209u);
    EXPECT_EQ(*zs.begin(), 100);
    EXPECT_EQ(*zs.rbegin(), 20900);
}

TEST_F(SetDressing, MoveToGoesRoundTheLoopCloserThanFifteenMetres) {
    loadLevel(2);
    // The points lie 100 m apart, so an agent within 15 m of one is far from the next and a single
    // frame can advance the loop by one waypoint at most.
    const std::vector<Vec3> points = {{0, 0, 500}, {0, 0, 600}, {0, 0, 700}, {0, 0, 800}};
    WaypointLoop& m = mover(points);
    NavMeshAgent& agent = *m.agent;
    frames(1);
    EXPECT_EQ(agent.destination(), points[0]) << "the goal comes first";

    std::vector<int> visited;
    // Each pass handles one waypoint, not a whole lap. Six passes over four points are enough to
    // show the wrap from 3 back to 0.
    for (int lap = 0; lap < 6; ++lap) {
        const int current = m.currentWaypoint;
        const Vec3 wp = points[static_cast<size_t>(current)];
        agent.transform().setPosition(wp + Vec3(15, 0, 0));
        frames(1);
        EXPECT_EQ(m.currentWaypoint, current) << "exactly 15 m is not there yet";
        agent.transform().setPosition(wp + Vec3(14.99, 0, 0));
        frames(1);
        visited.push_back(m.currentWaypoint);
        EXPECT_EQ(agent.destination(), points[static_cast<size_t>(m.currentWaypoint)]);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 0, 1, 2}));
}

TEST_F(SetDressing, MoveToCirclesTheLoopOnTheNavigationMesh) {
    loadLevel(2);
    SceneObject& nav = createObject("NavMesh");
    nav.transform().setPosition({0, 0, 150});
    auto* surface = nav.addComponent<NavMeshSurface>();
    // The surface is 30 m wide and 200 m long around z 150, which leaves room for waypoints at x
    // -8 and 8 and z 100 and 200. It is built before the agent is created, so the agent has a mesh
    // to stand on.
    surface->size = {30, 6, 200};
    frames(1);
    ASSERT_TRUE(surface->isBuilt());

    const std::vector<Vec3> points = {{-8, 0, 100}, {8, 0, 100}, {8, 0, 200}, {-8, 0, 200}};
    WaypointLoop& m = mover(points, true);
    m.agent->transform().setPosition({0, 0, 150});
    std::vector<int> order;
    // The cap ends the test when the agent gets stuck; `order` is then too short and the
    // comparison below fails.
    for (int i = 0; i < 2500 && order.size() < 6; ++i) {
        const int before = m.currentWaypoint;
        frames(1);
        if (m.currentWaypoint != before) order.push_back(m.currentWaypoint);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 1, 2}));
}

}  // namespace levels
