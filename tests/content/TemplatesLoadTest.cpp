// Every shipped template loads and copies cleanly, and carries what the game's code
// expects of it: cars whose wheels, lamps and camera markers sit where their models are,
// traffic with its lamps on both sides, roads 60 m long with a barrier on each edge, and
// a catalogue that names real templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/HighwaySettings.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "app/ComponentRegistry.h"
#include "traffic/BarrierGuard.h"
#include "traffic/TrafficCar.h"
#include "vehicle/CarController.h"
#include "vehicle/HoodCameraMarker.h"
#include "vehicle/WheelCameraMarker.h"
#include "vehicle/CarWheel.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;

// Copies of the shipped templates are placed in an engine with no scene loaded, and their parts
// are compared with what the game code relies on. The broad test walks the template folder and
// watches the log, while the others go through fixed name lists and check wheels, lamps, paint,
// barriers and the car catalogue. Copies stand unrotated, at the origin unless a position is
// given, so world positions can be read as positions within the car or road. The component types
// are registered in the constructor, before a test body makes its first copy.
class TemplatesTest : public ::testing::Test {
protected:
    TemplatesTest() { app::registerGameComponents(); }
    engine::Engine engine{engine::EngineConfig{}};

    fs::path templates() const { return fs::path(engine.config().contentDir) / "templates"; }

    std::vector<std::string> templateNames() const {
        std::vector<std::string> names;
        // The order of a directory listing is unspecified; the sort below makes positions and
        // failure order the same from run to run.
        for (const auto& e : fs::directory_iterator(templates()))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Takes the bare name and adds the folder itself, so a path that already starts with
    // "templates/" must not be passed here.
    SceneObject* copy(const std::string& name, engine::Vec3 at = {0, 0, 0}) {
        return engine::instantiate(engine::TemplateRef{"templates/" + name}, at, engine::Quat::identity());
    }

    /// The world position of a named child, relative to the copy's root.
    static engine::Vec3 local(SceneObject& root, const std::string& child) {
        // Subtracts positions without undoing a rotation, which is enough because copies are
        // unrotated. A missing child gives the zero vector, so the strict sign checks on it fail
        // as well.
        SceneObject* c = root.findChild(child);
        EXPECT_NE(c, nullptr) << root.name() << " has no " << child;
        return c ? c->transform().position() - root.transform().position() : engine::Vec3{};
    }
};

// Matches substrings, not whole words, so a harmless line that happens to contain "error" counts
// too. The line is taken by value because it is lowered in place, and words added to the list must
// be in lower case.
bool looksLikeAFault(std::string line) {
    // The unsigned char parameter matters: tolower has undefined behaviour for negative values,
    // which plain char can hold for non-ASCII bytes.
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"error", "missing", "cannot", "unknown", "no such", "failed", "faulty"})
        if (line.find(word) != std::string::npos) return true;
    return false;
}

TEST_F(TemplatesTest, EveryTemplateCopiesAndRunsWithoutComplaint) {
    const auto names = templateNames();
    ASSERT_GE(names.size(), 31u);  // the cars alone are 17 + 14
    // Capturing starts before the first copy, so complaints made while loading are caught along
    // with those from the frames.
    engine::LogCapture log;
    double x = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Set 5 cm up and 40 m from the previous one: the first stands at x = 0, the 31st at x =
        // 1200.
        SceneObject* o = copy(name, {x, 0.05, 0});
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name(), name + "(Clone)");
        x += 40;  // apart, so they do not touch
    }
    // Ten frames let the copies run together before the log is judged. By then the per-template
    // trace is gone, so the failure message is the log line itself.
    for (int i = 0; i < 10; ++i) engine.runFrame();
    for (const std::string& line : log.lines()) EXPECT_FALSE(looksLikeAFault(line)) << line;
}

// Thirteen numbered cars and four special ones make the 17 that the template count above starts
// from.
std::vector<std::string> driveableNames() {
    std::vector<std::string> n;
    for (int i = 1; i <= 13; ++i) n.push_back("Playercar" + std::to_string(i));
    for (const char* s : {"BigTruck02", "PoliceCar", "OpponentCar", "BombCar"}) n.push_back(s);
    return n;
}

