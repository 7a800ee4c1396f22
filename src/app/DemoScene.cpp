// Components of the demo scene: a car that cruises down the road and steers with the
// keys (or the pad, or tilt), a camera that chases it, and a HUD that shows its speed.
// The demo stands in for the game's own scenes until they exist.

#include <cstdio>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace app {
namespace {

class DemoCar : public engine::Component {
public:
    /// Speed the car holds without input, m/s.
    double cruiseSpeed = 20.0;
    /// Top speed, m/s.
    double maxSpeed = 40.0;
    /// Sideways speed at full steering, m/s.
    double steerSpeed = 6.0;
    /// Half the drivable width, m.
    double roadHalfWidth = 4.5;
    /// Where the road ends and the car starts over, m along z.
    double roadEnd = 1900.0;
    double roadStart = 20.0;
    std::vector<engine::Ref<engine::Light>> headlights;
    engine::Ref<engine::AudioSource> engineSound;

    double speed = 0;  ///< m/s, this frame

    void describe(engine::Fields& f) override {
        f("cruiseSpeed", cruiseSpeed);
        f("maxSpeed", maxSpeed);
        f("steerSpeed", steerSpeed);
        f("roadHalfWidth", roadHalfWidth);
        f("roadEnd", roadEnd);
        f("roadStart", roadStart);
        f("headlights", headlights);
        f("engineSound", engineSound);
    }
    static void messages(engine::MessageTable<DemoCar>& t) {
        t.on<&DemoCar::toggleLights>("ToggleLights");
        t.onWithArg<&DemoCar::setCruiseSpeed>("SetCruiseSpeed");
    }

    void toggleLights() {
        lightsOn_ = !lightsOn_;
        for (auto& l : headlights)
            if (l) l->setEnabled(lightsOn_);
    }
    void setCruiseSpeed(const engine::MessageArg& a) { cruiseSpeed = std::clamp(a.number(), 0.0, maxSpeed); }

    void onFirstFrame() override { speed = cruiseSpeed; }

    void onFrame() override {
        double dt = engine::Time::deltaTime();
        double target = std::clamp(cruiseSpeed + engine::Input::getAxis("Vertical") * 15.0, 0.0, maxSpeed);
        speed = engine::mathf::moveTowards(speed, target, 12.0 * dt);
        double steer = engine::Input::getAxis("Horizontal");
        if (engine::Input::touchCount() == 0 && steer == 0) steer = engine::Input::acceleration().x * 2.0;
        engine::Vec3 p = transform().position();
        p.x = std::clamp(p.x + steer * steerSpeed * dt * std::min(speed / 5.0, 1.0), -roadHalfWidth, roadHalfWidth);
        p.z += speed * dt;
        if (p.z > roadEnd) p.z = roadStart;
        transform().setPosition(p);
        transform().setRotation(engine::Quat::euler(0, steer * 6.0 * std::min(speed / 10.0, 1.0), 0));
        if (auto* s = engineSound.get()) s->pitch = 0.8 + speed / maxSpeed * 0.9;
    }

private:
    bool lightsOn_ = true;
};

class DemoChaseCamera : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    /// Where the camera sits, in the target's frame, m.
    engine::Vec3 offset{0, 3.2, -8.5};
    /// How quickly it closes on its place, 1/s.
    double stiffness = 6.0;

    void describe(engine::Fields& f) override {
        f("target", target);
        f("offset", offset);
        f("stiffness", stiffness);
    }
    void onLateFrame() override {
        engine::SceneObject* t = target.get();
        if (!t) return;
        engine::Vec3 want = t->transform().position() + engine::Vec3{offset.x, offset.y, offset.z};
        engine::Vec3 now = transform().position();
        // A car that wrapped round to the road's start is followed at once, not flown to.
        double k = (want - now).length() > 50 ? 1.0 : 1.0 - std::exp(-stiffness * engine::Time::deltaTime());
        now = now + (want - now) * k;
        transform().setPosition(now);
        transform().lookAt(t->transform().position() + engine::Vec3{0, 1.0, 4.0});
    }
};

class DemoHud : public engine::Component {
public:
    engine::Ref<engine::SceneObject> car;
    engine::Ref<engine::Text> speedLabel;
    engine::Ref<engine::Image> speedBar;

    void describe(engine::Fields& f) override {
        f("car", car);
        f("speedLabel", speedLabel);
        f("speedBar", speedBar);
    }
    void onFrame() override {
        auto* c = car ? car->getComponent<DemoCar>() : nullptr;
        if (!c) return;
        if (auto* label = speedLabel.get()) {
            char text[32];
            std::snprintf(text, sizeof text, "%d km/h", static_cast<int>(c->speed * 3.6 + 0.5));
            label->text = text;
        }
        if (auto* bar = speedBar.get()) bar->setFillAmount(static_cast<float>(c->speed / c->maxSpeed));
        if (engine::Input::backKeyDown()) engine::Engine::get().quit();
    }
};

}  // namespace

void registerDemoComponents() {
    engine::registerComponent<DemoCar>("DemoCar");
    engine::registerComponent<DemoChaseCamera>("DemoChaseCamera");
    engine::registerComponent<DemoHud>("DemoHud");
}

}  // namespace app
