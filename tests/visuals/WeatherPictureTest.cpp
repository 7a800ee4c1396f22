// Small headless pictures of a road under each of the four lightings: the sky's gradient,
// the haze of the distance, a wet, white or dry road, rain and snow in the air, and what
// each quality level draws of them and of the shadows.

#include <gtest/gtest.h>

#include <tuple>

#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "support/Picture.h"
#include "visuals/Weather.h"

namespace visuals {
using Lighting = kit::RunState::Lighting;

namespace {

struct Picture : testsupport::Picture {
    /// Mean of a row band's red, green and blue, rows [y0, y1) over the middle half.
    std::array<double, 3> band(int y0, int y1) const {
        std::array<double, 3> sum{};
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = w / 4; x < 3 * w / 4; ++x, ++n)
                for (int c = 0; c < 3; ++c) sum[size_t(c)] += at(x, y)[size_t(c)];
        for (double& s : sum) s /= std::max(n, 1);
        return sum;
    }
    int differingPixels(const Picture& o, int threshold) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto a = at(x, y), b = o.at(x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > threshold) ++n;
            }
        return n;
    }
};

double luminance(const std::array<double, 3>& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

/// A grey road running away from a camera two metres above it, under a sun, with the
/// environment of one lighting; the horizon is the picture's middle row.
class RoadScene {
public:
    static constexpr int kW = 192, kH = 108;
    explicit RoadScene(Lighting lighting) {
        EXPECT_TRUE(engine::Window::startHeadlessDrawing(kW, kH));
        engine::SceneObject& cam = engine::createObject("Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 2, 0});
        auto* camera = cam.addComponent<engine::Camera>();
        camera->farClipPlane = 1000;
        camera->backgroundColor = engine::Color::black();
        // In 10 m tiles, as the game's road comes: the air is worked out at the corners.
        auto grey = std::make_shared<engine::Material>();
        grey->color = {0.3f, 0.3f, 0.32f, 1};
        for (int i = 0; i < 90; ++i) {
            engine::SceneObject& road = engine::createObject("Road");
            road.setLayer(9);
            road.transform().setPosition({0, 0, 5.0 + 10.0 * i});
            road.transform().setLocalScale({4, 1, 1});
            road.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:plane");
            road.addComponent<engine::MeshRenderer>()->materials = {grey};
        }
        engine::SceneObject& sun = engine::createObject("Sun");
        sun.transform().setRotation(engine::Quat::euler(50, 20, 0));
        light = sun.addComponent<engine::Light>();
        light->type = engine::LightType::Directional;
        env = engine::createObject("Environment").addComponent<engine::Environment>();
        env->ambientColor = {0.4f, 0.42f, 0.46f, 1};
        env->groundLayers = 1u << 9;
        applyWeather(weatherLook(lighting), *env);
    }
    Picture shoot() { return {testsupport::shoot(engine)}; }
    engine::Engine engine;
    engine::Light* light = nullptr;
    engine::Environment* env = nullptr;
};

}  // namespace

TEST(WeatherPicture, EachLightingShowsItsSkyRoadAndAir) {
    struct Case {
        Lighting lighting;
        bool falls;
    };
    std::array<std::array<double, 3>, 4> nearRoad{}, topSky{};
    for (Case c : {Case{Lighting::Day, false}, Case{Lighting::Night, false}, Case{Lighting::Rainy, true},
                   Case{Lighting::Snowy, true}}) {
        SCOPED_TRACE(static_cast<int>(c.lighting));
        RoadScene scene(c.lighting);
        // Time stands still between the two pictures, so the drops are where they were.
        const Picture withAir = scene.shoot();
        ASSERT_EQ(withAir.w, RoadScene::kW);
        const auto i = size_t(c.lighting);
        topSky[i] = withAir.band(0, 6);
        nearRoad[i] = withAir.band(RoadScene::kH - 10, RoadScene::kH);
        const auto horizonSky = withAir.band(RoadScene::kH / 2 - 8, RoadScene::kH / 2 - 3);
        const auto farRoad = withAir.band(RoadScene::kH / 2 + 1, RoadScene::kH / 2 + 3);
        const WeatherLook& look = weatherLook(c.lighting);
        // The sky runs from a paler horizon to its own colour overhead, and is no flat fill.
        EXPECT_NEAR(topSky[i][2], look.sky.b * 255, 40);
        EXPECT_GT(std::abs(luminance(horizonSky) - luminance(topSky[i])), 4);
        // Far road fades into the fog's colour: nearer it than the near road is.
        const std::array<double, 3> fog{look.fog.r * 255.0, look.fog.g * 255.0, look.fog.b * 255.0};
        auto dist = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        };
        EXPECT_LT(dist(farRoad, fog), dist(nearRoad[i], fog));
        // Rain and snow are in the air: without them the same frame differs in many pixels.
        auto* falling = scene.env->getComponent<engine::Precipitation>();
        ASSERT_EQ(falling != nullptr && falling->enabled(), c.falls);
        if (c.falls) {
            falling->setEnabled(false);
            const Picture clear = scene.shoot();
            EXPECT_GT(withAir.differingPixels(clear, 24), 60);
        }
    }
    const auto day = size_t(Lighting::Day), night = size_t(Lighting::Night), rain = size_t(Lighting::Rainy),
               snow = size_t(Lighting::Snowy);
    EXPECT_GT(topSky[day][2], topSky[day][0] + 60) << "a blue sky by day";
    EXPECT_LT(luminance(topSky[night]), 20) << "a dark sky at night";
    EXPECT_LT(luminance(nearRoad[rain]), luminance(nearRoad[day]) * 0.85) << "a wet road is darker";
    EXPECT_GT(luminance(nearRoad[snow]), luminance(nearRoad[day]) * 1.8) << "a snowy road is white";
    EXPECT_LT(std::max({nearRoad[snow][0], nearRoad[snow][1], nearRoad[snow][2]}) -
                  std::min({nearRoad[snow][0], nearRoad[snow][1], nearRoad[snow][2]}),
              30)
        << "and grey-white, not tinted";
}

