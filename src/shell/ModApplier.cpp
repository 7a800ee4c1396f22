/*
 * Applies a car's stored upgrades, paint, wheels and siren to it and writes them back. load, run
 * on creation, takes the car's stock tuning and reads the stored choices; onEnable then applies
 * them through updateStats, sets the ride height and updates the customization. The Prefs keys all
 * begin with the object's name, so each differently named car has its own set. The order matters,
 * since updateStats overwrites the very tuning that load records as stock.
 */
#include "shell/ModApplier.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/HighwaySettings.h"
#include "kit/WheelCatalogue.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "shell/PreferenceCodec.h"
#include "vehicle/CarController.h"
#include "vehicle/CarLamp.h"
#include "vehicle/CarWheel.h"
#include "vehicle/Customization.h"

namespace shell {
using namespace engine;

namespace {
// Moves linearly from stock to top: a stock of 200 and a top of 260 give 230 at half of kMaxLevel.
// The cast avoids an integer division, and levels outside the range are held to its ends.
double upgraded(double stock, double top, int level) {
    const double fraction = std::clamp(static_cast<double>(level) / ModApplier::kMaxLevel, 0.0, 1.0);
    return stock + (top - stock) * fraction;
}

/// 1 to 13 for "Playercar1(Clone)" to "Playercar13(Clone)", 0 for any other name.
int playerCarNumber(std::string_view name) {
    constexpr std::string_view head = "Playercar", tail = "(Clone)";
    // Demands at least one character between head and tail, which also keeps the length computed
    // for substr from wrapping below zero.
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return 0;
    const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    // Names like "Playercar01(Clone)" or ones with three digits are refused, so each number has
    // just one spelling.
    if (digits.empty() || digits.size() > 2 || digits.front() == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    // "13" builds up as 1, then 1 * 10 + 3 = 13, and is accepted; "14" gives 0.
    return n <= 13 ? n : 0;
}

void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->setActive(active);
}
}  // namespace

void ModApplier::describe(Fields& f) {
    f("carController", carController);
    f("bodyColor", bodyColor);
    f("bodyRenderer", bodyRenderer);
    f("materialIndex", materialIndex);
    f("selectedWheel", selectedWheel);
    f("wheelIndex", wheelIndex);
    f("isSirenPurchased", isSirenPurchased);
    f("isSirenAttached", isSirenAttached);
    f("isNOSPurchased", isNOSPurchased);
    f("isTurboPurchased", isTurboPurchased);
    f("attachedFrontSiren", attachedFrontSiren);
    f("attachedRearSiren", attachedRearSiren);
    f("_speedLevel", speedLevel_);
    f("_handlingLevel", handlingLevel_);
    f("_brakeLevel", brakeLevel_);
    f("defMaxSpeed", defMaxSpeed);
    f("defHandling", defHandling);
    f("defMaxBrake", defMaxBrake);
    f("maxUpgradeSpeed", maxUpgradeSpeed);
    f("maxUpgradeHandling", maxUpgradeHandling);
    f("maxUpgradeBrake", maxUpgradeBrake);
}

void ModApplier::messages(MessageTable<ModApplier>& t) {
    t.on<&ModApplier::updateStats>("UpdateStats");
    t.on<&ModApplier::createSiren>("CreateSiren");
    t.on<&ModApplier::toggleSiren>("ToggleSiren");
    t.on<&ModApplier::changeWheels>("ChangeWheels");
    t.on<&ModApplier::checkGroundGap>("CheckGroundGap");
}

// The first part of this car's keys, for example "Playercar3(Clone)" in
// "Playercar3(Clone)SpeedLevel". Renaming the object makes it read and write other keys.
std::string ModApplier::prefix() const { return std::string(object().name()); }

void ModApplier::onCreate() { load(); }

void ModApplier::load() {
    carController = getComponent<vehicle::CarController>();
    if (vehicle::CarController* car = carController.get()) {
        // These figures must be read while the tuning is still stock. Running this after
        // updateStats would take upgraded values as the base and stack the upgrades.
        defMaxSpeed = car->tuning.maxSpeed;
        defHandling = car->tuning.highwaySteeringHelper;
        defMaxBrake = car->tuning.highwayBrakingHelper;
        defEngineTorque_ = car->tuning.engineTorque;
    }
    const std::string p = prefix();
    // Stays empty unless a stored index is found in the catalogue; updateStats then leaves both
    // the wheels and the stored index alone.
    selectedWheel = {};
    if (Prefs::hasKey(p + "SelectedWheel")) {
        wheelIndex = Prefs::getInt(p + "SelectedWheel");
        const kit::WheelCatalogue* catalogue = kit::WheelCatalogue::instance();
        if (const kit::WheelCatalogue::Wheel* w = catalogue ? catalogue->at(wheelIndex) : nullptr)
            selectedWheel = w->wheel;
        else
            // A stored index the catalogue no longer has: the car keeps its own wheels.
            logLine("KX_ModApplier: ", p, " stored wheel set ", wheelIndex, " is not in the wheel catalogue");
    }
    speedLevel_ = Prefs::getInt(p + "SpeedLevel");
    handlingLevel_ = Prefs::getInt(p + "HandlingLevel");
    brakeLevel_ = Prefs::getInt(p + "BrakeLevel");
    // A car whose name carries no number from 1 to 13 skips this and keeps the bodyColor set on
    // the component.
    if (const int number = playerCarNumber(p)) {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        // Car numbers start at 1 and the array at 0, so car 13 uses entry 12.
        const Color fallback = kit ? kit->defaultBodyColor[static_cast<size_t>(number - 1)] : bodyColor;
        bodyColor = PreferenceCodec::getColor(p + "BodyColor", fallback);
    }
    isSirenPurchased = PreferenceCodec::getBool(p + "Siren");
    isSirenAttached = PreferenceCodec::getBool(p + "SirenAttached");
    // Every car drives with nitro and turbo, whatever "NOS" and "Turbo" hold: the shop's two
    // buttons show them bought from the start, and the keys are stored as 1 again.
    isNOSPurchased = true;
    isTurboPurchased = true;
}

// updateStats comes first because fitting wheels can change the collider radius from which
// checkGroundGap works out the height.
void ModApplier::onEnable() {
    updateStats();
    checkGroundGap();
    vehicle::Customization::updateVehicle(carController.get());
}

void ModApplier::onFrame() {
    const vehicle::CarController* car = carController.get();
    if (!car) return;
    // Raises the ceilings to whatever the car currently has, so that a later upgrade does not pull
    // down a value set higher elsewhere: a ceiling of 200 on a car at 220 becomes 220.
    maxUpgradeSpeed = std::max(maxUpgradeSpeed, car->tuning.maxSpeed);
    maxUpgradeHandling = std::max(maxUpgradeHandling, car->tuning.highwaySteeringHelper);
    maxUpgradeBrake = std::max(maxUpgradeBrake, car->tuning.highwayBrakingHelper);
}

// Applies the current levels and choices to the car and then stores them. Each figure is worked
// out from the stock values rather than the current ones, so repeated calls with the same levels
// and ceilings give the same result.
void ModApplier::updateStats() {
    vehicle::CarController* car = carController.get();
    if (car) {
        car->tuning.maxSpeed = upgraded(defMaxSpeed, maxUpgradeSpeed, speedLevel_);
        // A template's torque is what its own top speed needs against the air; the drag
        // grows with the square of the speed, so a higher top speed needs that much more.
        if (defMaxSpeed > 0) {
            // A top speed raised from 200 to 240 gives a ratio of 1.2 and so 1.44 times the
            // torque. The floor of 1 keeps the stock torque if the ceiling lies below the stock
            // speed, and the test above prevents a division by zero.
            const double ratio = car->tuning.maxSpeed / defMaxSpeed;
            car->tuning.engineTorque = defEngineTorque_ * std::max(1.0, ratio * ratio);
        }
        car->tuning.highwaySteeringHelper = upgraded(defHandling, maxUpgradeHandling, handlingLevel_);
        car->tuning.highwayBrakingHelper = upgraded(defMaxBrake, maxUpgradeBrake, brakeLevel_);
    }
    if (MeshRenderer* body = bodyRenderer.get()) {
        // The material is recoloured in place, without making a copy for this car.
        if (const std::shared_ptr<Material> paint = body->sharedMaterialAt(materialIndex)) paint->color = bodyColor;
    } else {
        logLine("Missing Body Renderer On ModApllier Component");
    }
    // The reference set by createSiren keeps repeated calls from building a second pair.
    if (isSirenPurchased && !attachedFrontSiren) createSiren();
    if (car) {
        car->tuning.useNitrous = isNOSPurchased;
        car->tuning.useTurbo = isTurboPurchased;
    }
    const std::string p = prefix();
    // Only a chosen set is fitted and stored, so a car on its own wheels does not gain a wheel key
    // here.
    if (!selectedWheel.empty()) {
        changeWheels();
        Prefs::setInt(p + "SelectedWheel", wheelIndex);
    }
    Prefs::setInt(p + "SpeedLevel", speedLevel_);
    Prefs::setInt(p + "HandlingLevel", handlingLevel_);
    Prefs::setInt(p + "BrakeLevel", brakeLevel_);
    PreferenceCodec::setColor(p + "BodyColor", bodyColor);
    PreferenceCodec::setBool(p + "Siren", isSirenPurchased);
    PreferenceCodec::setBool(p + "NOS", isNOSPurchased);
    PreferenceCodec::setBool(p + "Turbo", isTurboPurchased);
}

void ModApplier::changeWheels() {
    vehicle::CarController* car = carController.get();
    // Fitting copies the wheel set onto the car, so a set already on it is not fitted again.
    if (!car || selectedWheel.empty() || selectedWheel == fittedWheel_) return;
    const std::vector<SceneObject*> copies = vehicle::Customization::changeWheels(car, selectedWheel);
    // fittedWheel_ is still unchanged at this point, so a fitting that yielded nothing is tried
    // again on the next call.
    if (copies.empty()) return;
    fittedWheel_ = selectedWheel;
    double radius = 0;
    // The first copy is measured for all four wheels. The largest half-extent serves as the
    // radius: extents of 0.12, 0.34 and 0.34 give 0.34.
    if (const MeshRenderer* r = copies.front()->getComponentInChildren<MeshRenderer>(true)) {
        const Vec3 e = r->bounds().extents;
        radius = std::max({e.x, e.y, e.z});
    }
    // Without a measurable mesh the colliders keep the radius they had.
    if (radius <= 0) return;
    for (const Ref<vehicle::CarWheel>* w : {&car->frontLeftWheel, &car->frontRightWheel, &car->rearLeftWheel, &car->rearRightWheel})
        if (vehicle::CarWheel* wheel = w->get())
            if (Wheel* collider = wheel->wheelCollider.get()) collider->radius = radius;
}

// Sets the car's height so its first wheel rests over the ground below it. With the car's origin
// 0.3 above the collider, ground at 0, radius 0.35 and suspension 0.2, the origin goes to 0.3 + 0
// + 0.35 + 0.1 = 0.75, which puts the collider at 0.45.
void ModApplier::checkGroundGap() {
    vehicle::CarController* car = carController.get();
    if (!car || car->allWheels.empty()) return;
    const vehicle::CarWheel* first = car->allWheels.front().get();
    const Wheel* collider = first ? first->wheelCollider.get() : nullptr;
    if (!collider) return;
    const Vec3 at = collider->transform().position();
    const double gap = transform().position().y - at.y;
    RaycastHit hit;
    // The ray reaches 10 units down from the wheel; if it meets nothing, the car stays where it
    // is.
    if (Physics::raycast(at, Vec3(0, -1, 0), hit, 10)) {
        const Vec3 p = transform().position();
        transform().setPosition(Vec3(p.x, gap + hit.point.y + collider->radius + collider->suspensionDistance / 2, p.z));
    }
}

// Builds a front and a rear siren group and mounts a copy of the siren template in each, aligned
// with the car's head and brake lamps. It does not test for an existing pair, so callers have to.
void ModApplier::createSiren() {
    vehicle::CarController* car = carController.get();
    if (!car) return;
    std::vector<vehicle::CarLamp*> lamps;
    // Inactive lamps are included, so lamps that are switched off still count.
    object().getComponentsInChildren(lamps, true);
    std::vector<const vehicle::CarLamp*> head, brake;
    for (const vehicle::CarLamp* lamp : lamps) {
        if (lamp->lightType == vehicle::CarLamp::LightType::HeadLight) head.push_back(lamp);
        if (lamp->lightType == vehicle::CarLamp::LightType::BrakeLight) brake.push_back(lamp);
    }
    // Tested before anything is created, so a refusal leaves attachedFrontSiren unset and a later
    // updateStats tries again.
    if (head.size() < 2 || brake.size() < 2) {
        logLine("Vehicle is missing headlights or brakelights! In order to use sirens, you need to create at least "
                   "two headlights and two brakelights for your vehicles.");
        return;
    }
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    if (!kit || kit->attachableSiren.empty()) {
        logLine("KX_ModApplier: the kit properties have no siren template; ", prefix(), " gets no siren lights");
        return;
    }
    SceneObject* parent = car->chassis.get() ? car->chassis.get() : &object();
    SceneObject& front = createObject("Front Siren Lights", parent);
    SceneObject& rear = createObject("Rear Siren Lights", parent);
    attachedFrontSiren = &front;
    attachedRearSiren = &rear;

    const Vec3 at = transform().position();
    const Quat facing = transform().rotation();
    const auto mount = [&](SceneObject& group, Quat rotation, const vehicle::CarLamp* a, const vehicle::CarLamp* b) {
        SceneObject* copy = instantiate(kit->attachableSiren, at, rotation);
        if (!copy) return;  // instantiate logged why
        copy->setParent(&group, true);
        std::vector<MeshRenderer*> parts;
        copy->getComponentsInChildren(parts, true);
        const vehicle::CarLamp* lights[2] = {a, b};
        // Places at most two meshes of the copy, one for each lamp; further meshes keep their
        // place in the template.
        for (size_t i = 0; i < 2 && i < parts.size(); ++i) {
            Transform& part = parts[i]->transform();
            // Read before the move below overwrites it, because its sign decides which side the
            // part ends up on.
            const double before = part.localPosition().x;
            part.setPosition(lights[i]->transform().position());
            Vec3 local = part.localPosition();
            // The part takes height and depth from the lamp but sits 0.25 from the group's centre
            // on its original side: a part at -0.4 moved to a lamp at 0.7 ends at -0.25, and one
            // at exactly 0 goes to 0.25.
            local.x = before >= 0 ? 0.25 : -0.25;
            part.setLocalPosition(local);
        }
    };
    mount(front, facing, head[0], head[1]);
    // The rear copy is turned half a circle about the vertical axis so that it faces backwards.
    mount(rear, facing * Quat::angleAxis(180, Vec3(0, 1, 0)), brake[0], brake[1]);
    // A siren that is owned but switched off is still built, so toggleSiren only has to activate
    // it.
    if (!isSirenAttached) {
        front.setActive(false);
        rear.setActive(false);
    }
}

// Needs a purchased siren that has already been built. The on or off state is stored here because
// updateStats does not write the "SirenAttached" key.
void ModApplier::toggleSiren() {
    if (!isSirenPurchased || !attachedFrontSiren) return;
    isSirenAttached = !isSirenAttached;
    setActive(attachedFrontSiren, isSirenAttached);
    setActive(attachedRearSiren, isSirenAttached);
    PreferenceCodec::setBool(prefix() + "SirenAttached", isSirenAttached);
}

}  // namespace shell
