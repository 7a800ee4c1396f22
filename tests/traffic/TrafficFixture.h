#pragma once
// A headless engine on the game's content with what traffic and road streaming read of a
// level: a main camera, the flow controller, lane markers and a traffic pool over the
// small traffic template of the test fixtures.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "kit/RunState.h"
#include "kit/HighwaySettings.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "app/ComponentRegistry.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPool.h"

namespace traffic {

using Mode = kit::RunState::Mode;
using DayOrNight = kit::RunState::Lighting;

class StreamingTest : public ::testing::Test {
protected:
    StreamingTest() { app::registerGameComponents(); }

    /// One frame is one physics step (0.02 s), so tests can count either.
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.fixedFrameTime = 0.02;
        return c;
    }
    engine::Engine engine{config()};

    /// The traffic template of the fixtures: a 2 x 1.5 x 4.5 m body at y = 0.75, top speed
    /// 20 m/s, two head, brake and signal lights, four wheel models.
    engine::TemplateRef trafficTemplate{
        std::filesystem::relative(HIGHWAY_TRAFFIC_FIXTURES "/TrafficCar1", engine.config().contentDir).string()};

    void SetUp() override { engine::Time::setFixedDeltaTime(0.02); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame();
    }

    engine::SceneObject& camera(double z = 0) {
        engine::SceneObject& o = engine::createObject("Main Camera");
        o.setTag("MainCamera");
        o.addComponent<engine::Camera>();
        o.transform().setPosition({0, 5, z});
        cameraObject = &o;
        return o;
    }
    void moveCamera(double z) { cameraObject->transform().setPosition({0, 5, z}); }

    kit::RunState& handler(Mode mode = Mode::OneWay, DayOrNight light = DayOrNight::Day) {
        engine::SceneObject& o = engine::createObject("GamePlay");
        o.setActive(false);
        auto* h = o.addComponent<kit::RunState>();
        h->mode = mode;
        h->lighting = light;
        o.setActive(true);
        return *h;
    }

    /// A pool with lane markers at `laneX` and `copies` copies of the fixture template. The
    /// copies are made before the first frame; run one frame to have them.
    TrafficPool& pool(const std::vector<double>& laneX, int copies) {
        engine::SceneObject& o = engine::createObject("Traffic");
        auto* p = o.addComponent<TrafficPool>();
        for (size_t i = 0; i < laneX.size(); ++i) {
            engine::SceneObject& lane = engine::createObject("Lane" + std::to_string(i));
            lane.transform().setPosition({laneX[i], 0, 0});
            p->laneMarkers.emplace_back(&lane);
        }
        TrafficTemplate entry;
        entry.trafficCar = trafficTemplate;
        entry.frequency = copies;
        p->carTemplates.push_back(entry);
        return *p;
    }

    /// Takes a parked car out of the pool and puts it on the road by hand, as the pool does.
    TrafficCar& drive(TrafficPool& p, size_t index, int lane, double z, double maximumSpeed = 20) {
        TrafficCar& car = *p.pooledCars.at(index);
        car.object().setActive(true);
        car.currentLane = lane;
        const double x = p.laneMarkers.at(lane)->transform().position().x;
        car.transform().setPositionAndRotation({x, 0.75, z}, engine::Quat::identity());
        car.object().sendMessage("OnReAligned");
        car.maximumSpeed = maximumSpeed;
        return car;
    }

    /// The layer the kit gives traffic cars.
    static int trafficLayer() {
        const kit::HighwaySettings* kit = kit::HighwaySettings::instance();
        return std::bit_width(kit ? kit->trafficCarsLayer : engine::layerBit(8)) - 1;
    }

    engine::SceneObject* cameraObject = nullptr;
};


}  // namespace traffic