TEST_F(TemplatesTest, DriveableCarsLineUpWithTheirModels) {
    // Gathered over the whole list: a single car tuned above 220 is enough, and slower ones are
    // fine.
    double fastest = 0;
    for (const std::string& name : driveableNames()) {
        SCOPED_TRACE(name);
        SceneObject* car = copy(name);
        ASSERT_NE(car, nullptr);
        auto* controller = car->getComponent<vehicle::CarController>();
        ASSERT_NE(controller, nullptr);
        fastest = std::max(fastest, controller->tuning.maxSpeed);
        ASSERT_TRUE(controller->centreOfMass.get());
        ASSERT_TRUE(controller->chassis.get());

        // Four wheels, each with its model at the wheel's place and of the wheel's size.
        for (vehicle::CarWheel* w : {controller->frontLeftWheel.get(), controller->frontRightWheel.get(),
                                     controller->rearLeftWheel.get(), controller->rearRightWheel.get()}) {
            ASSERT_NE(w, nullptr);
            auto* wheel = w->object().getComponent<engine::Wheel>();
            ASSERT_NE(wheel, nullptr);
            SceneObject* model = w->wheelModel.get();
            ASSERT_NE(model, nullptr);
            auto* mf = model->getComponent<engine::MeshFilter>();
            ASSERT_TRUE(mf && mf->mesh);
            // Half the mesh's height must match the physics radius to 2 cm: a mesh 0.70 m high
            // goes with a radius between 0.33 and 0.37 m.
            EXPECT_NEAR(mf->mesh->bounds().size().y / 2, wheel->radius, 0.02);
            // Sideways and lengthwise the model must sit exactly on its wheel; the height is not
            // compared.
            EXPECT_NEAR(model->transform().position().x, w->object().transform().position().x, 1e-6);
            EXPECT_NEAR(model->transform().position().z, w->object().transform().position().z, 1e-6);
        }
        // Left is -x and forward is +z, the convention the lamp checks below use too.
        EXPECT_LT(controller->frontLeftWheel->object().transform().position().x, 0);
        EXPECT_GT(controller->frontLeftWheel->object().transform().position().z,
                  controller->rearLeftWheel->object().transform().position().z);

        // The body under the chassis: tagged for blinking, paint as its first material.
        SceneObject* body = controller->chassis->findChild("Body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->tag(), "PlayerMeshes");
        auto* renderer = body->getComponent<engine::MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->mesh());
        // The paint is expected in slot 0, where the default-paint test below reads it.
        EXPECT_GE(renderer->materialCount(), 4);

        // Lamps face their ends and sit on their sides: the rear check and the indicator
        // sides of the lights depend on it.
        EXPECT_GT(local(*car, "HeadLightLeft").z, 0);
        EXPECT_LT(local(*car, "HeadLightLeft").x, 0);
        EXPECT_GT(local(*car, "HeadLightRight").x, 0);
        EXPECT_LT(local(*car, "BrakeLightLeft").z, 0);
        EXPECT_LT(local(*car, "ReverseLightRight").z, 0);
        EXPECT_LT(local(*car, "IndicatorFrontLeft").x, 0);
        EXPECT_GT(local(*car, "IndicatorRearRight").x, 0);
        EXPECT_NE(car->getComponentInChildren<vehicle::HoodCameraMarker>(true), nullptr);
        EXPECT_NE(car->getComponentInChildren<vehicle::WheelCameraMarker>(true), nullptr);
        // The next car is copied to the same origin, so this one is removed and a frame run before
        // that.
        engine::destroy(car);
        engine.runFrame();
    }
    EXPECT_GT(fastest, 220);
}

TEST_F(TemplatesTest, PlayerCarsWearTheKitsDefaultPaint) {
    const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
    ASSERT_NE(kit, nullptr);
    // Names count from 1 and colours from 0: Playercar1 is compared with entry 0, Playercar13 with
    // entry 12.
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i + 1);
        SceneObject* car = copy("Playercar" + std::to_string(i + 1));
        ASSERT_NE(car, nullptr);
        SceneObject* body = car->getComponent<vehicle::CarController>()->chassis->findChild("Body");
        auto paint = body->getComponent<engine::MeshRenderer>()->sharedMaterialAt(0);
        ASSERT_NE(paint, nullptr);
        // The tolerance leaves room for colours stored in 8 bits, where one step is about 0.004.
        EXPECT_NEAR(paint->color.r, kit->defaultBodyColor[size_t(i)].r, 0.01);
        EXPECT_NEAR(paint->color.g, kit->defaultBodyColor[size_t(i)].g, 0.01);
        EXPECT_NEAR(paint->color.b, kit->defaultBodyColor[size_t(i)].b, 0.01);
    }
}

