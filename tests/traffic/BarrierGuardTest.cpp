// The barrier volumes along the road's edges: the player's car is pushed back towards the
// road and loses its sideways drift and its turning; nothing else is touched.

#include "traffic/TrafficFixture.h"
#include "traffic/BarrierGuard.h"
#include "vehicle/CarController.h"

namespace traffic {
using namespace engine;

namespace {

class BarrierProtector : public StreamingTest {
protected:

    using Side = BarrierGuard::CollisionSide;

    /// A long volume along one road edge, 3 m wide, centred at x.
    BarrierGuard& barrier(Side side, double x) {
        SceneObject& o = createObject(side == Side::Right ? "RightBarrier" : "LeftBarrier");
        o.transform().setPosition({x, 1, 500});
        auto* box = o.addComponent<BoxCollider>();
        box->size = {3, 4, 1000};
        box->isTrigger = true;
        auto* p = o.addComponent<BarrierGuard>();
        p->collisionSide = side;
        return *p;
    }

    /// A floating car body at x, tagged as asked, with a vehicle controller when `player`.
    PhysicsBody& car(const char* tag, double x, bool controller) {
        SceneObject& o = createObject(tag);
        o.setActive(false);
        o.setTag(tag);
        o.transform().setPosition({x, 1, 100});
        auto* body = o.addComponent<PhysicsBody>();
        body->mass = 1500;
        body->useGravity = false;
        o.addComponent<BoxCollider>()->size = {1.8, 1.2, 4.2};
        if (controller) o.addComponent<vehicle::CarController>()->canControl = false;
        o.setActive(true);
        return *body;
    }
};

// A car moving into the volume at `sideways` m/s: from the first step inside on its sideways
// speed is cancelled and a push of 100 m/s^2 towards the road carries it back.
TEST_F(BarrierProtector, PushesThePlayersCarBackAndCancelsItsDriftAndTurning) {
    struct Case {
        Side side;
        double edgeX, startX, sideways;
    } cases[] = {{Side::Right, 12, 10.2, 10}, {Side::Left, -12, -10.2, -10}};
    for (const Case& c : cases) {
        engine.clearWorld();
        BarrierGuard& guard = barrier(c.side, c.edgeX);
        PhysicsBody& body = car("Player", c.startX, true);
        frames(1);
        body.setVelocity({c.sideways, 0, 20});
        body.setAngularVelocity({0.5, 2, 3});
        int stepsInside = 0;
        double deepest = c.startX;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            const double x = body.transform().position().x;
            deepest = c.side == Side::Right ? std::max(deepest, x) : std::min(deepest, x);
            if (guard.playerBody) {
                ++stepsInside;
                if (stepsInside == 1) {
                    EXPECT_EQ(body.velocity().x, 0) << "sideways speed gone at once";
                    EXPECT_NEAR(body.velocity().z, 20, 0.5) << "forward speed kept";
                    EXPECT_EQ(body.angularVelocity().y, 0);
                    EXPECT_EQ(body.angularVelocity().z, 0);
                    EXPECT_NE(body.angularVelocity().x, 0) << "pitching is not touched";
                }
            }
        }
        ASSERT_GT(stepsInside, 0);
        EXPECT_EQ(guard.playerBody.get(), &body);
        const double x = body.transform().position().x;
        // Pushed back out of the volume towards the road, never through it.
        EXPECT_LT(std::abs(x), std::abs(deepest) - 0.5) << "back towards the road";
        EXPECT_LT(std::abs(deepest), std::abs(c.edgeX)) << "held off the barrier";
    }
}

TEST_F(BarrierProtector, TrafficAndUntaggedCarsPassThroughUntouched) {
    struct Case {
        const char* tag;
        bool controller;
    } cases[] = {{"Untagged", true}, {"Untagged", false}, {"Player", false}};
    for (const Case& c : cases) {
        engine.clearWorld();
        BarrierGuard& guard = barrier(Side::Right, 12);
        PhysicsBody& body = car(c.tag, 12, c.controller);
        frames(1);
        body.setVelocity({2, 0, 20});
        body.setAngularVelocity({0, 1, 0});
        frames(5);
        EXPECT_FALSE(guard.playerBody) << c.tag;
        // The car's own driving aids may nudge it; the volume would have zeroed it.
        EXPECT_GT(body.velocity().x, 1.9) << c.tag;
        EXPECT_GT(body.angularVelocity().y, 0.5) << c.tag;
    }
}

}  // namespace

}  // namespace traffic
