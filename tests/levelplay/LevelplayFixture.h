#pragma once
// A headless engine on the level-play fixture project, whose build indices 0 to 12 are all
// the same small level (tests/fixtures/levelplay/scenes/level): the flow controller, the
// HUD and result canvases, the health bar, the loading overlay, a road, the level camera
// with the intro marker. The car catalogue holds the fixture's player car, so loading a
// level spawns it exactly as a real level does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelplay/LevelFlow.h"
#include "kit/PlayerCarCatalogue.h"
#include "levelplay/PlayerHandler.h"
#include "kit/HighwaySettings.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "app/ComponentRegistry.h"
#include "support/TempPrefs.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSettings.h"

namespace levelplay {

using Mode = LevelFlow::Mode;
using Side = ScorePopups::Side;

/// Records stay loaded for the whole process under their resource path. The fixture
/// project carries only scenes and templates, so the game's own records are read from the
/// game's content before the first fixture engine starts.
inline void loadGameRecords() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    engine::Engine game;
    kit::HighwaySettings::instance();
    vehicle::VehicleSettings::instance();
}

class LevelplayTest : public ::testing::Test {
protected:
    LevelplayTest() {
        app::registerGameComponents();
        catalogue.cars.resize(1);
        catalogue.cars[0].playerCar.path = "templates/Playercar1";
        catalogue.cars[0].unlocked = true;
    }

    /// One frame is one physics step (0.02 s), so tests can count either.
    static engine::EngineConfig config() {
        loadGameRecords();
        engine::EngineConfig c;
        c.contentDir = HIGHWAY_LEVELPLAY_FIXTURES;
        c.fixedFrameTime = 0.02;
        return c;
    }

    testsupport::TempPrefs prefs;
    engine::Engine engine{config()};
    kit::PlayerCarCatalogue catalogue;

    void SetUp() override { engine::Time::setFixedDeltaTime(0.02); }

    /// Loads level `level`; the first frame spawns the car.
    void loadLevel(int level) {
        kit::PlayerCarCatalogue::loaded = &catalogue;
        ASSERT_TRUE(engine.loadScene(level));
    }
    /// Loads the level and runs it until the start hold has released the car.
    void startRun(int level) {
        loadLevel(level);
        for (int i = 0; i < 300 && !flow().run().gameStarted; ++i) engine.runFrame();
        ASSERT_TRUE(flow().run().gameStarted);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame();
    }
    /// Runs frames for `s` seconds of frame time.
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }

    LevelFlow& flow() {
        LevelFlow* f = LevelFlow::instance();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    PlayerHandler& player() {
        engine::SceneObject* car = flow().player.get();
        EXPECT_NE(car, nullptr) << "the flow controller spawned no car";
        return *car->getComponent<PlayerHandler>();
    }
    vehicle::CarController& controller() { return *player().carController; }
    engine::PhysicsBody& body() { return *player().rigid; }

    /// Takes the car out of the driving model's hands: the controller stops, the body stays
    /// where the test puts it (unless `dynamic`), and `speed` is what the handler reads, km/h.
    void holdCar(double speed, engine::Vec3 position = {0, 0.6, 100}, bool dynamic = false) {
        controller().setEnabled(false);
        controller().state.speed = speed;
        body().isKinematic = !dynamic;
        body().setVelocity({});
        body().setAngularVelocity({});
        player().transform().setPositionAndRotation(position, engine::Quat::identity());
    }
    void setSpeed(double speed) { controller().state.speed = speed; }

    /// What the rays see of a traffic car: a root named like a pooled car on the traffic layer
    /// with a kinematic body, a solid body box (2 m wide) and, unless left out, a trigger
    /// volume 1.5 times as wide around it.
    engine::SceneObject& trafficCar(const std::string& name, engine::Vec3 position, bool withTrigger = true) {
        const int layer = engine::layerFromName("Traffic");
        engine::SceneObject& root = engine::createObject(name);
        root.setLayer(layer);
        root.transform().setPosition(position);
        root.addComponent<engine::PhysicsBody>()->isKinematic = true;
        engine::SceneObject& bodyBox = engine::createObject("Body", &root);
        bodyBox.setLayer(layer);
        bodyBox.addComponent<engine::BoxCollider>()->size = {2, 1.5, 4.5};
        if (withTrigger) {
            engine::SceneObject& volume = engine::createObject("TriggerVolume", &root);
            volume.setLayer(layer);
            auto* trigger = volume.addComponent<engine::BoxCollider>();
            trigger->isTrigger = true;
            trigger->size = {3, 1.5, 4.5};
        }
        return root;
    }
    /// Puts a stand-in beside the car, `side` metres to its right (negative: left), at the
    /// car's height, and runs two frames: one to move it in the physics world, one in which
    /// the rays see it.
    void placeBeside(engine::SceneObject& car, double side) {
        const engine::Vec3 p = player().transform().position();
        car.transform().setPosition({p.x + side, p.y + 0.15, p.z});
        frames(2);
    }
    void removeFromSide(engine::SceneObject& car) {
        car.transform().setPosition({50, 0, -500});
        frames(2);
    }
};

/// Records the player handler's events while it lives.
struct EventRecorder {
    struct NearMiss {
        int score;
        Side side;
    };
    std::vector<NearMiss> nearMisses;
    int died = 0, completed = 0, spawned = 0;
    engine::SubscriptionId ids[4];

    EventRecorder() {
        ids[0] = PlayerHandler::nearMiss.subscribe(
            [this](PlayerHandler*, int score, Side side) { nearMisses.push_back({score, side}); });
        ids[1] = PlayerHandler::playerDied.subscribe([this](PlayerHandler*) { ++died; });
        ids[2] = PlayerHandler::missionCompleted.subscribe([this](PlayerHandler*) { ++completed; });
        ids[3] = PlayerHandler::playerSpawned.subscribe([this](PlayerHandler*) { ++spawned; });
    }
    ~EventRecorder() {
        PlayerHandler::nearMiss.unsubscribe(ids[0]);
        PlayerHandler::playerDied.unsubscribe(ids[1]);
        PlayerHandler::missionCompleted.unsubscribe(ids[2]);
        PlayerHandler::playerSpawned.unsubscribe(ids[3]);
    }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;
};


}  // namespace levelplay
