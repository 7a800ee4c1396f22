// The modification shop in the garage: a new car's state, the upgrade limits and their
// prices, free and paid paints, the siren switch and the horn it leaves the car in a level,
// and wheel sets the catalogue gives away.

#include <algorithm>
#include <string>
#include <vector>

#include "kit/HighwaySettings.h"
#include "kit/PlayerCarCatalogue.h"
#include "kit/WheelCatalogue.h"
#include "menus/MenuFixture.h"
#include "menus/ModButtons.h"
#include "menus/ModHandler.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "shell/ModApplier.h"
#include "shell/PreferenceCodec.h"
#include "vehicle/CarController.h"
#include "vehicle/CarWheel.h"
#include "vehicle/Vehicles.h"

namespace menus {
using namespace engine;

namespace {
// These tests press the garage shop's buttons by path and check that a purchase agrees wherever it
// shows: money and keys in the preferences, the applier and tuning of the car on show, its
// renderers, and the page's labels. Preference keys belong to one car, so they start with that
// car's object name. Stored state that the car should start with is written before the shop opens,
// because the car picks it up when it is made. The last test leaves the menu and drives the car in
// a bare engine, to show that a stored upgrade changes real speed.
constexpr const char* kShop = "CarSelection/ModPanel/ShopCard/";
// Includes the suffix an instantiated template carries in its name; without it the keys would not
// match those the car reads and writes.
constexpr const char* kCar = "Playercar1(Clone)";

// For example, key("NOS") gives "Playercar1(Clone)NOS".
std::string key(const char* suffix) { return std::string(kCar) + suffix; }
}  // namespace

class ModShopTest : public MenuTest {
protected:
    // Goes to the garage directly through the description's play action, skipping the level
    // choice. The money is written after the menu has opened and before the garage is shown, and
    // the two frames let the garage and shop settle. Tests store upgrades or paints before calling
    // this.
    void openShop(int money = 100000) {
        openMenu();
        Prefs::setInt("Currency", money);
        catalogue().missionPlay();
        engine.runFrames(2);
    }
    // Looked up afresh on each call, so it follows a change of car. A car must be on show, since
    // the result is dereferenced unchecked.
    static shell::ModApplier& applier() { return *garage().currentCar->getComponent<shell::ModApplier>(); }
    static std::string label(const std::string& path) { return at(std::string(kShop) + path)->getComponent<Text>()->text; }
    // True means that the click landed on the button, not that anything was bought: a refused
    // upgrade returns true as well.
    bool press(const std::string& path) { return click(std::string(kShop) + path); }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test goes on.
    void openPage(const char* tab) { ASSERT_TRUE(press(tab)); }
    // Reads the material the body is drawn with, whereas bodyColor is the applier's own record.
    // Comparing both catches a colour that is stored but never put on the car.
    static Color paintOnCar() {
        return applier().bodyRenderer->sharedMaterialAt(applier().materialIndex)->color;
    }
};

TEST_F(ModShopTest, ANewCarHasNoUpgradesItsDefaultPaintItsOwnWheelsAndNitroAndTurbo) {
    openShop();
    shell::ModApplier& a = applier();
    EXPECT_EQ(a.speedLevel(), 0);
    EXPECT_EQ(a.handlingLevel(), 0);
    EXPECT_EQ(a.brakeLevel(), 0);
    const Color paint = kit::HighwaySettings::instance()->defaultBodyColor[0];
    EXPECT_EQ(a.bodyColor, paint);
    EXPECT_EQ(paintOnCar(), paint) << "the default paint is on the car itself";
    // The absence of the key is what stands for original wheels, so a new car must not write one.
    EXPECT_FALSE(Prefs::hasKey(key("SelectedWheel"))) << "its own wheels";
    for (const auto& w : garage().currentCar->allWheels)
        EXPECT_TRUE(w->wheelModel->getComponent<MeshRenderer>()->enabled()) << w->object().name();
    EXPECT_EQ(garage().currentCar->tuning.maxSpeed, 165);
    EXPECT_TRUE(garage().currentCar->tuning.useNitrous);
    EXPECT_TRUE(garage().currentCar->tuning.useTurbo);
    EXPECT_EQ(Prefs::getInt(key("NOS")), 1);
    EXPECT_EQ(Prefs::getInt(key("Turbo")), 1);
    openPage("UpgradesTab");
    EXPECT_EQ(label("UpgradePage/SpeedRow/Level"), "0");
    EXPECT_EQ(label("UpgradePage/NOSRow/Level"), "ON");
    EXPECT_EQ(label("UpgradePage/TurboRow/Level"), "ON");
    EXPECT_EQ(label("UpgradePage/SirenRow/Level"), "OFF");
}

// Zeros are stored first to show that they are overruled and written back as 1. Pressing the two
// buttons afterwards must leave the money at 10000.
TEST_F(ModShopTest, NitroAndTurboStayOnWhateverIsStoredAndCostNothing) {
    Prefs::setInt(key("NOS"), 0);
    Prefs::setInt(key("Turbo"), 0);
    openShop(10000);
    EXPECT_TRUE(applier().isNOSPurchased);
    EXPECT_TRUE(applier().isTurboPurchased);
    EXPECT_TRUE(garage().currentCar->tuning.useNitrous);
    EXPECT_EQ(Prefs::getInt(key("NOS")), 1) << "stored again as the car has it";
    openPage("UpgradesTab");
    EXPECT_EQ(label("UpgradePage/NOSRow/Buy/PriceTag/Price"), "UPGRADED");
    ASSERT_TRUE(press("UpgradePage/NOSRow/Buy"));
    ASSERT_TRUE(press("UpgradePage/TurboRow/Buy"));
    EXPECT_EQ(Prefs::getInt("Currency"), 10000);
    EXPECT_TRUE(garage().currentCar->tuning.useNitrous);
}

TEST_F(ModShopTest, FiveSpeedUpgradesReachTheTopValueAndASixthIsRefusedFreeOfCharge) {
    openShop(100000);
    openPage("UpgradesTab");
    // Read from the button, so the sums below hold when the shop's prices are changed.
    const int price = at(std::string(kShop) + "UpgradePage/SpeedRow/Buy")->getComponent<ModificationUpgrade>()->upgradePrice;
    ASSERT_GT(price, 0);
    std::vector<double> speeds;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(press("UpgradePage/SpeedRow/Buy"));
        speeds.push_back(garage().currentCar->tuning.maxSpeed);
    }
    // Each level adds (220 - 165) / 5 = 11 km/h, so level 1 gives 176 and level 5 gives 220.
    EXPECT_EQ(speeds, (std::vector<double>{176, 187, 198, 209, 220})) << "165 km/h stock, a fifth of the way to 220 a level";
    EXPECT_EQ(Prefs::getInt("Currency"), 100000 - 5 * price);
    EXPECT_EQ(Prefs::getInt(key("SpeedLevel")), 5);
    EXPECT_EQ(label("UpgradePage/SpeedRow/Buy/PriceTag/Price"), "UPGRADED");
    EXPECT_EQ(label("UpgradePage/SpeedRow/Level"), "5");

