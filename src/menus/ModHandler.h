#pragma once
// The garage's modification panel: three pages of buttons (paints, wheel sets, upgrades)
// behind three tabs, bars for the car's top speed, handling and braking against their
// level-5 values, and the upgrade labels. Every operation acts on the car on show.

#include <string_view>

#include "platform/engine.h"
#include "platform/ui.h"

namespace shell {
class ModApplier;
}
namespace vehicle {
class CarController;
}

namespace menus {
class Garage;

class ModHandler : public engine::Component {
public:
    engine::Ref<Garage> menuHandler;
    engine::Ref<vehicle::CarController> currentCar;
    engine::Ref<shell::ModApplier> currentApplier;
    /// The three pages: paints, wheel sets, upgrades.
    engine::Ref<engine::SceneObject> colorClass, wheelClass, upgradesClass;
    /// Their tabs.
    engine::Ref<engine::Button> bodyPaintButton, rimButton, upgradeButton;
    /// The colour of a tab not chosen: the paint tab's own when created.
    engine::Color orgButtonColor = engine::Color::white();
    engine::Ref<engine::Slider> speedBar, handlingBar, brakeBar, maxSpeedBar, maxHandlingBar, maxBrakeBar;
    engine::Ref<engine::Text> speedUpgradeLevel, handlingUpgradeLevel, brakeUpgradeLevel;
    engine::Ref<engine::Text> sirenUpgradeLevel, nosUpgradeLevel, turboUpgradeLevel;

    static constexpr engine::Color kChosenTab{0.65f, 1, 0, 1};

    /// The applier of the car on show: the first active one in the scene (the garage
    /// keeps every other car inactive); nullptr when none is.
    static shell::ModApplier* carOnShow();

    /// Shows page `page` (0 paints, 1 wheel sets, 2 upgrades) and hides the others.
    void chooseClass(const engine::MessageArg& page);
    /// Marks tab `tab` (same numbering) as chosen.
    void checkButtonColors(const engine::MessageArg& tab);
    void changeChassisColor(engine::Color color);
    void changeWheels(int index);
    void upgradeSpeed();
    void upgradeHandling();
    void upgradeBrake();
    void upgradeSiren();
    void upgradeNOS();
    void upgradeTurbo();
    /// Pays `price` from "Currency" and writes 1 under `key`. The caller checks the money.
    static void buyProperty(int price, std::string_view key);

    void describe(engine::Fields& f) override;
    static void messages(engine::MessageTable<ModHandler>& t);
    void onCreate() override;
    void onFrame() override;

private:
    void refreshCar();
};

}  // namespace menus
