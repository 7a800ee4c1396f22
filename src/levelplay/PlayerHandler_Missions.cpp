// The mission rules: the finish line for the player and for opponents, the rescue truck,
// stunts, health hits, crashes with the revive offer and the loss when it is declined, the
// knockout race's overtakes and the keys a won level saves.
//
// The result latch: during play both result canvases are active, and a result hides one of
// them. The finish rules act only while both are there, so a run gets one result.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "levelplay/ReviveOffer.h"
#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "shell/SoundSetting.h"
#include "vehicle/CarController.h"

namespace levelplay {
using namespace engine;
using Mode = LevelFlow::Mode;

namespace {

bool isHealthLevel(int level) { return level == 5 || level == 6 || level == 9; }

/// Both result canvases are active: no result has been decided yet.
bool resultOpen() { return find("KX_Gameover Canvas") && find("KX_MissionComp Canvas"); }

/// N of "<prefix>N(Clone)", a copy of template number N; 0 for any other name.
int cloneNumber(std::string_view name, std::string_view prefix) {
    constexpr std::string_view suffix = "(Clone)";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return 0;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 2 || digits[0] == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

enum class Weight { None, Light, Heavy };

/// Player cars 1 to 5 are light, 6 to 13 strong.
Weight playerCarWeight(std::string_view name) {
    const int n = cloneNumber(name, "Playercar");
    if (n >= 1 && n <= 5) return Weight::Light;
    if (n >= 6 && n <= 13) return Weight::Heavy;
    return Weight::None;
}

/// Traffic cars 4, 12, 13 and 14 are heavy (trucks and buses), 1 to 11 otherwise light.
Weight trafficCarWeight(std::string_view name) {
    const int n = cloneNumber(name, "TrafficCar");
    if (n == 4 || n == 12 || n == 13 || n == 14) return Weight::Heavy;
    if (n >= 1 && n <= 11) return Weight::Light;
    return Weight::None;
}

/// The text of a label, a world text or an interface text; empty when it has neither.
std::string labelText(const SceneObject& label) {
    if (const TextMesh* mesh = label.getComponent<TextMesh>()) return mesh->text;
    if (const Text* text = label.getComponent<Text>()) return text->text;
    return {};
}

void setText(SceneObject* o, std::string text) {
    if (!o) return;
    if (Text* t = o->getComponent<Text>()) t->text = std::move(text);
    else if (TextMesh* mesh = o->getComponent<TextMesh>()) mesh->text = std::move(text);
}

std::string percentText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g%%", value);
    return text;
}

}  // namespace

// ---- Tables -------------------------------------------------------------------------------------

PlayerHandler::KnockoutReward PlayerHandler::KnockOutReward(std::string_view position) {
    if (position == "5") return {1000, 1000};
    if (position == "4") return {2000, 2000};
    if (position == "3") return {3000, 3000};
    if (position == "2" || position == "1") return {5000, 3000};
    return {};
}

int PlayerHandler::StuntReward(int level) {
    switch (level) {
        case 3:
        case 7: return 200;
        case 11: return 500;
        default: return 0;
    }
}

bool PlayerHandler::IsReviveLevel(int level) {
    return level == 1 || level == 3 || level == 7 || level == 11 || level == 12;
}

std::vector<std::string> PlayerHandler::CompletionKeys(int level) {
    const bool noCrash = !crashOneTime;
    switch (level) {
        case 1: return {"Achievements_1", "level_2"};
        case 2: return {"Achievements_2", "level_3"};
        case 3: return {"Achievements_3", "level_4"};
        case 4: return {"Achievements_4", "level_5"};
        case 5: return {"level_6"};
        case 6: return {"Achievements_6", "level_7"};
        case 7:
            if (noCrash) return {"Achievements_7", "Achievements_13", "level_8"};
            return {"Achievements_7", "level_8"};
        case 8: return {"Achievements_8", "level_9"};
        case 9:
            if (noCrash) return {"Achievements_9", "level_10"};
            return {"level_10"};
        case 10:
            if (Prefs::getInt("Achievements_5") == 1) return {"Achievements_10", "level_11"};
            return {"level_11"};
        case 11: return {"Achievements_11", "level_12"};
        // The last level unlocks nothing new: it writes its own key again.
        case 12:
            if (noCrash) return {"Achievements_12", "level_12"};
            return {"level_12"};
        default: return {};
    }
}

// ---- Triggers -------------------------------------------------------------------------------------

void PlayerHandler::onTriggerEnter(Collider& other) {
    SceneObject& entering = other.object();
    if (compareTag("Player") && entering.compareTag("TruckInternalCube")) TruckLoaded(entering.root());
    if (!entering.compareTag("TagMissionCompleted") || !resultOpen()) return;
    if (compareTag("RaceCar")) OpponentFinished();
    else if (compareTag("Player")) PlayerFinished();
}

namespace {

/// The truck's own controller; the player car riding inside it has one too.
vehicle::CarController* truckController(SceneObject& truck, const vehicle::CarController* playerCar) {
    std::vector<vehicle::CarController*> controllers;
    truck.getComponentsInChildren(controllers, true);
    for (vehicle::CarController* c : controllers)
        if (c != playerCar) return c;
    return nullptr;
}

}  // namespace

void PlayerHandler::TruckLoaded(SceneObject& truck) {
    log("OnTriggerEnter Turck Internal");
    if (vehicle::CarController* c = truckController(truck, carController.get())) {
        c->canControl = true;
        c->tuning.maxSpeed = kTruckLoadedSpeed;
    }
    RoughTruck = &truck;
    invoke(&PlayerHandler::thirtySec, kTruckRide);
}

void PlayerHandler::thirtySec() {
    log("30sec");
    SceneObject* truck = RoughTruck.get();
    vehicle::CarController* c = truck ? truckController(*truck, carController.get()) : nullptr;
    if (c) c->canControl = false;
    object().setParent(nullptr);
    if (c) c->tuning.maxSpeed = kTruckFreeSpeed;
    if (truck) {
        const Vec3 at = truck->transform().position();
        truck->transform().setPosition({at.x, at.y, transform().position().z + kTruckAhead});
    }
}

void PlayerHandler::OpponentFinished() {
    std::vector<SceneObject*> labels;
    findObjectsWithTag("3dText", labels);
    const int level = Scenes::activeIndex();
    for (SceneObject* label : labels) {
        SceneObject& car = label->root();
        if (!car.compareTag("Player")) continue;
        // A run the player has already lost or won gets no second result.
        if (const PlayerHandler* player = car.getComponent<PlayerHandler>(); player && player->gameOver)
            return;
        const std::string position = labelText(*label);
        // In the knockout race only the last two places are out.
        if (level == 4 && position != "4" && position != "5") continue;
        ReasonOfGameOver = "Another Car Win. Your Position is " + position;
        // Closes the latch in every level, so the player cannot still win the lost race on the
        // way to the game-over panel, nor the next opponent end it a second time.
        HideObject("KX_MissionComp Canvas");
        // Ending through this opponent's handler stops the opponent and shows its (empty)
        // figures; the player drives on until the game-over sequence freezes the game.
        OnGameOver();
        return;
    }
}

void PlayerHandler::PlayerFinished() {
    // A lost run that left the mission-complete canvas up (time over, the bomb) stays lost.
    if (gameOver) return;
    const int level = Scenes::activeIndex();
    if (level == 3 && stuntcounter < kStuntsToWin) {
        HideObject("KX_MissionComp Canvas");
        ReasonOfGameOver = "Atleast 20 stunts to win";
        OnGameOver();
        return;
    }
    HideObject("KX_Gameover Canvas");
    ReasonOfGameOver = "Congratulation! You Win the Race";
    OnMissionComplete();
    if (level != 3) HideObject("HealthSlider");
}

// ---- Contacts -----------------------------------------------------------------------------------

void PlayerHandler::onContactEnter(const Contact& contact) {
    // Once the run has ended, bumps change nothing of it.
    if (!compareTag("Player") || gameOver) return;
    const int level = Scenes::activeIndex();
    if (isHealthLevel(level)) HealthHit(contact);
    const bool stunt = (contact.collider && contact.collider->object().compareTag("StuntWithScore")) ||
                       (contact.object && contact.object->compareTag("StuntWithScore"));
    if (stunt) StuntHit();
    if (stuntsforachievements > 99 && !crashOneTime && !stuntAchievementWritten_) {
        Prefs::setInt("Achievements_14", 1);
        stuntAchievementWritten_ = true;
    }
    Crash(contact);
}

void PlayerHandler::HealthHit(const Contact& contact) {
    HealthSlider = find("HealthSlider");
    SceneObject* bar = HealthSlider.get();
    Slider* slider = bar ? bar->getComponent<Slider>() : nullptr;
    if (!slider || !contact.object) return;
    const Weight traffic = trafficCarWeight(contact.object->root().name());
    const Weight car = playerCarWeight(name());
    if (traffic == Weight::None || car == Weight::None) return;

    const bool light = car == Weight::Light;
    const int loss = traffic == Weight::Heavy ? (light ? 50 : 10) : (light ? 20 : 5);
    slider->setValue(slider->value() - loss);
    SceneObject* popup = bar->childCount() > 0 ? bar->child(0) : nullptr;
    setText(popup, "life reduce " + std::to_string(loss) + "%");
    cancelInvoke(&PlayerHandler::ReducerHealth);
    invoke(&PlayerHandler::ReducerHealth, traffic == Weight::Heavy ? 3.0 : 2.0);
    if (bar->childCount() > 4) setText(bar->child(4), percentText(slider->value()));
    if (popup) popup->setActive(true);
}

void PlayerHandler::ReducerHealth() {
    SceneObject* bar = HealthSlider.get();
    if (bar && bar->childCount() > 0) bar->child(0)->setActive(false);
}

void PlayerHandler::StuntHit() {
    const int level = Scenes::activeIndex();
    const int reward = StuntReward(level);
    if (reward == 0) return;
    stuntsforachievements = stuntsforachievements + 1;
    OnNearMiss(this, reward, Side::Center);
    AddCurrency(reward);
    if (level == 3) {
        stuntcounter = stuntcounter + 1;
        setText(find("STUNT_VALUE"), std::to_string(stuntcounter.get()) + " / " + std::to_string(kStuntsToWin));
    }
}

void PlayerHandler::Crash(const Contact& contact) {
    if (contact.pointCount < 1) return;
    const Vec3 v = contact.relativeVelocity;
    const Vec3 up = transform().up();
    const Vec3 last = contact.point(contact.pointCount - 1).normal;
    const Vec3 first = contact.point(0).normal;
    // Landing on the road or on a roof pushes along the car's up axis and is no crash: the
    // more the normals point up, the less of the impact counts, and never less than none.
    const double along = std::max(0.0, 1 - (std::fabs(dot(up, last)) + std::fabs(dot(up, first))));
    const Vec3 w = v * along;
    const Vec3 direction = w.normalized();
    const double threshold = kit_->_minimumCollisionForGameOver;  // m/s
    if (std::fabs(dot(last, direction)) * w.length() < threshold &&
        std::fabs(dot(first, direction)) * w.length() < threshold)
        return;

    combo = 0;
    if (v.length() < threshold || !contact.object || layerBit(contact.object->layer()) != kit_->trafficCarsLayer)
        return;

    const kit::RunState* run = kit::RunState::instance();
    if (run && run->mode == Mode::Bomb) {
        bombHealth -= v.length() / 2;
        return;
    }
    log("OnCollisionEnter");
    if (!vehicle::CarController::boosterIsOn && IsReviveLevel(Scenes::activeIndex())) {
        OfferRevive(contact);
        return;
    }
    if (vehicle::CarController* car = carController.get(); car && resultOpen()) car->resetOwn();
}

void PlayerHandler::OfferRevive(const Contact& contact) {
    SceneObject* panel = find("RewardedVideoPanel");
    if (!panel) return;
    nearpassforachivements = 0;
    stuntsforachievements = 0;
    crashOneTime = true;
    if (panel->childCount() > 0) panel->child(0)->setActive(true);
    Time::setTimeScale(0);
    CarCrash = true;
    AudioListener::setPause(true);
    // The car that was hit leaves the road, so a revived run does not start inside it.
    contact.object->root().setActive(false);
}

void PlayerHandler::RewardedVideoCross() {
    shell::SoundSetting::applyToListener();
    if (resultOpen()) {
        ReasonOfGameOver = "Your Car is Crashed";
        HideObject("KX_MissionComp Canvas");
        if (SceneObject* glass = findWithTag("Breakablescreen"))
            if (Image* cracks = glass->getComponent<Image>()) cracks->setEnabled(true);
        OnGameOver();
    }
    // With the result already decided (a run won or lost just before the crash) there is
    // nothing left to decline: the offer closes anyway, so it never covers that result.
    ReviveOffer::HidePanelPages();
}

// ---- The knockout race -----------------------------------------------------------------------------

void PlayerHandler::KnockOutRace() {
    if (!compareTag("Player")) return;
    const Vec3 origin = RayOrigin();
    const Vec3 right = transform().right();
    CheckKnockoutSide(origin, -right, currentTrafficCarNameLeft, Side::Left);
    CheckKnockoutSide(origin, right, currentTrafficCarNameRight, Side::Right);

    const vehicle::CarController* car = carController.get();
    RaycastHit hit;
    if (car && car->highBeamHeadLightsOn &&
        Physics::raycast(origin, transform().forward(), hit, kKnockoutForwardRay, kit_->trafficCarsLayer, false)) {
        SceneObject* ahead = hit.body ? &hit.body->object() : hit.object();
        if (ahead) ahead->sendMessage("ChangeLines");
    }
}

void PlayerHandler::CheckKnockoutSide(Vec3 origin, Vec3 direction, std::string& carBeside, Side side) {
    // Here the car beside is its solid body; its wider trigger volume would end every pass
    // before the car is actually passed, so the rays look through triggers.
    RaycastHit hit;
    if (Physics::raycast(origin, direction, hit, kKnockoutSideRay, kit_->trafficCarsLayer, false) && hit.collider) {
        carBeside = hit.collider->object().root().name();
        return;
    }
    if (!carBeside.empty() && speed > minimumSpeedForGainScore()) Overtake(side);
    carBeside.clear();
}

void PlayerHandler::Overtake(Side side) {
    nearMisses += 1;
    comboTime = 0;
    combo += 1;
    if (!(maxCombo > combo)) maxCombo = combo;
    // The race position label: the first child of the first child of the first child.
    std::string position;
    SceneObject* label = &object();
    for (int depth = 0; depth < 3 && label; ++depth) label = label->childCount() > 0 ? label->child(0) : nullptr;
    if (label) position = labelText(*label);
    log(position + " aa");
    const KnockoutReward reward = KnockOutReward(position);
    score += reward.score;
    OnNearMiss(this, reward.money, side);
    AddCurrency(reward.money);
}

}  // namespace levelplay
