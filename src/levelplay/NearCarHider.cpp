/*
 * Stops drawing cars that come too close to the camera and draws them again once they are clear.
 * Each update measures the gap from the near plane to every tracked car's box, while a periodic
 * refresh rebuilds the tracked list from the traffic pool and the car controllers in the scene.
 * The followed car is left out. Hiding records exactly which parts it switched off, and showing
 * restores just those.
 */
#include "levelplay/NearCarHider.h"

#include <algorithm>

#include "platform/world.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPool.h"
#include "vehicle/CarController.h"

namespace levelplay {
using namespace engine;

namespace {

/// The box around every mesh of `root`'s tree, in `root`'s own frame.
Bounds meshBox(const SceneObject& root) {
    std::vector<MeshRenderer*> renderers;
    root.getComponentsInChildren(renderers, true);
    const Transform& frame = root.transform();
    bool any = false;
    Bounds box;
    for (const MeshRenderer* r : renderers) {
        const Mesh* mesh = r->mesh();
        if (!mesh) continue;
        const Bounds b = mesh->bounds();
        const Vec3 lo = b.min(), hi = b.max();
        // All eight corners are needed: a mesh turned against the root can have its extremes at
        // any of them.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
            const Vec3 local = frame.inverseTransformPoint(r->transform().transformPoint(p));
            // The first corner starts the box, so the root's origin is not pulled in when the
            // meshes lie away from it.
            if (!any) box = Bounds(local, Vec3::zero());
            else box.encapsulate(local);
            any = true;
        }
    }
    return box;
}

}  // namespace

void NearCarHider::update(const Camera& camera, SceneObject* followed, double clearanceNow) {
    if (followed_.get() != followed) {
        followed_ = followed;
        // A negative age forces a refresh now, which drops the newly followed car from the list
        // and draws it again if it was hidden.
        sinceRefresh_ = -1;
    }
    if (sinceRefresh_ < 0 || sinceRefresh_ >= refreshPeriod) refresh();
    // Unscaled time keeps the refreshes coming while the game's time scale is 0.
    sinceRefresh_ += Time::unscaledDeltaTime();

    const Vec3 eye = camera.transform().position();
    const double near = camera.nearClipPlane;
    for (Car& car : cars_) {
        const SceneObject* root = car.root.get();
        if (!root || !root->activeInHierarchy()) {
            // A car put away by its pool is drawn again when it comes back somewhere else.
            if (car.hidden) show(car);
            continue;
        }
        const Transform& t = root->transform();
        // The nearest point is found in the car's own frame, where the box is fixed, then taken
        // back to the world so the gap is a world distance.
        const Vec3 nearest = t.transformPoint(car.box.closestPoint(t.inverseTransformPoint(eye)));
        const double gap = distance(eye, nearest) - near;
        // Two limits stop flicker at the edge. With a clearance of 1 and a hysteresis of 0.5, a
        // car vanishes below a gap of 1 and returns only above 1.5.
        if (!car.hidden && gap < clearanceNow) hide(car);
        else if (car.hidden && gap > clearanceNow + hysteresis) show(car);
    }
    std::erase_if(cars_, [](const Car& car) { return !car.root; });
}

void NearCarHider::refresh() {
    sinceRefresh_ = 0;
    // Mark and sweep: tracking sets the mark again, and cars left without it are dropped below.
    for (Car& car : cars_) car.seen = false;
    if (const traffic::TrafficPool* pool = traffic::TrafficPool::instance())
        for (const Ref<traffic::TrafficCar>& ref : pool->pooledCars)
            if (traffic::TrafficCar* car = ref.get()) track(car->object());
    rivals_.clear();
    findObjectsOfType(rivals_);
    for (vehicle::CarController* rival : rivals_) track(rival->object());
    // Cars no longer in the scene are forgotten, drawn again first if this hid them.
    for (Car& car : cars_)
        if (!car.seen) {
            if (car.hidden) show(car);
            car.root = nullptr;
        }
    std::erase_if(cars_, [](const Car& car) { return !car.root; });
}

// Keeps one entry per object, so a car found both in the pool and by its controller is not
// doubled. The box is measured only on first sight.
void NearCarHider::track(SceneObject& root) {
    if (&root == followed_.get()) return;
    for (Car& car : cars_)
        if (car.root.get() == &root) {
            car.seen = true;
            return;
        }
    Car car;
    car.root = &root;
    car.box = meshBox(root);
    car.seen = true;
    cars_.push_back(std::move(car));
}

// Switches off renderers and flares but leaves the object active; update would take an inactive
// car for one put away and show it again. Parts already off are not recorded, so show does not
// turn them on.
void NearCarHider::hide(Car& car) const {
    const SceneObject* root = car.root.get();
    if (!root) return;
    const SceneObject* followed = followed_.get();
    // A car carried by this one (the player's on a rescue truck) stays drawn.
    auto carried = [followed](const Component& c) { return followed && c.object().isChildOf(*followed); };
    std::vector<MeshRenderer*> renderers;
    root->getComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers)
        if (r->enabled() && !carried(*r)) {
            r->setEnabled(false);
            car.renderers.emplace_back(r);
        }
    std::vector<LensFlare*> flares;
    root->getComponentsInChildren(flares, true);
    for (LensFlare* f : flares)
        if (f->enabled() && !carried(*f)) {
            f->setEnabled(false);
            car.flares.emplace_back(f);
        }
    car.hidden = true;
}

void NearCarHider::show(Car& car) {
    for (const Ref<Renderer>& ref : car.renderers)
        if (Renderer* r = ref.get()) r->setEnabled(true);
    for (const Ref<LensFlare>& ref : car.flares)
        if (LensFlare* f = ref.get()) f->setEnabled(true);
    // Emptied so that the next hide records afresh.
    car.renderers.clear();
    car.flares.clear();
    car.hidden = false;
}

// Entries and boxes stay tracked, so a later update can hide the same cars again.
void NearCarHider::showAll() {
    for (Car& car : cars_)
        if (car.hidden) show(car);
}

// Expects the tracked root object; a child part or an untracked car gives false.
bool NearCarHider::isHidden(const SceneObject& car) const {
    return std::any_of(cars_.begin(), cars_.end(), [&](const Car& c) { return c.hidden && c.root.get() == &car; });
}

}  // namespace levelplay
