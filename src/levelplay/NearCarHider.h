#pragma once
// Keeps the chase camera's view clear of the cars that pass through it. Traffic that
// overtakes the player, or that the player brakes in front of, drives straight through the
// camera behind the car, and for a moment the screen would be the inside of a car. Instead,
// a traffic car or a rival whose box comes within `clearance` of the camera's near plane is
// not drawn (its mesh renderers and flares are switched off) until it is `clearance +
// hysteresis` away again. The camera never moves for it, so nothing of play changes.
//
// The box is the car's own (the bounds of its meshes in the car's frame, taken once), and
// the distance is from the camera's position to that box, less the near clip distance.

#include <vector>

#include "platform/engine.h"
#include "platform/rendering.h"

namespace vehicle {
class CarController;
}

namespace levelplay {

class NearCarHider {
public:
    /// m beyond the near plane within which a car's box hides it.
    double clearance = 1.5;
    /// m further away a hidden car must be before it is drawn again, so a car holding its
    /// distance at the edge does not flicker.
    double hysteresis = 0.5;
    /// s between looks for the cars in the scene (pooled cars come and go by activation).
    double refreshPeriod = 1.0;

    /// Hides and shows the cars for this frame's place of `camera`. `followed` (the
    /// player's car) is never hidden; `clearance` overrides the field's for this frame.
    void update(const engine::Camera& camera, engine::SceneObject* followed, double clearanceNow);
    void update(const engine::Camera& camera, engine::SceneObject* followed) {
        update(camera, followed, clearance);
    }
    /// Draws every car hidden so far again.
    void showAll();
    /// Whether `car` is hidden now.
    bool isHidden(const engine::SceneObject& car) const;

private:
    struct Car {
        engine::Ref<engine::SceneObject> root;
        /// The box around the car's meshes in its own frame, m.
        engine::Bounds box;
        bool hidden = false;
        /// What this switched off, and only that, is switched on again.
        std::vector<engine::Ref<engine::Renderer>> renderers;
        std::vector<engine::Ref<engine::LensFlare>> flares;
        bool seen = false;
    };
    void refresh();
    void track(engine::SceneObject& root);
    void hide(Car& car) const;
    static void show(Car& car);

    std::vector<Car> cars_;
    std::vector<vehicle::CarController*> rivals_;  // kept between looks
    engine::Ref<engine::SceneObject> followed_;
    double sinceRefresh_ = -1;
};

}  // namespace levelplay
