#pragma once
// A crash into traffic in a running level scene, for whole-level tests: a traffic car of
// the level's pool stops in the player's lane 12 m ahead and the player's car drives into
// it until the crash rule answers.

#include <gtest/gtest.h>

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "traffic/TrafficCar.h"

namespace testsupport {

/// The traffic car that was hit, or nullptr (with a test failure) when there was none.
inline engine::SceneObject* crashIntoTrafficAhead(engine::Engine& engine) {
    using namespace engine;
    traffic::TrafficCar* traffic = nullptr;  // the first of the pool, parked or not
    for (Component* c : allComponents())
        if (auto* t = dynamic_cast<traffic::TrafficCar*>(c); t && !traffic) traffic = t;
    levelplay::LevelFlow* flow = levelplay::LevelFlow::instance();
    SceneObject* car = flow ? flow->player.get() : nullptr;
    EXPECT_TRUE(traffic && car) << "a level with its traffic pool and the player's car";
    if (!traffic || !car) return nullptr;
    SceneObject& other = traffic->object().root();
    other.setActive(true);
    auto* otherBody = other.getComponent<PhysicsBody>();
    auto* body = car->getComponent<PhysicsBody>();
    EXPECT_TRUE(otherBody && body);
    if (!otherBody || !body) return nullptr;
    const Vec3 at = car->transform().position();
    other.transform().setPosition({at.x, other.transform().position().y, at.z + 12});
    for (int i = 0; i < 120 && !levelplay::PlayerHandler::carCrashed.get(); ++i) {
        otherBody->setVelocity({0, 0, 0});
        body->setVelocity({0, 0, 30});
        engine.runFrame();
    }
    EXPECT_TRUE(levelplay::PlayerHandler::carCrashed.get()) << "the crash rule never answered";
    return &other;
}

}  // namespace testsupport
