// The race pieces of the levels: the drag race's rubber band, the finish line that numbers
// the cars, the live position markers and the finish line that ends a race at once.

#include "levels/DragRace.h"
#include "levels/FinishOrder.h"
#include "levels/RaceFinishLine.h"
#include "levels/RacePositions.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "vehicle/AiDriver.h"
#include "vehicle/VehicleFixture.h"

namespace levels {
using namespace engine;

namespace {

// Checks the race scripts by placing cars along z and reading the results from their settings,
// marker texts and panels. DragRace compares the player's and the rival's z and moves the rival or
// changes its setting. RacePositions numbers the markers by place along the road, until
// FinishOrder fixes a number as a marker's label crosses the line. RaceFinishLine instead opens a
// result panel at once, chosen by the tag of the car that crosses. Since label() and its helpers
// walk fixed child indexes, the marker must be the car's first child.
class Race : public vehicle::VehicleTest {
protected:
    /// A plain car body tagged as asked, with a position marker like the rivals carry.
    SceneObject& racer(const char* name, const char* tag, double z, bool withMarker = true) {
        SceneObject& car = createObject(name);
        car.setTag(tag);
        car.transform().setPosition({0, 0.6, z});
        if (withMarker) {
            SceneObject* marker = instantiate(TemplateRef{"templates/RacePositionMarker"}, &car);
            marker->transform().setLocalPosition({0, 2, 0});
        }
        return car;
    }
    // The path is car, marker, background, label. The label carries both the text and the collider
    // that FinishOrder reacts to.
    static SceneObject& label(SceneObject& car) { return *car.child(0)->child(0)->child(0); }
    static std::string text(SceneObject& car) { return label(car).getComponent<TextMesh>()->text; }
    static bool backgroundShown(SceneObject& car) {
        return car.child(0)->child(0)->getComponent<MeshRenderer>()->enabled();
    }

