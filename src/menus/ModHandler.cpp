/*
 * Drives the shop's pages, tabs and stat bars, and applies paints, wheels and upgrades to a car.
 * Two lookups find that car: the display in onFrame follows the garage's currentCar, while the
 * changes go to the first active ModApplier that carOnShow finds. A change writes the applier's
 * values first and then calls updateStats; the bars pick up the new figures in later frames by
 * easing towards them. Payment is kept apart: only buyProperty touches the money, and the upgrade
 * methods leave it to their caller.
 */
#include "menus/ModHandler.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/WheelCatalogue.h"
#include "menus/Garage.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "shell/ModApplier.h"
#include "shell/SettingColors.h"
#include "vehicle/CarController.h"

namespace menus {
using namespace engine;

namespace {
// Moves the bar by a share of the remaining distance: from 0.2 towards 0.7 with step 0.1 it goes
// to 0.25. The step must not exceed 1, or the bar would overshoot.
void easeTowards(Slider* bar, double target, double step) {
    if (bar) bar->setValue(bar->value() + (target - bar->value()) * step);
}

void setLabel(Text* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

const char* onOff(bool on) { return on ? "ON" : "OFF"; }
}  // namespace

void ModHandler::describe(Fields& f) {
    f("menuHandler", menuHandler);
    f("colorClass", colorClass);
    f("wheelClass", wheelClass);
    f("upgradesClass", upgradesClass);
    f("bodyPaintButton", bodyPaintButton);
    f("rimButton", rimButton);
    f("upgradeButton", upgradeButton);
    f("orgButtonColor", orgButtonColor);
    f("speedBar", speedBar);
    f("handlingBar", handlingBar);
    f("brakeBar", brakeBar);
    f("maxSpeedBar", maxSpeedBar);
    f("maxHandlingBar", maxHandlingBar);
    f("maxBrakeBar", maxBrakeBar);
    f("speedUpgradeLevel", speedUpgradeLevel);
    f("handlingUpgradeLevel", handlingUpgradeLevel);
    f("brakeUpgradeLevel", brakeUpgradeLevel);
    f("sirenUpgradeLevel", sirenUpgradeLevel);
    f("nosUpgradeLevel", nosUpgradeLevel);
    f("turboUpgradeLevel", turboUpgradeLevel);
}

void ModHandler::messages(MessageTable<ModHandler>& t) {
    t.onWithArg<&ModHandler::chooseClass>("ChooseClass");
    t.onWithArg<&ModHandler::checkButtonColors>("CheckButtonColors");
    t.on<&ModHandler::upgradeSpeed>("UpgradeSpeed");
    t.on<&ModHandler::upgradeHandling>("UpgradeHandling");
    t.on<&ModHandler::upgradeBrake>("UpgradeBrake");
    t.on<&ModHandler::upgradeSiren>("UpgradeSiren");
    t.on<&ModHandler::upgradeNOS>("UpgradeNOS");
    t.on<&ModHandler::upgradeTurbo>("UpgradeTurbo");
}

shell::ModApplier* ModHandler::carOnShow() {
    std::vector<shell::ModApplier*> all;
    findObjectsOfType(all);
    // Inactive cars are passed over. If several were active, the first in the list would be taken,
    // so the garage should show one at a time.
    for (shell::ModApplier* a : all)
        if (a->object().activeInHierarchy()) return a;
    return nullptr;
}

void ModHandler::onCreate() {
    // Taken before checkButtonColors recolours anything, because this one colour is later given
    // back to all three tabs. Without an image on the paint tab, the value from the scene stays.
    if (Graphic* tab = shell::setting_colors::imageOf(bodyPaintButton.get())) orgButtonColor = tab->color;
    if (!menuHandler) menuHandler = findObjectOfType<Garage>();
}

void ModHandler::chooseClass(const MessageArg& page) {
    const int chosen = static_cast<int>(page.number());
    const Ref<SceneObject>* pages[] = {&colorClass, &wheelClass, &upgradesClass};
    // All pages are closed before one is opened, so two are never left open together. A number
    // outside 0 to 2 simply leaves them all closed.
    for (const Ref<SceneObject>* p : pages)
        if (SceneObject* o = p->get()) o->setActive(false);
    if (chosen >= 0 && chosen < 3)
        if (SceneObject* o = pages[chosen]->get()) o->setActive(true);
}

void ModHandler::checkButtonColors(const MessageArg& tab) {
    const int chosen = static_cast<int>(tab.number());
    const Ref<Button>* tabs[] = {&bodyPaintButton, &rimButton, &upgradeButton};
    // Each tab is painted on each call, so the one chosen before returns to its normal colour. A
    // number outside 0 to 2 resets all three.
    for (int i = 0; i < 3; ++i)
        if (Graphic* image = shell::setting_colors::imageOf(tabs[i]->get())) image->color = i == chosen ? kChosenTab : orgButtonColor;
}

// Both references are renewed together and become null together when the garage has no car, so the
// applier cannot belong to a car shown earlier.
void ModHandler::refreshCar() {
    const Garage* garage = menuHandler.get();
    currentCar = garage ? garage->currentCar.get() : nullptr;
    vehicle::CarController* car = currentCar.get();
    currentApplier = car ? car->getComponent<shell::ModApplier>() : nullptr;
}

void ModHandler::onFrame() {
    refreshCar();
    const vehicle::CarController* car = currentCar.get();
    const shell::ModApplier* applier = currentApplier.get();
    // Without a car the bars and labels keep what they last showed.
    if (!car || !applier) return;
    // Ties the speed of the easing to time: a frame of 0.02 seconds gives a step of 0.1. From 0.2
    // seconds upwards the cap applies and the bar lands on its target.
    const double step = std::min(1.0, 5 * Time::deltaTime());
    // The divisors turn the car's figures into bar fractions, so a maxSpeed of 280 fills 0.8. The
    // max bars below use the same divisors, which keeps each pair comparable; change them
    // together.
    easeTowards(speedBar.get(), car->tuning.maxSpeed / 350, step);
    easeTowards(handlingBar.get(), car->tuning.highwaySteeringHelper / 10, step);
    easeTowards(brakeBar.get(), car->tuning.highwayBrakingHelper / 10, step);
    easeTowards(maxSpeedBar.get(), applier->maxUpgradeSpeed / 350, step);
    easeTowards(maxHandlingBar.get(), applier->maxUpgradeHandling / 10, step);
    easeTowards(maxBrakeBar.get(), applier->maxUpgradeBrake / 10, step);
    setLabel(speedUpgradeLevel.get(), std::to_string(applier->speedLevel()));
    setLabel(handlingUpgradeLevel.get(), std::to_string(applier->handlingLevel()));
    setLabel(brakeUpgradeLevel.get(), std::to_string(applier->brakeLevel()));
    const SceneObject* siren = applier->attachedFrontSiren.get();
    // The siren reads "ON" only when it is bought, attached and switched on, since it can be
    // toggled. For NOS and turbo the purchase alone decides.
    setLabel(sirenUpgradeLevel.get(), onOff(applier->isSirenPurchased && siren && siren->activeSelf()));
    setLabel(nosUpgradeLevel.get(), onOff(applier->isNOSPurchased));
    setLabel(turboUpgradeLevel.get(), onOff(applier->isTurboPurchased));
}

void ModHandler::changeChassisColor(Color color) {
    shell::ModApplier* applier = carOnShow();
    if (!applier) return;
    applier->bodyColor = color;
    applier->updateStats();
}

void ModHandler::changeWheels(int index) {
    shell::ModApplier* applier = carOnShow();
    const kit::WheelCatalogue* catalogue = kit::WheelCatalogue::instance();
    const kit::WheelCatalogue::Wheel* wheel = catalogue ? catalogue->at(index) : nullptr;
    // Checked before anything is written, so selectedWheel and wheelIndex change together and
    // describe the same catalogue entry.
    if (!applier || !wheel) return;
    applier->selectedWheel = wheel->wheel;
    applier->wheelIndex = index;
    applier->updateStats();
}

void ModHandler::upgradeSpeed() {
    shell::ModApplier* a = carOnShow();
    // At kMaxLevel the call returns without a word, and the caller cannot tell. Whoever charges
    // for the upgrade has to check the level beforehand, as ModificationUpgrade::click does.
    if (!a || a->speedLevel() + 1 > shell::ModApplier::kMaxLevel) return;
    a->setSpeedLevel(a->speedLevel() + 1);
    a->updateStats();
}

void ModHandler::upgradeHandling() {
    shell::ModApplier* a = carOnShow();
    if (!a || a->handlingLevel() + 1 > shell::ModApplier::kMaxLevel) return;
    a->setHandlingLevel(a->handlingLevel() + 1);
    a->updateStats();
}

void ModHandler::upgradeBrake() {
    shell::ModApplier* a = carOnShow();
    if (!a || a->brakeLevel() + 1 > shell::ModApplier::kMaxLevel) return;
    a->setBrakeLevel(a->brakeLevel() + 1);
    a->updateStats();
}

void ModHandler::upgradeSiren() {
    shell::ModApplier* a = carOnShow();
    if (!a) return;
    a->isSirenPurchased = true;
    a->updateStats();
    // Toggled on each call, not just the first, so the same method serves the purchase and later
    // switching on and off.
    a->toggleSiren();
}

void ModHandler::upgradeNOS() {
    if (shell::ModApplier* a = carOnShow()) {
        a->isNOSPurchased = true;
        a->updateStats();
    }
}

void ModHandler::upgradeTurbo() {
    if (shell::ModApplier* a = carOnShow()) {
        a->isTurboPurchased = true;
        a->updateStats();
    }
}

// The caller must already have compared the balance with the price, as the paint and wheel buttons
// do. The key's presence then marks the item as owned.
void ModHandler::buyProperty(int price, std::string_view key) {
    Prefs::setInt("Currency", Prefs::getInt("Currency") - price);
    Prefs::setInt(key, 1);
}

}  // namespace menus