    ASSERT_TRUE(press("UpgradePage/SpeedRow/Buy"));
    EXPECT_EQ(applier().speedLevel(), 5);
    EXPECT_EQ(garage().currentCar->tuning.maxSpeed, 220);
    EXPECT_EQ(Prefs::getInt("Currency"), 100000 - 5 * price) << "the sixth costs nothing";
}

TEST_F(ModShopTest, UpgradesNeedTheWholePriceAndACarFasterThanTheTopValueKeepsItsSpeed) {
    openShop(0);
    openPage("UpgradesTab");
    ASSERT_TRUE(press("UpgradePage/BrakeRow/Buy"));
    EXPECT_EQ(applier().brakeLevel(), 0);
    EXPECT_EQ(Prefs::getInt("Currency"), 0);

    // A car whose own top speed is above 220: its level-5 value rises to its own.
    shell::ModApplier* fast = garage().createdCars[10]->getComponent<shell::ModApplier>();
    garage().carIndex = 10;
    // Setting the index only chooses the car; spawnCar puts it on show.
    garage().spawnCar();
    engine.runFrames(2);
    const double own = fast->defMaxSpeed;
    // Without this the last check would mean nothing, since a slower car is raised to 220 at level
    // 5 and does not keep its own speed.
    ASSERT_GT(own, 220);
    fast->setSpeedLevel(5);
    // Setting the level does not have to touch the tuning; updateStats works out the speed from
    // it, so it comes second. A car with 240 of its own would stay at 240, not drop to 220.
    fast->updateStats();
    EXPECT_EQ(fast->carController->tuning.maxSpeed, own);
}

