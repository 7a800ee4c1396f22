#pragma once
// A pooled traffic car. It drives without wheel physics: every physics step it sets its
// body's velocity along its heading at the speed it wants, slows for traffic inside the
// trigger volume that reaches ahead of it, changes lanes now and then with blinking
// indicators, and stops for good (hazards on) after any contact until the pool places it
// again. Speeds m/s, distances m, times game seconds.

#include <array>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "kit/RunState.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace traffic {
class TrafficPool;

class TrafficCar : public engine::Component {
public:
    enum class LaneChange { Straight, Right, Left };
    enum class SignalsOn { Off, Right, Left, All };

    // ---- Set by the template -----------------------------------------------------------
    /// The car's solid body box; the first box collider of the car's tree when empty.
    engine::Ref<engine::BoxCollider> bodyCollider;
    /// Top speed of the current appearance, m/s; the template's value is the base.
    double maximumSpeed = 10;
    std::vector<engine::Ref<engine::SceneObject>> wheelModels;
    std::vector<engine::Ref<engine::Light>> headLights;
    std::vector<engine::Ref<engine::Light>> brakeLights;
    /// Indicators; a light's side is the sign of its local x.
    std::vector<engine::Ref<engine::Light>> signalLights;
    std::shared_ptr<engine::AudioClip> engineSound;

    // ---- Made at creation --------------------------------------------------------------
    engine::Ref<kit::RunState> runState;
    engine::Ref<TrafficPool> trafficPool;
    engine::Ref<engine::PhysicsBody> rigid;
    /// The sensor reaching ahead of the car, a child object "TriggerVolume".
    engine::Ref<engine::BoxCollider> triggerCollider;
    engine::Ref<engine::AudioSource> engineSoundSource;
    /// The template's top speed, m/s; each placement draws maximumSpeed from 1 to 1.5 times it.
    double baseMaximumSpeed = 10;
    /// Night and rain switch the head lights on and let the brake lights glow.
    bool headlightsOn = false;

    // ---- Driving state -----------------------------------------------------------------
    /// Set by a contact: the car coasts to a stop and no longer steers.
    bool immobilized = false;
    LaneChange laneChange = LaneChange::Straight;
    /// Index of the lane in the pool's lane markers, set by the pool.
    int currentLane = 0;
    /// Speed the body is steered toward, m/s.
    double desiredSpeed = 0;
    /// To the traffic car ahead, m; 50 means nothing ahead.
    double distance = 50;
    /// Heading the car turns toward.
    engine::Quat targetHeading;
    /// Shared wheel spin angle, degrees.
    double wheelRotation = 0;
    bool brakingOn = false;
    SignalsOn signalsOn = SignalsOn::Off;
    /// Indicator blink clock, s.
    double signalTimer = 0;
    /// Time since the last placement, s; contacts count from 0.5 on.
    double spawnProtection = 0;

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<TrafficCar>& t);

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerStay(engine::Collider& col) override;
    void onContactEnter(const engine::Contact& contact) override;

    /// Starts driving afresh after the pool placed the car.
    void restartDriving();
    /// Forgets the car ahead; scheduled every 4 s.
    void speedUp();
    /// May start a lane change to a random side; scheduled, and sent when the player flashes.
    void changeLanes();
    void updateLights();
    void spinWheels();

private:
    void makeTriggerVolume();
    void makeEngineSound();
    void putOnTrafficLayer();
    void findFlares();
    void updateFlares();
    void followLane();
    kit::RunState* run();
    TrafficPool* pool();

    /// The kit's traffic layer mask, read once at creation (no code writes the kit record).
    engine::LayerMask trafficLayerMask_ = 0;
    /// Lamps on the car itself whose object carries a lens flare, found at creation: the
    /// glow that shows a light which lights nothing.
    struct FlaredLamp {
        engine::Ref<engine::Light> light;
        engine::Ref<engine::LensFlare> flare;
    };
    std::vector<FlaredLamp> flares_;
};

}  // namespace traffic

template <>
struct engine::EnumNames<traffic::TrafficCar::LaneChange> {
    static constexpr std::array names{"Straight", "Right", "Left"};
};
template <>
struct engine::EnumNames<traffic::TrafficCar::SignalsOn> {
    static constexpr std::array names{"Off", "Right", "Left", "All"};
};
