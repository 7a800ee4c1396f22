// The dashboard's toggle buttons: what a click switches on the player car, the colour that
// follows it, and the gear lever.

#include "VehicleFixture.h"
#include "platform/rendering.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "vehicle/VehicleSceneManager.h"
#include "vehicle/DashboardButton.h"

namespace vehicle {
using namespace engine;

namespace {

using Type = DashboardButton::ButtonType;

// Builds a player car and, on demand, single dashboard buttons. A click reaches the car through
// the scene manager's player, so SetUp registers the car before any button exists; the tests then
// read the car's state and the button's image colour.
class DashboardButtonTest : public VehicleTest {
protected:
    CarController* car = nullptr;
    void SetUp() override {
        car = makeCar({.withWheels = false}).car;
        VehicleSceneManager::instance()->setPlayer(car);
        engine.runFrame();
    }
    DashboardButton& button(Type type) {
        SceneObject& o = createObject("Button");
        // The type has to be in place before the button is enabled, because enabling already
        // colours it by the flag that its type stands for.
        o.setActive(false);
        o.addComponent<RectTransform>();
        // A neutral grey to start from, so a test can tell whether the button has recoloured its
        // image.
        o.addComponent<Image>()->color = Color{0.5f, 0.5f, 0.5f, 1};
        auto* b = o.addComponent<DashboardButton>();
        b->buttonType = type;
        o.setActive(true);
        return *b;
    }
    static Color colourOf(const DashboardButton& b) { return b.getComponent<Image>()->color; }
};

TEST_F(DashboardButtonTest, AidTogglesFlipTheirFlagAndShowIt) {
    const struct Case {
        Type type;
        bool CarTuning::*flag;
    } cases[] = {{Type::ABS, &CarTuning::abs},
                 {Type::ESP, &CarTuning::esp},
                 {Type::TCS, &CarTuning::tcs},
                 {Type::SH, &CarTuning::steeringHelper}};
    // Two clicks per button bring the flag back to where it began, so the cases do not affect each
    // other and no default value is assumed.
    for (const Case& c : cases) {
        DashboardButton& b = button(c.type);
        const bool before = car->tuning.*c.flag;
        EXPECT_EQ(colourOf(b), before ? DashboardButton::kOn : DashboardButton::kOff)
            << "coloured when enabled";
        b.onClicked();
        EXPECT_EQ(car->tuning.*c.flag, !before);
        EXPECT_EQ(colourOf(b), !before ? DashboardButton::kOn : DashboardButton::kOff);
        b.onClicked();
        EXPECT_EQ(car->tuning.*c.flag, before);
    }
}

TEST_F(DashboardButtonTest, HeadlightsCycleOffLowBothOff) {
    DashboardButton& b = button(Type::Headlights);
    // The steps build on one another: each click starts from the lights the last one left, and the
    // fourth shows the cycle beginning again.
    const struct Step {
        bool low, high;
    } steps[] = {{true, false}, {true, true}, {false, false}, {true, false}};
    for (const Step& s : steps) {
        b.onClicked();
        EXPECT_EQ(car->lowBeamHeadLightsOn, s.low);
        EXPECT_EQ(car->highBeamHeadLightsOn, s.high);
        EXPECT_EQ(colourOf(b), s.low || s.high ? DashboardButton::kOn : DashboardButton::kOff);
    }
    // High beam without low beam is a state the cycle never passes through. A click then switches
    // everything off instead of moving on to low beam.
    car->lowBeamHeadLightsOn = false;
    car->highBeamHeadLightsOn = true;  // the horn alone
    b.onClicked();
    EXPECT_FALSE(car->lowBeamHeadLightsOn || car->highBeamHeadLightsOn);
}

TEST_F(DashboardButtonTest, IndicatorsSlowMotionAndQualityAndNothingWithoutACar) {
    using Ind = CarController::IndicatorsOn;
    DashboardButton& left = button(Type::LeftIndicator);
    DashboardButton& hazard = button(Type::HazardLights);
    const Color untouched = colourOf(left);
    left.onClicked();
    EXPECT_EQ(car->indicatorsOn, Ind::Left);
    EXPECT_EQ(colourOf(left), untouched) << "indicators keep their colour";
    // Hazard lights replace a running left indicator at once; only the second click goes to Off.
    hazard.onClicked();
    EXPECT_EQ(car->indicatorsOn, Ind::All);
    hazard.onClicked();
    EXPECT_EQ(car->indicatorsOn, Ind::Off);

    DashboardButton& slow = button(Type::SlowMo);
    slow.onClicked();
    EXPECT_EQ(Time::timeScale(), 0.2);
    // The time scale is global, so this second click also puts normal speed back for what follows.
    slow.onClicked();
    EXPECT_EQ(Time::timeScale(), 1.0);

    button(Type::Med).onClicked();
    engine.runFrame();
    EXPECT_EQ(Quality::level(), 3);

    VehicleSceneManager::instance()->setPlayer(nullptr);
    left.onClicked();
    // The indicators were left at Off above, so a click that still reached the car would show up
    // as Left.
    EXPECT_EQ(car->indicatorsOn, Ind::Off) << "no player car, no click";
}

TEST_F(DashboardButtonTest, TheGearLeverPicksFirstNeutralOrReverse) {
    // Not built with button(), which switches the object on before returning: the lever must
    // already be a child by then.
    SceneObject& o = createObject("GearButton");
    o.setActive(false);
    o.addComponent<RectTransform>();
    o.addComponent<Image>();
    auto* b = o.addComponent<DashboardButton>();
    b->buttonType = Type::Gear;
    SceneObject& lever = createObject("Lever", &o);
    lever.addComponent<RectTransform>();
    auto* bar = lever.addComponent<Scrollbar>();
    o.setActive(true);
    engine.runFrame();
    // Nothing assigned the slider, so the button has found it among its children.
    ASSERT_EQ(b->gearSlider.get(), bar);

    // Top of the lever is reverse, bottom is first gear. The 0.2 row shows that a lever near the
    // bottom but not at it still means neutral.
    const struct Case {
        double lever;
        int gearDirection;
        bool neutral;
        int direction;  // once the change has run
    } cases[] = {{1.0, 2, false, -1}, {0.5, 1, true, 0}, {0.2, 1, true, 0}, {0.0, 0, false, 1}};
    for (const Case& c : cases) {
        bar->setValue(c.lever);
        // A gear change takes time; half a second lets it finish before the direction is read.
        run(0.5);
        EXPECT_EQ(b->gearDirection, c.gearDirection) << c.lever;
        EXPECT_EQ(car->neutralGear, c.neutral) << c.lever;
        EXPECT_TRUE(car->tuning.semiAutomaticGear);
        // In neutral only the flag counts, so the direction in those rows is not compared.
        if (!c.neutral) {
            EXPECT_EQ(car->state.direction, c.direction) << c.lever;
        }
    }
}

}  // namespace

}  // namespace vehicle