TEST_F(ModShopTest, AFreePaintIsOwnedOnSightAndAPaidOneIsBoughtThenAppliedWithASecondClick) {
    // No tab is pressed in this test: the paint page is the one up when the shop opens, which is
    // why the free paint is already owned.
    openShop(1000);
    EXPECT_EQ(Prefs::getInt(key("OwnedColorOrange")), 1) << "price 0: owned as soon as the page shows it";
    EXPECT_EQ(label("PaintPage/OrangePaint/PriceTag/Price"), "UNLOCKED");
    EXPECT_FALSE(at(std::string(kShop) + "PaintPage/OrangePaint/PriceTag")->getComponent<Image>()->enabled());
    EXPECT_FALSE(Prefs::hasKey(key("OwnedColorGreen")));
    EXPECT_EQ(label("PaintPage/GreenPaint/PriceTag/Price"), "500");

    // Kept from before the purchase, as the first click may only take 500 and record ownership.
    // The second click does the painting.
    const Color before = applier().bodyColor;
    ASSERT_TRUE(press("PaintPage/GreenPaint"));
    EXPECT_EQ(Prefs::getInt("Currency"), 500);
    EXPECT_EQ(Prefs::getInt(key("OwnedColorGreen")), 1);
    EXPECT_EQ(applier().bodyColor, before) << "buying does not paint";
    EXPECT_EQ(label("PaintPage/GreenPaint/PriceTag/Price"), "UNLOCKED");

    ASSERT_TRUE(press("PaintPage/GreenPaint"));
    EXPECT_EQ(Prefs::getInt("Currency"), 500) << "an owned paint is applied free";
    EXPECT_EQ(paintOnCar(), Color(0, 1, 0, 1));
    // The fallback is black, so a missing key could not pass for green.
    EXPECT_EQ(shell::PreferenceCodec::getColor(key("BodyColor"), Color::black()), Color(0, 1, 0, 1));

    ASSERT_TRUE(press("PaintPage/CyanPaint"));  // 1200, with 500 left
    EXPECT_FALSE(Prefs::hasKey(key("OwnedColorCyan")));
    EXPECT_EQ(Prefs::getInt("Currency"), 500);
}

