/*
 * Sways a car's visible chassis in one of two ways, chosen once on the first frame. In joint mode
 * the chassis is hung under a spring joint, its collision shapes are copied onto the car, and the
 * physics step then leaves it alone. Otherwise each physics step turns the car's spin into two
 * smoothed, limited angles and writes them as the local rotation. Both ways need the controller
 * found on the first frame; until then the step does nothing.
 */
#include "vehicle/ChassisLean.h"

#include <cmath>
#include <vector>

#include "vehicle/CarController.h"
#include "vehicle/VehicleSettings.h"

namespace vehicle {
using namespace engine;

namespace {
constexpr double kLeanLimit = 5;  // degrees
// With a 0.02 s step the blend is 0.02 * 5 = 0.1, so a lean closes a tenth of the gap to its
// target each step.
constexpr double kFollow = 5;     // lean follow factor per second of step

// Lists the object itself first, then its descendants. The callers walk this snapshot, so they can
// reparent objects without disturbing the walk.
void collectDepthFirst(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (SceneObject* child : o.children()) collectDepthFirst(*child, out);
}
}  // namespace

void ChassisLean::onFirstFrame() {
    carController = getComponentInParent<CarController>(true);
    CarController* car = carController.get();
    if (!car) {
        log("VMX_Chassis: no VMX_CarControllerV3 above the chassis; the body cannot lean");
        return;
    }
    rigid = car->getComponent<PhysicsBody>();
    if (!settingsInstance) settingsInstance = VehicleSettings::instance();
    started_ = true;
    // Fixed from here on: a later change to the settings does not switch modes. Without settings
    // or a joint template the step turns the body itself.
    useJoint_ = settingsInstance && !settingsInstance->dontUseChassisJoint && !settingsInstance->chassisJoint.empty();
    if (useJoint_) buildJoint();
}

void ChassisLean::buildJoint() {
    CarController* car = carController.get();
    SceneObject& carObject = car->object();

    SceneObject& colliders = createObject("Colliders", &carObject);
    colliders.transform().setLocalPositionAndRotation(Vec3{}, Quat::identity());
    colliders.transform().setLocalScale(Vec3::one());

    // The car keeps its collision shapes on its own body while the visible chassis sways.
    std::vector<SceneObject*> below;
    if (SceneObject* chassisObject = car->chassis.get()) collectDepthFirst(*chassisObject, below);
    for (SceneObject* o : below) {
        if (!o->activeInHierarchy() || !o->getComponent<Collider>()) continue;
        // Nested objects move out before the copy is made, or the copy would bring along shapes
        // that get their own turn in this loop.
        if (o->childCount() > 0) {
            std::vector<SceneObject*> descendants;
            for (SceneObject* child : o->children()) collectDepthFirst(*child, descendants);
            for (SceneObject* d : descendants) d->setParent(&object(), true);
        }
        SceneObject* copy = instantiate(*o, o->transform().position(), o->transform().rotation());
        if (!copy) continue;
        copy->setParent(&colliders, true);
        // The holder has unit scale, so the source's world scale can serve as the local one while
        // the car itself is unscaled.
        copy->transform().setLocalScale(o->transform().lossyScale());
        for (Component* c : copy->components())
            if (!dynamic_cast<Collider*>(c)) destroy(c);
        // Only the chassis object itself still has children here (its own children stay
        // where they are); the copy keeps just the shapes, not a second rigid body shell.
        for (SceneObject* child : copy->children()) destroy(child);
    }

    SceneObject* joint = instantiate(settingsInstance->chassisJoint, Vec3{}, Quat::identity());
    if (!joint) return;
    joint->setParent(&carObject, false);
    joint->transform().setLocalPositionAndRotation(Vec3{}, Quat::identity());
    if (SpringJoint* spring = joint->getComponent<SpringJoint>()) {
        spring->connectedBody = rigid;
        spring->autoConfigureConnectedAnchor = false;
    }
    object().setParent(joint, false);

    // The originals go only now, after their shapes were copied to the car; inactive ones are
    // included.
    std::vector<Collider*> own;
    object().getComponentsInChildren(own, true);
    for (Collider* c : own) destroy(c);

    // The search goes upward, so it has to follow the reparenting above. The joint body's centre
    // sits one unit higher than the car's: a car centre at y = -0.5 gives 0.5.
    if (PhysicsBody* jointBody = object().getComponentInParent<PhysicsBody>(true); jointBody && rigid)
        jointBody->setCenterOfMass(rigid->centerOfMass() + Vec3(0, 1, 0));
}

// Before the first frame useJoint_ is still false, so the first enable does nothing here.
void ChassisLean::onEnable() {
    if (!useJoint_) return;
    SceneObject* parent = object().parent();
    if (parent && parent->getComponent<SpringJoint>())
        if (PhysicsBody* body = parent->getComponent<PhysicsBody>()) startSequence(reenableInterpolation(body));
}

// Switching interpolation off for a step lets the joint body catch up with a car that was
// moved while the chassis was off, instead of smearing across the jump.
Sequence ChassisLean::reenableInterpolation(Ref<PhysicsBody> body) {
    if (PhysicsBody* b = body.get()) b->interpolate = false;
    co_await NextPhysicsStep{};
    // The reference is looked up again because the body may have been destroyed during the wait.
    if (PhysicsBody* b = body.get()) b->interpolate = true;
}

void ChassisLean::onFrame() {
    if (const CarController* car = carController.get()) {
        chassisVerticalLean = car->tuning.chassisVerticalLean;
        chassisHorizontalLean = car->tuning.chassisHorizontalLean;
    }
}

void ChassisLean::onPhysicsStep() {
    if (!started_ || useJoint_) return;
    const PhysicsBody* body = rigid.get();
    if (!body) return;
    const double follow = Time::fixedDeltaTime() * kFollow;
    const Vec3 spin = body->angularVelocity();
    const Vec3 up = body->transform().up();
    // From rest, a spin of 0.5 with strength 4 aims at 2 degrees; at a blend of 0.1 the first step
    // gives 0.2. The clamp acts on the stored value, so no excess builds up beyond the limit.
    verticalLean = mathf::clamp(mathf::lerp(verticalLean, spin.x * chassisVerticalLean, follow), -kLeanLimit, kLeanLimit);
    // Roll follows the turn rate about the car's own up axis, so it also works on a slope.
    horizontalLean = mathf::clamp(mathf::lerp(horizontalLean, dot(spin, up) * chassisHorizontalLean, follow), -kLeanLimit, kLeanLimit);

    if (!std::isfinite(verticalLean) || !std::isfinite(horizontalLean)) return;
    if (mathf::approximately(verticalLean, 0) || mathf::approximately(horizontalLean, 0)) return;
    Transform& t = transform();
    t.setLocalRotation(Quat::euler(verticalLean, t.localRotation().y, horizontalLean));
}

void ChassisLean::describe(Fields& f) {
    f("carController", carController);
    f("rigid", rigid);
    f("chassisVerticalLean", chassisVerticalLean);
    f("chassisHorizontalLean", chassisHorizontalLean);
    f("horizontalLean", horizontalLean);
    f("verticalLean", verticalLean);
}

}  // namespace vehicle
