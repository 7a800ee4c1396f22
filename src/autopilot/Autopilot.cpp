// The autopilot component: it reads the car and the traffic, and holds the on-screen
// buttons its decisions call for.

#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "kit/LevelRules.h"
#include "kit/RunState.h"
#include "levelplay/LevelFlow.h"
#include "platform/ads.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "road/RoadPool.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPool.h"
#include "vehicle/BoosterAndResets.h"
#include "vehicle/CarController.h"
#include "vehicle/DrivingControls.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/ControlButton.h"

namespace autopilot {
using namespace engine;

void Autopilot::describe(Fields& f) {
    f("cruiseSpeed", cruiseSpeed);
    f("passingGap", passingGap);
    f("keepRightOfCentre", keepRightOfCentre);
    f("answersOffers", answersOffers);
    f("car", car);
    f("controls", controls);
}

void Autopilot::onFirstFrame() {
    // On a two-way road the oncoming half is left to the oncoming traffic.
    if (const kit::RunState* run = kit::RunState::instance();
        run && run->mode == kit::RunState::Mode::TwoWay)
        keepRightOfCentre = true;
}

void Autopilot::gatherTraffic() {
    traffic_.clear();
    traffic::TrafficPool* pool = traffic::TrafficPool::instance();
    if (!pool) return;
    // Room for every car of the pool, made as the pool grows, so a steady frame allocates
    // nothing when more of them come onto the road than before.
    if (traffic_.capacity() < pool->pooledCars.size()) {
        traffic_.reserve(pool->pooledCars.size());
        planner_.reserve(pool->pooledCars.size());
    }
    for (const Ref<traffic::TrafficCar>& ref : pool->pooledCars) {
        traffic::TrafficCar* t = ref.get();
        if (!t || !t->object().activeInHierarchy()) continue;
        Vec3 p = t->transform().position();
        double halfWidth = 1.0, halfLength = 2.3;
        if (BoxCollider* body = t->bodyCollider.get()) {
            const Bounds box = body->bounds();  // a world box, worked out once
            Vec3 size = box.size();
            halfWidth = size.x * 0.5;
            halfLength = size.z * 0.5;
            p = box.center;
        }
        Vec3 velocity = t->rigid ? t->rigid->velocity() : Vec3{};
        Obstacle o{p.x, p.z, halfWidth, halfLength, velocity.z};
        o.vx = velocity.x;
        // A blinking indicator (or a car already turning) announces the lane it moves into.
        using Signal = traffic::TrafficCar::SignalsOn;
        int to = t->currentLane + (t->signalsOn == Signal::Right ? 1 : t->signalsOn == Signal::Left ? -1 : 0);
        if (t->signalsOn != Signal::All && to != t->currentLane && to >= 0 &&
            to < static_cast<int>(pool->laneMarkers.size()) && pool->laneMarkers[static_cast<size_t>(to)]) {
            o.toX = pool->laneMarkers[static_cast<size_t>(to)]->transform().position().x;
            o.changingLane = true;
        }
        traffic_.push_back(o);
    }
}

Autopilot::Presses Autopilot::press(const Decision& d, const Buttons& now, double frameTime, double rise,
                                    double fall) {
    const double up = rise * frameTime, down = fall * frameTime;
    auto next = [&](double value, bool held) { return std::clamp(value + (held ? up : -down), 0.0, 1.0); };
    // Hold when that ends nearer the wanted value than letting go; ties let go.
    auto track = [&](double value, double wanted) {
        return std::abs(next(value, true) - wanted) < std::abs(next(value, false) - wanted);
    };
    Presses p;
    p.gas = track(now.gas, d.gas);
    p.brake = track(now.brake, d.brake);
    // Steering is right minus left: the button of the other side is let go first.
    if (d.steer > 0) {
        p.right = std::abs(next(now.right, true) - next(now.left, false) - d.steer) <
                  std::abs(next(now.right, false) - next(now.left, false) - d.steer);
    } else if (d.steer < 0) {
        p.left = std::abs(next(now.right, false) - next(now.left, true) - d.steer) <
                 std::abs(next(now.right, false) - next(now.left, false) - d.steer);
    }
    p.nitrous = d.nitrous;
    p.horn = d.horn;
    return p;
}

bool Autopilot::findControls() {
    if (!controls) controls = findObjectOfType<vehicle::DrivingControls>();
    vehicle::DrivingControls* c = controls.get();
    if (!c || !c->enabled()) {
        if (!controlsMissingLogged_) logLine("The autopilot finds no on-screen driving controls to drive with");
        controlsMissingLogged_ = true;
        return false;
    }
    // Steering needs the left and right buttons on screen.
    if (c->settings().mobileController != vehicle::VehicleSettings::MobileController::TouchScreen) c->setMobileController(0);
    return true;
}

bool Autopilot::answerOffer() {
    // The panel is part of every revive level and stays for the level's life: searched once.
    if (!offerPanelSearched_) {
        offerPanel_ = find("RewardedVideoPanel");
        offerPanelSearched_ = true;
    }
    SceneObject* panel = offerPanel_.get();
    // Page 0 offers the video, page 1 prompts to drive on once it plays.
    struct Page {
        int index;
        const char* button;
    };
    SceneObject* page = nullptr;
    const char* wanted = nullptr;
    for (const Page p : {Page{0, "WatchButton"}, Page{1, "ResumeButton"}})
        if (panel && panel->childCount() > p.index && panel->child(p.index)->activeInHierarchy()) {
            page = panel->child(p.index);
            wanted = p.button;
            break;
        }
    if (!page) {
        pageShown_ = Ref<SceneObject>();
        return false;
    }
    // A finger reaches the button the frame after the page appears, as a key press counts.
    if (pageShown_.get() != page) {
        pageShown_ = page;
        pageShownAt_ = Time::frameCount();
    }
    if (Time::frameCount() == pageShownAt_) return true;
    std::vector<Button*>& buttons = buttons_;
    buttons.clear();
    page->getComponentsInChildren(buttons);
    for (Button* b : buttons)
        if (b->object().name() == wanted) {
            b->press();
            return true;
        }
    if (!offerButtonMissingLogged_) logLine("The autopilot finds no ", wanted, " on the revive offer to press");
    offerButtonMissingLogged_ = true;
    return true;
}

bool Autopilot::answerAd() {
    if (AdNetworks::fullScreenAd() == ShownAd::None) return false;
    // A player watches a video to its end and closes an interstitial once it lets them.
    if (AdNetworks::fullScreenVideoLeft() <= 0 && AdNetworks::canCloseFullScreenAd()) AdNetworks::closeFullScreenAd();
    return true;
}

void Autopilot::onLateFrame() {
    if (answersOffers && answerAd()) return;
    if (answersOffers && answerOffer()) return;
    vehicle::CarController* c = car.get();
    // Where a truck may carry the car, whichever of them is the player vehicle is driven.
    if (kit::activeLevelRules().hasRescueTruck)
        if (vehicle::VehicleSceneManager* sm = vehicle::VehicleSceneManager::instance(); sm && sm->activePlayerVehicle)
            car = c = sm->activePlayerVehicle.get();
    if (!c) {
        if (vehicle::VehicleSceneManager* sm = vehicle::VehicleSceneManager::instance()) c = sm->activePlayerVehicle.get();
        car = c;
        if (!c) return;
    }
    if (!findControls()) return;
    vehicle::DrivingControls& buttons = *controls.get();
    auto hold = [](const Ref<vehicle::ControlButton>& b, bool held) {
        if (vehicle::ControlButton* u = b.get(); u && u->pressing != held) u->onPress(held);
    };
    auto holdAll = [&](const Presses& p) {
        hold(buttons.gasButton, p.gas);
        hold(buttons.brakeButton, p.brake);
        hold(buttons.leftButton, p.left);
        hold(buttons.rightButton, p.right);
        hold(buttons.nitrousButton, p.nitrous);
        hold(buttons.headLightsButton, p.horn);
    };
    if (!c->canControl) {
        // Held at the start: the gas is already down when the car is let go.
        Presses p;
        p.gas = true;
        holdAll(p);
        return;
    }

    const Transform& t = c->transform();
    Vec3 p = t.position();
    Vec3 v = c->rigid ? c->rigid->velocity() : Vec3{};
    double yaw = t.eulerAngles().y;
    if (yaw > 180) yaw -= 360;
    CarState me{p.x, p.z, v.x, v.z, yaw, 0.95, 2.3};
    me.topSpeed = c->tuning.maxSpeed;
    me.time = Time::time();
    // The boost gives the car fixed engine values; a car already stronger or faster than
    // those (every player car) only drives slower with it, so it is left alone.
    if (vehicle::CarController::boosterIsOn) {
        if (ownTopSpeed_ > 0 && c->tuning.maxSpeed < ownTopSpeed_) nitrousSlows_ = true;
    } else {
        ownTopSpeed_ = c->tuning.maxSpeed;
        if (c->tuning.maxSpeed > vehicle::BoosterAndResets::kMaxSpeed ||
            c->tuning.engineTorque > vehicle::BoosterAndResets::kEngineTorque)
            nitrousSlows_ = true;
    }
    const vehicle::ControlButton* nos = buttons.nitrousButton.get();
    me.nitrousReady = c->tuning.useNitrous && c->state.nitrous > 5 && nos && nos->object().activeInHierarchy() && !nitrousSlows_;

    Road& road = road_;
    road.minX = -13.5;
    road.maxX = 13.5;
    road.lanes.clear();
    // The scene's road pool, searched once: a search walks every component of the scene.
    if (!roads_) roads_ = findObjectOfType<road::RoadPool>();
    if (road::RoadPool* roads = roads_.get()) road.minX = -(road.maxX = roads->roadWidth);
    if (traffic::TrafficPool* pool = traffic::TrafficPool::instance())
        for (auto& line : pool->laneMarkers)
            if (line) road.lanes.push_back(line->transform().position().x);
    std::sort(road.lanes.begin(), road.lanes.end());
    if (!road.lanes.empty()) {
        road.minX = std::max(road.minX, road.lanes.front() - 1.9);
        road.maxX = std::min(road.maxX, road.lanes.back() + 1.9);
    }

    gatherTraffic();
    // The rivals of a race are passed like traffic, at a pace set against them.
    raceGoals_.gather(traffic_);
    LanePlanner::Style style{raceGoals_.pace(cruiseSpeed), TruckGoal::passingGap(passingGap), keepRightOfCentre,
                             truckGoal_.goalX(p.z)};
    // Below its minimum speed the car's brakes let go: it cannot queue behind a crawling car;
    // nor, with the police behind, behind one slower than the police.
    style.slowestSpeed = std::max(c->tuning.minimumSpeed / 3.6, policeGoal_.slowestToFollow());
    Decision d = planner_.decide(me, traffic_, road, style);
    if (!TruckGoal::flashesTraffic()) d.horn = false;
    auto value = [](const Ref<vehicle::ControlButton>& b) { return vehicle::DrivingControls::inputOf(b.get()); };
    Buttons now{value(buttons.gasButton), value(buttons.brakeButton), value(buttons.leftButton),
                value(buttons.rightButton)};
    const vehicle::ControlButton* gas = buttons.gasButton.get();
    const double rise = gas ? gas->sensitivity() : 3.0, fall = gas ? gas->gravity() : 5.0;
    holdAll(press(d, now, Time::deltaTime(), rise, fall));
}

}  // namespace autopilot