// Two keys are at work: Siren records the purchase for good, SirenAttached whether it is switched
// on. After the purchase the same button flips only the second, storing 0 instead of removing the
// key.
TEST_F(ModShopTest, TheBoughtSirenSwitchesOffStoringZeroAndTheCarThenHonksInALevel) {
    openShop(10000);
    openPage("UpgradesTab");
    const int price = at(std::string(kShop) + "UpgradePage/SirenRow/Buy")->getComponent<ModificationUpgrade>()->upgradePrice;
    ASSERT_TRUE(press("UpgradePage/SirenRow/Buy"));
    EXPECT_EQ(Prefs::getInt("Currency"), 10000 - price);
    EXPECT_EQ(Prefs::getInt(key("Siren")), 1);
    EXPECT_EQ(Prefs::getInt(key("SirenAttached")), 1) << "a bought siren is switched on";
    ASSERT_TRUE(applier().attachedFrontSiren);
    EXPECT_TRUE(applier().attachedFrontSiren->activeSelf());
    EXPECT_TRUE(applier().attachedRearSiren->activeSelf());
    EXPECT_EQ(label("UpgradePage/SirenRow/Level"), "ON");

    ASSERT_TRUE(press("UpgradePage/SirenRow/Buy"));
    EXPECT_EQ(Prefs::getInt("Currency"), 10000 - price) << "switching is free";
    EXPECT_EQ(Prefs::getInt(key("SirenAttached")), 0);
    EXPECT_FALSE(applier().attachedFrontSiren->activeSelf());
    EXPECT_EQ(label("UpgradePage/SirenRow/Level"), "OFF");

    // Writes the switch before spawning, because the new car reads it as it is made. The purchase
    // stays stored from above, so the two calls differ only in the switch.
    const auto hornOf = [](int attached) {
        Prefs::setInt(key("SirenAttached"), attached);
        vehicle::CarController* car = vehicle::Vehicles::spawn(
            kit::PlayerCarCatalogue::instance()->cars[0].playerCar, Vec3(0, 0, 50), Quat::identity(), false, false, false);
        return car && car->sounds.hornSound ? car->sounds.hornSound->clip : nullptr;
    };
    const auto horn = garage().currentCar->tuning.hornClip;
    // Guards the comparison below: hornOf gives null for a car without a horn, and two nulls would
    // compare equal.
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(hornOf(0), horn);
    EXPECT_NE(hornOf(1), horn) << "switched on, the siren sounds instead";
}

TEST_F(ModShopTest, AWheelSetTheCatalogueGivesIsFittedWithoutAnOwnedKeyAndAPaidOneIsBoughtFirst) {
    const kit::WheelCatalogue* wheels = kit::WheelCatalogue::instance();
    ASSERT_NE(wheels, nullptr);
    ASSERT_GE(wheels->wheels.size(), 6u);
    // Given away and yet priced, so a fitting that costs nothing is due to the catalogue's flag
    // and not to a price of 0.
    ASSERT_TRUE(wheels->wheels[2].unlocked);
    ASSERT_GT(wheels->wheels[2].price, 0);
    openShop(5000);
    openPage("WheelsTab");
    EXPECT_EQ(label("WheelPage/Wheel3/PriceTag/Price"), "UNLOCKED");
    // Buttons count from 1 and the catalogue and keys from 0, so Wheel3 is entry 2.
    ASSERT_TRUE(press("WheelPage/Wheel3"));
    EXPECT_FALSE(Prefs::hasKey(key("OwnedWheel2")));
    EXPECT_EQ(Prefs::getInt("Currency"), 5000);
    EXPECT_EQ(Prefs::getInt(key("SelectedWheel")), 2);
    vehicle::CarController& car = *garage().currentCar;
    for (const auto& w : car.allWheels) {
        SceneObject* model = w->wheelModel.get();
        // The original wheel is hidden, not removed, because its object still carries the fitted
        // one as a child.
        EXPECT_FALSE(model->getComponent<MeshRenderer>()->enabled()) << model->name();
        // The fitted wheel is added last, so it is the last child; a model without children gives
        // null and fails the check below.
        SceneObject* fitted = model->childCount() ? model->child(model->childCount() - 1) : nullptr;
        ASSERT_NE(fitted, nullptr) << model->name();
        EXPECT_TRUE(fitted->activeSelf());
        // Both sides must agree: a wheel at x = 0.8 needs a negative x scale, one at x = -0.8 a
        // positive one.
        EXPECT_EQ(fitted->transform().localScale().x < 0, model->transform().localPosition().x > 0)
            << model->name() << ": right-hand wheels are mirrored";
    }

    ASSERT_TRUE(press("WheelPage/Wheel4"));  // 3000, not given
    EXPECT_EQ(Prefs::getInt(key("OwnedWheel3")), 1);
    EXPECT_EQ(Prefs::getInt("Currency"), 5000 - wheels->wheels[3].price);
    EXPECT_EQ(Prefs::getInt(key("SelectedWheel")), 2) << "bought, not yet fitted";
    ASSERT_TRUE(press("WheelPage/Wheel4"));
    EXPECT_EQ(Prefs::getInt(key("SelectedWheel")), 3);
}