    /// A rival with a controller and an AI driver, on its slow setting.
    vehicle::CarParts rival(double z) {
        vehicle::TestCarOptions options;
        options.name = "Rival";
        options.tag = "RaceCar";
        options.position = {-1.8, 0.6, z};
        options.withWheels = false;
        options.tune = [](vehicle::CarController& c) { c.object().addComponent<vehicle::AiDriver>(); };
        vehicle::CarParts p = makeCar(options);
        p.body->isKinematic = true;
        // Starting from the slow setting makes a switch to the fast one visible in the checks.
        DragRace::apply(p.object(), DragRace::kSlow);
        return p;
    }
};

TEST_F(Race, TheDragRaceSetsALeadingPlayersRivalBackAndSlowsALeadingRival) {
    struct Case {
        const char* what;
        double playerZ, rivalZ;
        double rivalZAfter;
        bool fast;
    };
    // The rival is set down 10 m behind the player: 110.5 - 10 = 100.5, a move forward of half a
    // metre. A rival 12 m ahead keeps its position, and at 5 m ahead neither rule applies.
    const Case cases[] = {
        {"player 10.5 m ahead: the rival is set 10 m behind, fast", 110.5, 100, 100.5, true},
        {"rival 12 m ahead: slowed where it is", 100, 112, 112, false},
        {"within the margin: nothing changes", 100, 105, 105, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& player = racer("Player", "Player", c.playerZ, false);
        vehicle::CarParts r = rival(c.rivalZ);
        SceneObject& drag = createObject("DragRace");
        drag.addComponent<DragRace>();
        steps(1);
        EXPECT_NEAR(r.object().transform().position().z, c.rivalZAfter, 1e-6);
        EXPECT_EQ(r.object().transform().position().x, -1.8) << "it keeps its lane";
        const DragRace::Setting s = c.fast ? DragRace::kFast : DragRace::kSlow;
        EXPECT_EQ(r.object().getComponent<vehicle::AiDriver>()->maximumSpeed, s.maximumSpeed);
        EXPECT_EQ(r.car->tuning.maxSpeed, s.maximumSpeed);
        EXPECT_EQ(r.car->tuning.engineTorque, s.engineTorque);
        EXPECT_EQ(r.car->tuning.maxEngineRpm, s.maxEngineRpm);
        for (SceneObject* o : {&player, &r.object(), &drag}) destroy(o);
        steps(1);
    }
}

TEST_F(Race, TheDragRaceSetsTheRivalDownOnlyWhereTheRoadIsFree) {
    racer("Player", "Player", 120, false);
    vehicle::CarParts r = rival(100);
    SceneObject& blocker = createObject("TrafficCar");
    blocker.transform().setPosition({-1.8, 0.8, 110});
    // At 4.4 m long and centred on z 110, the blocker covers 107.8 to 112.2 in the rival's lane,
    // right over the set-down point 120 - 10 = 110.
    blocker.addComponent<BoxCollider>()->size = {1.8, 1.4, 4.4};
    createObject("DragRace").addComponent<DragRace>();
    steps(2);
    EXPECT_EQ(r.object().transform().position().z, 100) << "not dropped into the car in its lane";
    EXPECT_EQ(r.car->tuning.maxSpeed, DragRace::kFast.maximumSpeed) << "but put on its fast setting";
    destroy(&blocker);
    // The set-down is tried again in later steps, so once the lane is free the rival goes to 110
    // without a new trigger.
    steps(2);
    EXPECT_NEAR(r.object().transform().position().z, 110, 1e-6);
}

TEST_F(Race, TheFinishNumbersTheMarkersInTheOrderTheyCross) {
    SceneObject& line = createObject("FinishLine");
    auto* order = line.addComponent<FinishOrder>();
    SceneObject& a = racer("A", "RaceCar", 0);
    SceneObject& b = racer("B", "Player", 0);
    SceneObject& c = racer("C", "RaceCar", 0);
    steps(1);
    LogCapture log;
    // Crossing order is B, A, C, unlike the order of creation, so the numbers can only come from
    // the crossings.
    for (SceneObject* car : {&b, &a, &c}) order->onTriggerEnter(*label(*car).getComponent<Collider>());
    // A car's own body crossing counts for nothing.
    SceneObject& body = createObject("Body");
    // This box is no marker label, so it gets no number and does not use one up.
    order->onTriggerEnter(*body.addComponent<BoxCollider>());
    EXPECT_EQ(text(b), "1");
    EXPECT_EQ(text(a), "2");
    EXPECT_EQ(text(c), "3");
    for (SceneObject* car : {&a, &b, &c}) EXPECT_TRUE(backgroundShown(*car)) << car->name();
    EXPECT_TRUE(log.contains("3dText NAME Position"));
    // pos holds the next number to hand out: three labels took 1, 2 and 3, and the body left it at
    // 4.
    EXPECT_EQ(order->pos, 4);
}

TEST_F(Race, TheMarkersShowThePlacesAlongTheRoadAndKeepTheFinishOrder) {
    // The player is built without a marker, so this template is what RacePositions puts on its
    // car.
    createObject("RacePositions").addComponent<RacePositions>()->marker.path = "templates/RacePositionMarker";
    SceneObject& player = racer("Player", "Player", 300, false);
    // With this child already there, a marker merely appended would land at index 1, and label()
    // would walk into COM instead.
    createObject("COM", &player);  // the player car's own first child
    SceneObject& first = racer("First", "RaceCar", 500);
    SceneObject& last = racer("Last", "RaceCar", 100);
    steps(1);
    ASSERT_EQ(player.child(0)->name(), "RacePositionMarker(Clone)") << "the player car's marker comes first";
    EXPECT_EQ(text(first), "1");
    EXPECT_EQ(text(player), "2");
    EXPECT_EQ(text(last), "3");

    // The leader crosses the finish and keeps its "1"; the last car passes the player.
    SceneObject& line = createObject("FinishLine");
    // The leader's "1" comes from the finish line now and no longer from its place on the road.
    line.addComponent<FinishOrder>()->onTriggerEnter(*label(first).getComponent<Collider>());
    // The leader is moved to z 50, behind everyone, where a purely live ranking would make it
    // third. It keeps "1", and the unfinished cars share the places after it: 400 gives "2", 300
    // gives "3".
    first.transform().setPosition({0, 0.6, 50});
    last.transform().setPosition({0, 0.6, 400});
    steps(1);
    EXPECT_EQ(text(first), "1") << "a finished car keeps its number";
    EXPECT_EQ(text(last), "2");
    EXPECT_EQ(text(player), "3");
}

TEST_F(Race, TheRaceFinishLineOpensThePanelOfWhoeverCrossesUnlessTheGameIsPaused) {
    struct Case {
        const char* tag;
        double timeScale;
        bool missionPanel, gameOverPanel;
    };
    // The panels open only at a time scale of 1: 0.5 blocks them just as 0 does. A car with
    // neither tag opens nothing, even at full speed.
    const Case cases[] = {{"Player", 1, true, false}, {"RaceCar", 1, false, true}, {"Player", 0, false, false},
                          {"RaceCar", 0.5, false, false}, {"Untagged", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at time scale " + std::to_string(c.timeScale));
        SceneObject& mission = createObject("KX_MissionComp Canvas");
        SceneObject& gameOver = createObject("KX_Gameover Canvas");
        for (SceneObject* canvas : {&mission, &gameOver})
            for (const char* page : {"Page0", "Panel"}) createObject(page, canvas).setActive(false);
        SceneObject& car = createObject("Car");
        car.setTag(c.tag);
        auto* box = car.addComponent<BoxCollider>();
        RaceFinishLine* finish = createObject("Finish").addComponent<RaceFinishLine>();
        Time::setTimeScale(c.timeScale);
        finish->onTriggerEnter(*box);
        // Restored straight after the call, so that the cleanup step below and the next case run
        // at normal speed.
        Time::setTimeScale(1);
        // Child 1 is "Panel", the second page created above; both pages start inactive, so an
        // active one was opened by the finish line.
        EXPECT_EQ(mission.child(1)->activeSelf(), c.missionPanel);
        EXPECT_EQ(gameOver.child(1)->activeSelf(), c.gameOverPanel);
        // The canvases carry the same names in every case, so the old ones must go before the next
        // pair is made.
        for (SceneObject* o : {&mission, &gameOver, &car, &finish->object()}) destroy(o);
        steps(1);
    }
}

}  // namespace
}  // namespace levels
