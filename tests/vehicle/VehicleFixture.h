#pragma once
// A headless engine on the game's content, and cars built in code the way the car
// templates are built: a body with a box, a centre-of-mass marker, four wheels with the
// engine's physics wheel and a CarWheel each, the controller on the root.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "app/ComponentRegistry.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleSettings.h"
#include "vehicle/CarWheel.h"

namespace vehicle {

/// The tuning a test car is built with; the rest are the controller's defaults.
struct TestCarOptions {
    std::string name = "Car";
    std::string tag = "Untagged";
    double mass = 1500;                  ///< kg
    double maxSpeed = 220;               ///< km/h
    double engineTorque = 2000;          ///< N m
    CarController::DriveLayout drive = CarController::DriveLayout::RWD;
    engine::Vec3 position{0, 0.6, 0};
    engine::Quat rotation = engine::Quat::identity();
    /// Inputs are the test's: the keyboard does not write them.
    bool canControl = false;
    bool withWheels = true;
    /// A visible body mesh on a child "Body", there from creation as in a template.
    std::shared_ptr<engine::Mesh> bodyMesh;
    /// Any other template values, set before the car is created.
    std::function<void(CarController&)> tune;
};

struct CarParts {
    CarController* car = nullptr;
    engine::PhysicsBody* body = nullptr;
    CarWheel* wheels[4] = {};  // front left, front right, rear left, rear right
    engine::SceneObject& object() const { return car->object(); }
};

class VehicleTest : public ::testing::Test {
protected:
    VehicleTest() : VehicleTest(config()) {}
    /// On another content folder; see levelsConfig().
    explicit VehicleTest(engine::EngineConfig c) : engine(std::move(c)) { app::registerGameComponents(); }

    /// One frame is one physics step (0.02 s), so tests can count either.
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.fixedFrameTime = 0.02;
        return c;
    }
    /// The fixtures' project whose build scenes 0 to 12 are all one empty scene, so a test can
    /// stand in any level. It has no records: the game's own are read first and stay loaded
    /// for the process.
    static engine::EngineConfig levelsConfig() {
        static const bool loaded = [] {
            engine::Engine game;
            VehicleSettings::instance();
            return true;
        }();
        (void)loaded;
        engine::EngineConfig c = config();
        c.contentDir = HIGHWAY_VEHICLE_FIXTURES "/levels";
        return c;
    }
    engine::Engine engine;

    /// Builds the car inactive, wires it, then activates it so every part is created together.
    CarParts makeCar(const TestCarOptions& tuning = {}) {
        using namespace engine;
        CarParts parts;
        SceneObject& root = createObject(tuning.name);
        root.setActive(false);
        root.setTag(tuning.tag);
        root.transform().setPositionAndRotation(tuning.position, tuning.rotation);
        parts.body = root.addComponent<PhysicsBody>();
        parts.body->mass = tuning.mass;
        auto* box = root.addComponent<BoxCollider>();
        box->size = {1.8, 0.7, 4.2};
        box->center = {0, 0.5, 0};
        SceneObject& com = createObject("COM", &root);
        com.transform().setLocalPosition({0, 0.1, 0});

        auto* car = root.addComponent<CarController>();
        car->tuning.maxSpeed = tuning.maxSpeed;
        car->tuning.engineTorque = tuning.engineTorque;
        car->tuning.driveLayout = tuning.drive;
        car->canControl = tuning.canControl;
        car->centreOfMass = &com;
        if (tuning.bodyMesh) createObject("Body", &root).addComponent<MeshFilter>()->mesh = tuning.bodyMesh;
        if (tuning.withWheels) {
            const Vec3 corners[4] = {{-0.8, 0, 1.4}, {0.8, 0, 1.4}, {-0.8, 0, -1.4}, {0.8, 0, -1.4}};
            const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
            for (int i = 0; i < 4; ++i) {
                SceneObject& o = createObject(names[i], &root);
                o.transform().setLocalPosition(corners[i]);
                Wheel* w = o.addComponent<Wheel>();
                w->radius = 0.35;
                w->suspensionDistance = 0.2;
                w->suspensionSpring = {35000, 4500, 0.5};
                parts.wheels[i] = o.addComponent<CarWheel>();
            }
            car->frontLeftWheel = parts.wheels[0];
            car->frontRightWheel = parts.wheels[1];
            car->rearLeftWheel = parts.wheels[2];
            car->rearRightWheel = parts.wheels[3];
        }
        if (tuning.tune) tuning.tune(*car);
        root.setActive(true);
        parts.car = car;
        return parts;
    }

    engine::SceneObject& flatRoad(double length = 6000) {
        using namespace engine;
        SceneObject& road = createObject("Road");
        road.transform().setPosition({0, -0.5, length / 2 - 100});
        road.addComponent<BoxCollider>()->size = {200, 1, length};
        return road;
    }

    /// Runs frames for `seconds` of game time.
    void run(double seconds) {
        const auto frames = static_cast<int64_t>(seconds / engine.config().fixedFrameTime + 0.5);
        engine.runFrames(frames);
    }
    /// Runs `n` frames, each exactly one physics step.
    void steps(int n) { engine.runFrames(n); }
};


}  // namespace vehicle