// The values are stored before the shop opens, as if bought in an earlier session. Three levels
// give 165 + 3 * 11 = 198, and the hidden front left original shows that the stored wheel set was
// fitted.
TEST_F(ModShopTest, WhatWasBoughtIsOnTheCarTheNextTimeItIsMade) {
    Prefs::setInt(key("SpeedLevel"), 3);
    Prefs::setInt(key("SelectedWheel"), 4);
    shell::PreferenceCodec::setColor(key("BodyColor"), Color(0, 0, 1, 1));
    openShop();
    EXPECT_EQ(applier().speedLevel(), 3);
    EXPECT_EQ(garage().currentCar->tuning.maxSpeed, 198);
    EXPECT_EQ(paintOnCar(), Color(0, 0, 1, 1));
    EXPECT_FALSE(garage().currentCar->frontLeftWheel->wheelModel->getComponent<MeshRenderer>()->enabled());
}


namespace {
/// The fastest the first car goes in a minute with the gas held down on a long flat road,
/// made from its template with `speedLevel` speed upgrades bought.
double topSpeedWithUpgrades(int speedLevel) {
    // There is no fixture here to do it, and the car template needs the game's components
    // registered before it is instantiated.
    app::registerGameComponents();
    testsupport::TempPrefs prefs;
    // Written before the car is made, since that is when the level is read.
    Prefs::setInt(key("SpeedLevel"), speedLevel);
    EngineConfig config;
    // 0.02 s is 50 frames a second, so the 60 * 50 frames below make one minute.
    config.fixedFrameTime = 0.02;
    config.sound = false;
    Engine engine{config};
    SceneObject& road = createObject("Road");
    road.setLayer(layerFromName("Road"));
    auto* box = road.addComponent<BoxCollider>();
    box->size = {40, 1, 40000};
    // Puts the road's surface at y = 0 and runs it from z = -1000 to 39000. At 223 km/h, about 62
    // m/s, a minute takes under 4 km, so the car cannot run out of road.
    box->center = {0, -0.5, 19000};
    SceneObject* car = instantiate(TemplateRef{"templates/Playercar1"}, {0, 0.1, 0}, Quat::identity());
    auto* controller = car ? car->getComponent<vehicle::CarController>() : nullptr;
    auto* body = car ? car->getComponent<PhysicsBody>() : nullptr;
    EXPECT_TRUE(controller && body);
    // EXPECT only records the failure, so the function has to leave by itself before using a null
    // pointer.
    if (!controller || !body) return 0;
    controller->canControl = false;  // the test drives, not the keyboard
    double peak = 0;
    for (int i = 0; i < 60 * 50; ++i) {
        controller->gasInput = 1;
        engine.runFrame();
        // Metres per second to km/h: 61.1 m/s is about 220. The peak is kept, so a dip in speed at
        // the end does not matter.
        peak = std::max(peak, body->velocity().length() * 3.6);
    }
    return peak;
}
}  // namespace

// The lower bounds allow for a car that does not quite reach its limit; the upper ones leave 3
// km/h over 165 and 220, so a car that ignores its limiter fails.
TEST(ModApplierDriving, AFullySpeedUpgradedCarReachesAHigherTopSpeedThanTheStockCar) {
    const double stock = topSpeedWithUpgrades(0);
    const double upgraded = topSpeedWithUpgrades(5);
    EXPECT_GT(stock, 150) << "km/h, against its own 165";
    EXPECT_LE(stock, 168);
    EXPECT_GT(upgraded, 200) << "km/h: five upgrades take it to 220";
    EXPECT_LE(upgraded, 223);
}

}  // namespace menus
