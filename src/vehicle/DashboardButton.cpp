/*
 * Turns a press on a dashboard button, or a move of the gear lever, into a change on the player
 * car, the picture quality or the time scale. onClicked acts by buttonType and ends in check,
 * which reads the state back from the car and recolours the image; onEnable runs check too, as the
 * state may have changed while the button was off. The lever takes another path: onFirstFrame
 * hooks the child scrollbar to changeGear, which remembers the last position in gearDirection.
 * Clicks and lever moves do nothing while there is no player car.
 */
#include "vehicle/DashboardButton.h"

#include <cmath>

#include "platform/rendering.h"
#include "platform/time.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSceneManager.h"

namespace vehicle {
using namespace engine;

namespace {

CarController* playerCar() {
    // Looked up again at each use, so a button never holds on to a car that is no longer the
    // active one. Null without a manager or a vehicle, which callers must test.
    VehicleSceneManager* manager = VehicleSceneManager::instance();
    return manager ? manager->activePlayerVehicle.get() : nullptr;
}

/// Slow motion runs the game at a fifth of its speed.
constexpr double kSlowMotion = 0.2;

}  // namespace

void DashboardButton::describe(Fields& f) {
    f("_buttonType", buttonType);
    f("gearDirection", gearDirection);
}

void DashboardButton::messages(MessageTable<DashboardButton>& t) {
    t.on<&DashboardButton::onClicked>("OnClicked");
    t.on<&DashboardButton::check>("Check");
    t.on<&DashboardButton::changeGear>("ChangeGear");
}

void DashboardButton::onEnable() { check(); }

void DashboardButton::onFirstFrame() {
    if (buttonType != ButtonType::Gear) return;
    Scrollbar* bar = object().getComponentInChildren<Scrollbar>(true);
    if (!bar) return;
    gearSlider = bar;
    // The scrollbar's listener may outlive this component, so it holds a Ref and tests it instead
    // of capturing a plain pointer.
    Ref<DashboardButton> self = this;
    bar->onValueChanged.addListener([self](const MessageArg&) {
        if (DashboardButton* d = self.get()) d->changeGear();
    });
}

void DashboardButton::onClicked() {
    CarController* car = playerCar();
    if (!car) return;
    using Ind = CarController::IndicatorsOn;
    // The three indicator buttons share one state: pressing Left while Left blinks gives Off,
    // while pressing Left during Right or All switches straight to Left.
    auto indicate = [car](Ind side) { car->indicatorsOn = car->indicatorsOn == side ? Ind::Off : side; };
    switch (buttonType) {
        case ButtonType::Start: car->killOrStartEngine(); break;
        case ButtonType::ABS: car->tuning.abs = !car->tuning.abs; break;
        case ButtonType::ESP: car->tuning.esp = !car->tuning.esp; break;
        case ButtonType::TCS: car->tuning.tcs = !car->tuning.tcs; break;
        case ButtonType::SH: car->tuning.steeringHelper = !car->tuning.steeringHelper; break;
        case ButtonType::Headlights:
            // Off, then low beam, then both beams, then off again.
            if (!car->lowBeamHeadLightsOn && !car->highBeamHeadLightsOn) {
                car->lowBeamHeadLightsOn = true;
            } else if (car->lowBeamHeadLightsOn && !car->highBeamHeadLightsOn) {
                car->highBeamHeadLightsOn = true;
            } else {
                // Also reached when just the high beam is on, which goes to off as well.
                car->lowBeamHeadLightsOn = false;
                car->highBeamHeadLightsOn = false;
            }
            break;
        case ButtonType::LeftIndicator: indicate(Ind::Left); break;
        case ButtonType::RightIndicator: indicate(Ind::Right); break;
        case ButtonType::HazardLights: indicate(Ind::All); break;
        case ButtonType::Gear: break;
        case ButtonType::Low: Quality::setLevel(1, true); break;
        case ButtonType::Med: Quality::setLevel(3, true); break;
        case ButtonType::High: Quality::setLevel(5, true); break;
        case ButtonType::GearUp: car->gearShiftUp(); break;
        case ButtonType::GearDown: car->gearShiftDown(); break;
        case ButtonType::SlowMo: Time::setTimeScale(Time::timeScale() == kSlowMotion ? 1.0 : kSlowMotion); break;
    }
    check();
}

void DashboardButton::check() {
    Image* image = getComponent<Image>();
    CarController* car = playerCar();
    if (!image || !car) return;
    bool on = false;
    switch (buttonType) {
        case ButtonType::ABS: on = car->tuning.abs; break;
        case ButtonType::ESP: on = car->tuning.esp; break;
        case ButtonType::TCS: on = car->tuning.tcs; break;
        case ButtonType::SH: on = car->tuning.steeringHelper; break;
        case ButtonType::Headlights: on = car->lowBeamHeadLightsOn || car->highBeamHeadLightsOn; break;
        default: return;  // the other buttons keep their colour
    }
    image->color = on ? kOn : kOff;
}

void DashboardButton::changeGear() {
    CarController* car = playerCar();
    Scrollbar* bar = gearSlider.get();
    if (!car || !bar) return;
    // Rounding up gives 0 only at the very end of the lever: 0 stays 0, 0.3 gives ceil(0.6) = 1,
    // and 0.7 gives ceil(1.4) = 2.
    const int g = static_cast<int>(std::ceil(2 * bar->value()));
    // The scrollbar reports small moves too; without this test a drag inside one position would
    // select the gear again and again.
    if (g == gearDirection) return;
    gearDirection = g;
    car->tuning.semiAutomaticGear = true;
    if (g == 2) {
        car->changeGear(-1);  // reverse
        car->neutralGear = false;
    } else if (g == 1) {
        // Neutral sets just the flag and selects no gear here; the two other positions clear it
        // again.
        car->neutralGear = true;
    } else {
        car->changeGear(0);
        car->neutralGear = false;
    }
}

}  // namespace vehicle
