/*
 * Acts on the player's body at each trigger-stay call: a sideways push first, then sideways
 * velocity, yaw and roll spin are cleared.
 */
#include "traffic/BarrierGuard.h"

#include "vehicle/CarController.h"

namespace traffic {
using engine::Vec3;

void BarrierGuard::describe(engine::Fields& f) {
    f("collisionSide", collisionSide);
    f("playerRigid", playerBody);
}

void BarrierGuard::onTriggerStay(engine::Collider& col) {
    if (!col.object().compareTag("Player")) return;
    // Looked up once, through the parents, as the tagged collider may sit below the controller.
    if (!playerBody) {
        auto* controller = col.object().getComponentInParent<vehicle::CarController>();
        if (controller) playerBody = controller->getComponent<engine::PhysicsBody>();
    }
    engine::PhysicsBody* body = playerBody.get();
    if (!body) return;

    // Along the world's axes: the road runs along z whatever the car's heading.
    const double push = collisionSide == CollisionSide::Right ? -kPushAcceleration : kPushAcceleration;
    body->addForce({push, 0, 0}, engine::ForceMode::Acceleration);
    const Vec3 v = body->velocity();
    // Only x is cleared, so driving and falling go on: (3, -1, 40) becomes (0, -1, 40).
    body->setVelocity({0, v.y, v.z});
    const Vec3 w = body->angularVelocity();
    body->setAngularVelocity({w.x, 0, 0});
}

}  // namespace traffic
