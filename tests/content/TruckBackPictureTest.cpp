// The backs of the traffic trucks at night, seen from the car behind in a scene with no light
// at all: what shows is what glows. Their tail and clearance lamps glow red, the clearance
// lamps up where the load's back is, and their reflective tape and plates shine; by day the
// same dark scene shows nothing of them.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ComponentRegistry.h"
#include "kit/RunState.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "platform/world.h"
#include "traffic/TrafficCar.h"

namespace {

using Lighting = kit::RunState::Lighting;

struct Glow {
    int redHigh = 0;   ///< glowing red pixels above the camera's eye height
    int redLow = 0;    ///< and below it
    int shining = 0;   ///< bright pixels that are not red: tape and plates
};

class TruckBackPicture : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr int kW = 320, kH = 240;
    TruckBackPicture() { app::registerGameComponents(); }

    /// The truck at the origin facing +z, the camera 6 m behind its back at 1.8 m, looking
    /// along the road, under `lighting`, with no ambient light, sun or sky.
    Glow look(Lighting lighting) {
        EXPECT_TRUE(engine::Window::startHeadlessDrawing(kW, kH));
        engine::SceneObject& run = engine::createObject("GamePlay");
        run.setActive(false);
        run.addComponent<kit::RunState>()->lighting = lighting;
        run.setActive(true);
        auto* env = engine::createObject("Environment").addComponent<engine::Environment>();
        env->ambientColor = engine::Color::black();

        engine::SceneObject* truck = engine::instantiate(engine::TemplateRef{std::string("templates/") + GetParam()},
                                                         engine::Vec3::zero(), engine::Quat::identity());
        EXPECT_NE(truck, nullptr);
        if (!truck) return {};
        auto* car = truck->getComponent<traffic::TrafficCar>();
        car->maximumSpeed = 0;  // stands where it was put
        const double back = truck->getComponent<engine::BoxCollider>()->bounds().min().z;

        engine::SceneObject& cam = engine::createObject("Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 1.8, back - 6});
        auto* camera = cam.addComponent<engine::Camera>();
        camera->backgroundColor = engine::Color::black();

        engine.runFrames(90);  // the lamps ease to their night glow
        const auto path = std::filesystem::temp_directory_path() / "highway-truck-back-test.png";
        EXPECT_TRUE(engine::Window::requestScreenshot(path.string()));
        engine.runFrame();
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        std::filesystem::remove(path);
        EXPECT_NE(data, nullptr);
        if (!data) return {};
        Glow g;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = data + (y * w + x) * 3;
                const int r = p[0], gr = p[1], b = p[2];
                const bool red = r > 90 && gr < r / 3 && b < r / 3;
                if (red) (y < h / 2 ? g.redHigh : g.redLow) += 1;
                else if (r + gr + b > 150) ++g.shining;
            }
        stbi_image_free(data);
        for (engine::SceneObject* o : {&run, &env->object(), truck, &cam}) engine::destroy(o);
        engine.runFrame();
        return g;
    }

    engine::Engine engine;
};

}  // namespace

TEST_P(TruckBackPicture, ShowsItsLampsAndReflectorsAtNightAndNothingByDay) {
    const Glow night = look(Lighting::Night);
    EXPECT_GT(night.redLow, 20) << "the tail lamps and the red of the marker plates";
    EXPECT_GT(night.redHigh, 8) << "clearance lamps where the top of the back is";
    EXPECT_GT(night.shining, 30) << "reflective tape and plates";

    const Glow day = look(Lighting::Day);
    EXPECT_EQ(day.redHigh + day.redLow, 0);
    EXPECT_EQ(day.shining, 0);
}

INSTANTIATE_TEST_SUITE_P(Trucks, TruckBackPicture, ::testing::Values("TrafficCar12", "TrafficCar13", "TrafficCar14"));
