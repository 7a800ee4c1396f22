#pragma once
// The autopilot: a virtual driver for headless runs and demos. It drives the player car
// through the level's on-screen controls, holding and letting go of the gas, brake, left,
// right, nitrous and horn buttons as a player's fingers (or the keyboard) would, so the
// buttons' ramps shape its driving as they shape a player's. It plans its lane seconds
// ahead, passes traffic at speed, flashes slow cars out of its lane, and brushes past
// traffic close on purpose to collect near misses; the decisions are its LanePlanner's.
// Distances m, speeds m/s unless named km/h.

#include <vector>

#include "autopilot/LanePlanner.h"
#include "autopilot/PoliceGoal.h"
#include "autopilot/RaceGoals.h"
#include "autopilot/TruckGoal.h"
#include "platform/engine.h"

namespace vehicle {
class CarController;
}
namespace vehicle {
class DrivingControls;
}
namespace traffic {
class TrafficCar;
}
namespace road {
class RoadPool;
}
namespace engine {
class Button;
}

namespace autopilot {
class Autopilot : public engine::Component {
public:
    /// Speed the autopilot cruises at on a clear road, km/h; the car's own top speed caps it.
    double cruiseSpeed = 400;
    /// Body gap it leaves when it passes a traffic car on purpose, m. Close enough for
    /// the 1 m side rays to reach the traffic car's sensor volume.
    double passingGap = 0.3;
    /// Keeps out of the oncoming half of a two-way road (x at or below 0); set on its own in
    /// a two-way level.
    bool keepRightOfCentre = false;
    /// Answers the revive offer and the ads as a player would: watches the video to its end
    /// (with none ready the run is lost), closes it, then presses resume. Off, the offer and
    /// the ads wait for someone else.
    bool answersOffers = true;

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    /// After every frame's updates: the buttons it holds ramp in the next frame, and the
    /// on-screen controls hand their values to the car before the physics steps after it.
    /// While the revive offer shows it answers that instead of driving.
    void onLateFrame() override;

    /// The car the autopilot drives: the scene's player vehicle when not set.
    engine::Ref<vehicle::CarController> car;
    /// The on-screen controls it presses: the scene's when not set.
    engine::Ref<vehicle::DrivingControls> controls;

    using Obstacle = LanePlanner::Obstacle;
    using Decision = LanePlanner::Decision;
    using CarState = LanePlanner::CarState;
    using Road = LanePlanner::Road;
    /// This frame's decision with the autopilot's own cruise speed, passing gap and side of
    /// the road; see LanePlanner::decide.
    Decision decide(const CarState& car, const std::vector<Obstacle>& traffic, const Road& road) {
        return planner_.decide(car, traffic, road, {cruiseSpeed, passingGap, keepRightOfCentre});
    }

    /// The buttons' values now (0..1) and which of them to hold through the next frame.
    struct Buttons {
        double gas = 0, brake = 0, left = 0, right = 0;
    };
    struct Presses {
        bool gas = false, brake = false, left = false, right = false, nitrous = false, horn = false;
    };
    /// Holds or lets go of each button so that its ramped value after the next frame comes
    /// closest to the decision's: a steady half steer becomes a held-and-released right
    /// button whose value hovers at 0.5. `rise` and `fall` are the buttons' ramps per second.
    static Presses press(const Decision& d, const Buttons& now, double frameTime, double rise, double fall);

private:
    void gatherTraffic();
    bool findControls();
    /// Watches a full-screen ad to its end and closes it; false when none is up.
    bool answerAd();
    /// Presses the button of the revive offer's page on show; false when none shows.
    bool answerOffer();
    LanePlanner planner_;
    RaceGoals raceGoals_;
    PoliceGoal policeGoal_;
    TruckGoal truckGoal_;
    std::vector<Obstacle> traffic_;
    engine::Ref<road::RoadPool> roads_;
    Road road_;                        // kept so a steady frame allocates nothing
    bool controlsMissingLogged_ = false;
    double ownTopSpeed_ = 0;      // the car's top speed without a boost, km/h
    bool nitrousSlows_ = false;   // the boost would lower the car's top speed or torque
    engine::Ref<engine::SceneObject> offerPanel_;
    bool offerPanelSearched_ = false;
    engine::Ref<engine::SceneObject> pageShown_;  // the offer's page seen last frame
    int64_t pageShownAt_ = -1;                     // the frame it appeared
    bool offerButtonMissingLogged_ = false;
    std::vector<engine::Button*> buttons_;  // the page's buttons, kept between frames
};

}  // namespace autopilot