TEST(WeatherPicture, SnowStaysWhereALampLightsPartOfTheRoad) {
    // A lamp over a small part of the road lights that part in passes of its own: they
    // must lay the snow too, so the lamp only ever brightens the picture.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        RoadScene scene(Lighting::Snowy);
        engine::Quality::setLevel(level);
        scene.env->getComponent<engine::Precipitation>()->setEnabled(false);  // flakes move between shots
        const Picture dark = scene.shoot();
        auto* lamp = engine::createObject("Lamp").addComponent<engine::Light>();
        lamp->transform().setPosition({0.5, 0.6, 7});
        lamp->range = 3;
        const Picture lit = scene.shoot();
        int darker = 0, brighter = 0;
        for (int y = 0; y < lit.h; ++y)
            for (int x = 0; x < lit.w; ++x) {
                const int before = dark.at(x, y)[1], after = lit.at(x, y)[1];
                darker += after < before - 8 ? 1 : 0;
                brighter += after > before + 8 ? 1 : 0;
            }
        EXPECT_EQ(darker, 0);
        EXPECT_GT(brighter, 20) << "the lamp lights the road";
    }
}

TEST(WeatherPicture, QualityLevelsDrawTheirShareOfTheRainAndTheShadows) {
    RoadScene scene(Lighting::Rainy);
    // A box standing on the road ahead that casts a shadow, under a sun behind it: from the
    // levels with a shadow map on, its shadow falls where the sun sends it, here towards the camera.
    scene.light->transform().setRotation(engine::Quat::euler(50, 160, 0));
    engine::SceneObject& box = engine::createObject("Box");
    box.transform().setPosition({0, 0.6, 8});
    box.transform().setLocalScale({1.2, 1.2, 1.2});
    box.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:cube");
    auto* caster = box.addComponent<engine::MeshRenderer>();
    for (int level = 0; level < static_cast<int>(engine::Quality::levels().size()); ++level) {
        SCOPED_TRACE(level);
        engine::Quality::setLevel(level);
        const engine::Quality::Level& q = engine::Quality::levels()[size_t(level)];
        auto* falling = scene.env->getComponent<engine::Precipitation>();
        falling->setEnabled(true);
        caster->castShadows = true;
        const Picture all = scene.shoot();
        falling->setEnabled(false);
        const Picture dry = scene.shoot();
        caster->castShadows = false;
        const Picture unshadowed = scene.shoot();
        const int drops = all.differingPixels(dry, 24);
        const int shade = dry.differingPixels(unshadowed, 12);
        EXPECT_EQ(drops > 0, q.precipitation > 0);
        EXPECT_EQ(shade > 10, q.shadows);
        if (level == 0) {
            EXPECT_LT(q.precipitation, 1.0) << "the lowest level draws fewer drops";
        }
    }
}

}  // namespace visuals

namespace visuals {

TEST(WeatherLamps, TheNightSwitchesTheStreetLampsOnAndTheDayLeavesThemDark) {
    for (auto [lighting, quality, lit, perVertex] :
         {std::tuple{Lighting::Night, 1, true, true}, std::tuple{Lighting::Night, 2, true, false},
          std::tuple{Lighting::Day, 1, false, false}, std::tuple{Lighting::Snowy, 2, false, false}}) {
        SCOPED_TRACE(static_cast<int>(lighting) * 10 + quality);
        engine::Engine engine;
        engine::Quality::setLevel(quality);
        engine::createObject("Flow").addComponent<kit::RunState>()->lighting = lighting;
        engine::SceneObject& air = engine::createObject("Environment");
        air.addComponent<engine::Environment>();
        air.addComponent<Weather>();
        auto* lamp = engine::createObject("Lamp").addComponent<engine::Light>();
        lamp->intensity = 0;
        auto* headLight = engine::createObject("HeadLight").addComponent<engine::Light>();
        headLight->intensity = 0;
        engine.runFrame();
        EXPECT_EQ(lamp->intensity > 0, lit);
        EXPECT_EQ(lamp->renderMode == engine::LightRenderMode::ForceVertex, perVertex);
        EXPECT_EQ(headLight->intensity, 0) << "only the street lamps";
        EXPECT_TRUE(air.getComponent<engine::Environment>()->sky);
    }
}

}  // namespace visuals