TEST_F(TemplatesTest, TrafficCarsCarryLampsOnBothSidesAndHeavyOnesWeigh) {
    for (int i = 1; i <= 14; ++i) {
        const std::string name = "TrafficCar" + std::to_string(i);
        SCOPED_TRACE(name);
        // The copies pile up at the origin, which does no harm because no frame is run in this
        // test.
        SceneObject* car = copy(name);
        ASSERT_NE(car, nullptr);
        auto* traffic = car->getComponent<traffic::TrafficCar>();
        ASSERT_NE(traffic, nullptr);
        ASSERT_NE(car->getComponent<engine::BoxCollider>(), nullptr);
        EXPECT_GT(traffic->maximumSpeed, 5);
        EXPECT_GE(traffic->wheelModels.size(), 2u);
        EXPECT_EQ(traffic->headLights.size(), 2u);
        EXPECT_EQ(traffic->brakeLights.size(), 2u);
        // Lamps are counted by the sign of x, each comparison adding 0 or 1. A lamp exactly on the
        // centre line counts for neither side.
        int left = 0, right = 0;
        for (auto& l : traffic->signalLights) {
            ASSERT_TRUE(l.get());
            double x = l->object().transform().localPosition().x;
            left += x < 0, right += x > 0;
        }
        EXPECT_GT(left, 0);
        EXPECT_GT(right, 0);
        for (auto& l : traffic->headLights) EXPECT_GT(l->object().transform().localPosition().z, 0);
        for (auto& l : traffic->brakeLights) EXPECT_LT(l->object().transform().localPosition().z, 0);
        EXPECT_TRUE(traffic->engineSound);
        // Numbers 4, 12, 13 and 14 are the heavy ones. Comparing with == tests both directions:
        // these must exceed 5000 in mass and 6.5 in length, and the other ten must exceed neither.
        const bool heavy = i == 4 || i >= 12;
        EXPECT_EQ(car->getComponent<engine::PhysicsBody>()->mass > 5000, heavy);
        EXPECT_EQ(car->getComponent<engine::BoxCollider>()->size.z > 6.5, heavy);
    }
}

TEST_F(TemplatesTest, RoadSegmentsAre60MetresWithABarrierOnEachEdge) {
    for (const char* name : {"RoadSegment1", "RoadSegment2", "RoadSegment3", "RoadSegmentTwoWay1", "RoadSegmentTwoWay2",
                             "RoadSegmentTwoWay3"}) {
        SCOPED_TRACE(name);
        SceneObject* road = copy(name);
        ASSERT_NE(road, nullptr);
        SceneObject* asphalt = road->findChild("Asphalt");
        ASSERT_NE(asphalt, nullptr);
        EXPECT_EQ(asphalt->layer(), engine::layerFromName("Road"));
        auto* r = asphalt->getComponent<engine::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        // The asphalt runs from the root's z to 60 m ahead of it, so segments set 60 m apart meet
        // without gap or overlap.
        EXPECT_NEAR(r->bounds().size().z, 60, 1e-3);
        EXPECT_NEAR(r->bounds().min().z, road->transform().position().z, 1e-3);
        // Indexed by the bool below: 0 counts left barriers, 1 counts right ones.
        int sides[2] = {0, 0};
        for (SceneObject* child : road->children()) {
            auto* guard = child->getComponent<traffic::BarrierGuard>();
            // Children without a guard are passed over; barriers are looked for among the direct
            // children only.
            if (!guard) continue;
            auto* box = child->getComponent<engine::BoxCollider>();
            ASSERT_TRUE(box && box->isTrigger);
            const bool right = guard->collisionSide == traffic::BarrierGuard::CollisionSide::Right;
            // The side a guard reports must agree with where it stands: right at positive x, left
            // otherwise.
            EXPECT_EQ(child->transform().position().x > 0, right);
            // Clear of the outer lane's cars (centre 5.4 m, 1 m half-width), inside the rails.
            EXPECT_GT(std::abs(box->bounds().center.x) - box->bounds().size().x / 2, 6.4);
            ++sides[right];
        }
        EXPECT_EQ(sides[0], 1);
        EXPECT_EQ(sides[1], 1);
    }
}

TEST_F(TemplatesTest, TheCatalogueNamesThirteenPlayerCarsAndTheBombCar) {
    std::ifstream in(fs::path(engine.config().contentDir) / "resources/KX_Assets/KX_PlayerCars.json");
    ASSERT_TRUE(in);
    const nlohmann::json j = nlohmann::json::parse(in);
    // Fatal on a mismatch, since the loop below indexes exactly 13 entries.
    ASSERT_EQ(j["cars"].size(), 13u);
    int free = 0;
    for (size_t i = 0; i < 13; ++i) {
        const auto& c = j["cars"][i];
        EXPECT_EQ(c["playerCar"], "templates/Playercar" + std::to_string(i + 1));
        SceneObject* car = copy("Playercar" + std::to_string(i + 1));
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->tag(), "Player");
        // The catalogue holds its own copy of the top speed, so retuning a car's template means
        // updating its entry here as well.
        EXPECT_DOUBLE_EQ(c["maxSpeed"].get<double>(), car->getComponent<vehicle::CarController>()->tuning.maxSpeed);
        // The whole condition is evaluated before the addition, so a car that is both free and
        // unlocked adds 1, not 2.
        free += c["price"].get<int>() <= 0 || c["unlocked"].get<bool>();
    }
    EXPECT_GE(free, 1);  // a first launch can drive something
    // The catalogue's path is used as it stands, without the prefix that copy() would add.
    SceneObject* bomb = engine::instantiate(engine::TemplateRef{j["bombedVehicleForBombMode"].get<std::string>()});
    ASSERT_NE(bomb, nullptr);
    EXPECT_NE(bomb->getComponent<vehicle::CarController>(), nullptr);
}

}  // namespace
