// The garage: buying with the money there is (and not without it), free cars owned at first
// sight, browsing that wraps round both ends, the choice that follows the owned car on show
// and the recommended car of a level.

#include "kit/PlayerCarCatalogue.h"
#include "menus/MenuFixture.h"
#include "vehicle/CarController.h"

namespace menus {
using namespace engine;

namespace {
// `index` counts from 0, so `price(1)` belongs to the car labelled "Car 2". It must lie inside the
// catalogue.
int price(int index) { return kit::PlayerCarCatalogue::instance()->cars[static_cast<size_t>(index)].price; }
}  // namespace

class GarageTest : public MenuTest {
protected:
    // Loads the menu scene afresh on each call, so a test has to store its preferences before
    // calling this.
    void openGarage() {
        openMenu();
        catalogue().missionPlay();
        engine.runFrame();
    }
    std::string carLabel() { return at("CarSelection/CarIndexNumber")->getComponent<Text>()->text; }
    int activeCars() {
        int n = 0;
        // An empty entry counts as not shown, and the bool adds 0 or 1.
        for (const auto& car : garage().createdCars) n += car && car->activeSelf();
        return n;
    }
};

TEST_F(GarageTest, AFirstLaunchShowsTheFreeFirstCarOwnedAndReadyToDrive) {
    openGarage();
    ASSERT_EQ(garage().createdCars.size(), 13u);
    EXPECT_EQ(garage().createdCars[0]->name(), "Playercar1(Clone)");
    EXPECT_EQ(garage().carIndex, 0);
    EXPECT_EQ(carLabel(), "Car 1");
    // The ownership key is built on the created object's name, "(Clone)" included, and not on the
    // label "Car 1".
    EXPECT_EQ(Prefs::getInt("Playercar1(Clone)Owned"), 1) << "price 0: owned at first sight, no money spent";
    EXPECT_EQ(Prefs::getInt("Currency"), 10000);
    EXPECT_TRUE(isUp("CarSelection/SelectButton"));
    EXPECT_FALSE(isUp("CarSelection/BuyButton"));
    EXPECT_EQ(activeCars(), 1);
    EXPECT_EQ(menu().currency->text, "10000");
}

TEST_F(GarageTest, NextAndPreviousWrapRoundAndShowOneCarAtATime) {
    openGarage();
    // With 13 cars the indices run from 0 to 12, so one step back from 0 gives 12 and one step
    // forward from there gives 0 again.
    garage().negativeCarIndex();
    EXPECT_EQ(garage().carIndex, 12) << "before the first: the last";
    garage().positiveCarIndex();
    EXPECT_EQ(garage().carIndex, 0) << "after the last: the first";
    ASSERT_TRUE(click("CarSelection/NextCar"));
    EXPECT_EQ(garage().carIndex, 1);
    EXPECT_EQ(carLabel(), "Car 2");
    EXPECT_EQ(activeCars(), 1);
    // `currentCar` has to follow the index, or the garage would show one car and act on another.
    EXPECT_EQ(garage().currentCar.get(), garage().createdCars[1]->getComponent<vehicle::CarController>());
}

TEST_F(GarageTest, BuyingNeedsTheWholePriceAndLeavesWhatIsOver) {
    struct Case {
        int money;
        bool bought;
        int left;
    };
    const int carPrice = price(1);
    // The cases sit one below the price, exactly on it and 250 above it, so the comparison must
    // accept equality and the change must be exact.
    for (const Case c : {Case{carPrice - 1, false, carPrice - 1}, Case{carPrice, true, 0}, Case{carPrice + 250, true, 250}}) {
        SCOPED_TRACE(c.money);
        // Money, ownership and choice are reset on every pass, because a purchase in one case
        // would otherwise carry over into the next. This comes before the garage opens so that it
        // starts from these values.
        Prefs::setInt("Currency", c.money);
        Prefs::setInt("Playercar2(Clone)Owned", 0);
        Prefs::setInt("SelectedPlayerCarIndex", 0);
        openGarage();
        garage().positiveCarIndex();
        EXPECT_EQ(at("CarSelection/BuyButton/Price")->getComponent<Text>()->text, " " + std::to_string(carPrice));
        // This frame gives the garage the chance to store the car on show as the choice, which it
        // must not do while the car is unowned.
        engine.runFrame();
        EXPECT_EQ(Prefs::getInt("SelectedPlayerCarIndex"), 0) << "a car for sale on show is not the one driven";
        ASSERT_TRUE(click("CarSelection/BuyButton"));
        EXPECT_EQ(Prefs::getInt("Currency"), c.left);
        EXPECT_EQ(Prefs::getInt("Playercar2(Clone)Owned"), c.bought ? 1 : 0);
        EXPECT_EQ(isUp("CarSelection/SelectButton"), c.bought);
        EXPECT_EQ(isUp("CarSelection/BuyButton"), !c.bought);
        EXPECT_EQ(menu().currency->text, std::to_string(c.left)) << "the money label follows at once";
        EXPECT_EQ(Prefs::getInt("SelectedPlayerCarIndex"), c.bought ? 1 : 0);
    }
}

TEST_F(GarageTest, TheRecommendedCarOfLevelTwelveIsCarTwelve) {
    openMenu();
    catalogue().showDialogueBox(12);
    catalogue().recommendedCar();
    // Levels and car labels count from 1 but the stored index counts from 0, so car 12 is stored
    // as 11.
    EXPECT_EQ(Prefs::getInt("SelectedPlayerCarIndex"), 11);
    EXPECT_EQ(Prefs::getInt("Current_mission"), 12);
    engine.runFrame();
    EXPECT_EQ(garage().carIndex, 11);
    // The index is checked after one frame, the label only after a second.
    engine.runFrame();
    EXPECT_EQ(carLabel(), "Car 12");
    EXPECT_TRUE(isUp("CarSelection/BuyButton")) << "still for sale";
}

TEST_F(GarageTest, AStoredCarOutsideTheCatalogueShowsTheFirst) {
    // Valid indices end at 12. A stored 40 must fall back to 0 instead of being used to look up a
    // car.
    Prefs::setInt("SelectedPlayerCarIndex", 40);
    openGarage();
    EXPECT_EQ(garage().carIndex, 0);
    EXPECT_EQ(activeCars(), 1);
}

}  // namespace menus
