// The shadow map of the cars: the box it covers, fitted round the casters and kept on the
// world's texel grid; and small headless pictures of a car on a road, its shadow from the
// map at the levels that have one and a footprint below them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "engine/render/ShadowMap.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "support/Picture.h"

namespace {

using engine::Bounds;
using engine::ShadowBox;
using engine::Vec3;

/// The casters' extent across the light, in its axes.
struct Span {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
};
Span spanOf(const ShadowBox& box, const std::vector<Bounds>& casters) {
    Span s;
    for (const Bounds& b : casters)
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 p{b.center.x + ((corner & 1) ? b.extents.x : -b.extents.x),
                         b.center.y + ((corner & 2) ? b.extents.y : -b.extents.y),
                         b.center.z + ((corner & 4) ? b.extents.z : -b.extents.z)};
            s.x0 = std::min(s.x0, dot(p, box.right)), s.x1 = std::max(s.x1, dot(p, box.right));
            s.y0 = std::min(s.y0, dot(p, box.up)), s.y1 = std::max(s.y1, dot(p, box.up));
        }
    return s;
}

/// How far a value lies from the nearest whole number of steps.
double offGrid(double v, double step) { return std::abs(v / step - std::round(v / step)); }

TEST(ShadowBoxFit, HoldsTheCastersWithARimOnTheWorldsTexelGrid) {
    const Vec3 sun = Vec3{-0.4, -0.8, 0.45}.normalized();
    const std::vector<Bounds> cars = {{{1.8, 0.7, 20003.2}, {1.8, 1.4, 4.2}}, {{-1.9, 0.8, 20014.6}, {2.0, 1.6, 4.6}}};
    ShadowBox box;
    ASSERT_TRUE(engine::fitShadowBox(sun, cars, 512, nullptr, box));
    EXPECT_NEAR(dot(box.forward, sun), 1, 1e-12);
    EXPECT_NEAR(dot(box.right, box.up), 0, 1e-12);
    const Span s = spanOf(box, cars);
    // Two empty texels at least on every side, and not much more than the casters need.
    EXPECT_GE(s.x0 - box.x0, 2 * box.texelX());
    EXPECT_GE(box.x0 + box.width - s.x1, 2 * box.texelX());
    EXPECT_GE(s.y0 - box.y0, 2 * box.texelY());
    EXPECT_GE(box.y0 + box.height - s.y1, 2 * box.texelY());
    EXPECT_LT(box.width, (s.x1 - s.x0) * std::sqrt(2.0) * 1.05);
    EXPECT_LT(box.height, (s.y1 - s.y0) * std::sqrt(2.0) * 1.05);
    EXPECT_LT(offGrid(box.x0, box.texelX()), 1e-6);
    EXPECT_LT(offGrid(box.y0, box.texelY()), 1e-6);
    // The depth runs over the casters, the nearest corner to the light first.
    EXPECT_LT(box.nearDepth, box.farDepth);

    // The texture matrix takes a caster's corner into the map and the box's corner to 0.
    const Vec3 origin{2, 3, 20000};
    const engine::Mat4 m = engine::shadowTextureMatrix(box, origin);
    const Vec3 corner = box.right * box.x0 + box.up * box.y0 + box.forward * box.nearDepth;
    const Vec3 atCorner = m.transformPoint(corner - origin);
    EXPECT_NEAR(atCorner.x, 0, 1e-9);
    EXPECT_NEAR(atCorner.y, 0, 1e-9);
    EXPECT_NEAR(atCorner.z, 0, 1e-9);
    for (const Bounds& b : cars) {
        const Vec3 c = m.transformPoint(b.center - origin);
        EXPECT_GT(c.x, 0);
        EXPECT_LT(c.x, 1);
        EXPECT_GT(c.y, 0);
        EXPECT_LT(c.y, 1);
        EXPECT_GT(c.z, 0);
        EXPECT_LT(c.z, 1);
    }
}

TEST(ShadowBoxFit, KeepsItsTexelsAsTheCastersMoveALittle) {
    const Vec3 sun = Vec3{0.3, -0.7, 0.6}.normalized();
    std::vector<Bounds> cars = {{{0, 0.7, 100}, {1.8, 1.4, 4.2}}, {{3.5, 0.7, 112}, {1.8, 1.4, 4.2}}};
    ShadowBox first;
    ASSERT_TRUE(engine::fitShadowBox(sun, cars, 512, nullptr, first));
    ShadowBox box = first;
    // Driving on together, a few centimetres a frame: the box follows in whole texels and
    // keeps its size, so the shadows do not crawl.
    for (int frame = 1; frame <= 200; ++frame) {
        for (Bounds& b : cars) b.center.z += 0.037;
        ShadowBox next;
        ASSERT_TRUE(engine::fitShadowBox(sun, cars, 512, &box, next));
        ASSERT_EQ(next.width, first.width) << frame;
        ASSERT_EQ(next.height, first.height) << frame;
        ASSERT_LT(offGrid(next.x0 - first.x0, first.texelX()), 1e-6) << frame;
        ASSERT_LT(offGrid(next.y0 - first.y0, first.texelY()), 1e-6) << frame;
        box = next;
    }
    // One car pulling a little way apart keeps the size it fits; once the other is gone the
    // box shrinks to the one car, and a wider spread grows it at once.
    ShadowBox apart;
    cars[1].center.z += 1.0;
    ASSERT_TRUE(engine::fitShadowBox(sun, cars, 512, &box, apart));
    EXPECT_EQ(apart.width, box.width);
    ShadowBox alone;
    ASSERT_TRUE(engine::fitShadowBox(sun, {cars[0]}, 512, &apart, alone));
    EXPECT_LT(alone.width * alone.height, apart.width * apart.height * 0.5);
    ShadowBox wide;
    cars[1].center.x += 30;
    ASSERT_TRUE(engine::fitShadowBox(sun, cars, 512, &alone, wide));
    const Span s = spanOf(wide, cars);
    EXPECT_GE(s.x0 - wide.x0, 2 * wide.texelX());
    EXPECT_GE(wide.x0 + wide.width - s.x1, 2 * wide.texelX());
    // A box for another light or another size of map starts afresh.
    ShadowBox other;
    ASSERT_TRUE(engine::fitShadowBox(Vec3{0, -1, 0}, cars, 512, &wide, other));
    EXPECT_NEAR(dot(other.forward, Vec3{0, -1, 0}), 1, 1e-12);
    EXPECT_GE(spanOf(other, cars).x0 - other.x0, 2 * other.texelX());
}

TEST(ShadowBoxFit, NothingToFit) {
    ShadowBox box;
    EXPECT_FALSE(engine::fitShadowBox(Vec3{0, -1, 0}, {}, 512, nullptr, box));
    EXPECT_FALSE(engine::fitShadowBox(Vec3{}, {{{0, 0, 0}, {1, 1, 1}}}, 512, nullptr, box));
    EXPECT_FALSE(engine::fitShadowBox(Vec3{0, -1, 0}, {{{0, 0, 0}, {1, 1, 1}}}, 4, nullptr, box));
}

// ---- Pictures -------------------------------------------------------------------

struct Picture : testsupport::Picture {
    /// Mean green over the pixels within `r` of (x, y), rows from the top.
    double around(int x, int y, int r = 1) const {
        double sum = 0;
        int n = 0;
        for (int v = std::max(0, y - r); v <= std::min(h - 1, y + r); ++v)
            for (int u = std::max(0, x - r); u <= std::min(w - 1, x + r); ++u, ++n)
                sum += rgb[size_t((v * w + u) * 3 + 1)];
        return n ? sum / n : 0;
    }
};

/// A grey road seen from above and behind a car-sized box standing on it, under a sun.
class CarOnRoad {
public:
    static constexpr int kW = 320, kH = 200;
    CarOnRoad() {
        EXPECT_TRUE(engine::Window::startHeadlessDrawing(kW, kH));
        engine::SceneObject& cam = engine::createObject("Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 7, -4});
        cam.transform().setRotation(engine::Quat::euler(35, 0, 0));
        camera = cam.addComponent<engine::Camera>();
        camera->farClipPlane = 300;
        camera->backgroundColor = engine::Color::black();
        auto grey = std::make_shared<engine::Material>();
        grey->color = {0.5f, 0.5f, 0.5f, 1};
        for (int i = 0; i < 10; ++i) {
            engine::SceneObject& road = engine::createObject("Road");
            road.transform().setPosition({0, 0, -5.0 + 10.0 * i});
            road.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:plane");
            road.addComponent<engine::MeshRenderer>()->materials = {grey};
        }
        car = addCar({0, 0, 6});
        cars = {car};
        engine::SceneObject& s = engine::createObject("Sun");
        sun = s.addComponent<engine::Light>();
        sun->type = engine::LightType::Directional;
        engine::createObject("Environment").addComponent<engine::Environment>()->ambientColor = {0.3f, 0.3f, 0.3f, 1};
    }
    /// A body 1.8 m wide, 1.3 m tall and 4.2 m long on the road.
    engine::MeshRenderer* addCar(Vec3 at) {
        engine::SceneObject& body = engine::createObject("Car");
        body.transform().setPosition(at + Vec3{0, 0.65, 0});
        body.transform().setLocalScale({1.8, 1.3, 4.2});
        body.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:cube");
        auto* r = body.addComponent<engine::MeshRenderer>();
        auto red = std::make_shared<engine::Material>();
        red->color = {0.7f, 0.1f, 0.1f, 1};
        r->materials = {red};
        r->castShadows = true;
        return r;
    }
    Picture shoot() { return {testsupport::shoot(engine)}; }
    /// How much darker the road at a world point is with the cars' shadows than without.
    double shade(const Picture& with, const Picture& without, Vec3 world) const {
        const Vec3 s = camera->worldToScreenPoint(world);
        const int x = int(s.x), y = kH - 1 - int(s.y);
        EXPECT_TRUE(x >= 2 && x < kW - 2 && y >= 2 && y < kH - 2) << world.x << " " << world.z;
        return without.around(x, y) - with.around(x, y);
    }
    void castShadows(bool on) {
        for (engine::MeshRenderer* r : cars) r->castShadows = on;
    }
    engine::Engine engine;
    engine::Camera* camera = nullptr;
    engine::MeshRenderer* car = nullptr;
    std::vector<engine::MeshRenderer*> cars;
    engine::Light* sun = nullptr;
};

TEST(ShadowMapPicture, TheMapShadowsTheRoadBesideTheCarFromHighUp) {
    // A sun from the right, 40 degrees up: the car's shadow falls on the road to its left,
    // as far again as the roof is high. Its footprint stays close under it.
    CarOnRoad scene;
    scene.sun->transform().setRotation(engine::Quat::euler(40, -90, 0));
    const Vec3 beyondFootprint{-2.3, 0, 6}, besideCar{-1.2, 0, 6}, sunSide{1.6, 0, 6};
    for (int level = 0; level < static_cast<int>(engine::Quality::levels().size()); ++level) {
        SCOPED_TRACE(level);
        engine::Quality::setLevel(level);
        const bool mapped = engine::Quality::levels()[size_t(level)].shadowMapSize > 0;
        scene.castShadows(true);
        const Picture with = scene.shoot();
        scene.castShadows(false);
        const Picture without = scene.shoot();
        ASSERT_EQ(with.w, CarOnRoad::kW);
        const double far = scene.shade(with, without, beyondFootprint), near = scene.shade(with, without, besideCar);
        if (mapped) {
            // The road in the car's shadow is lit by the sky alone: about half as bright here.
            EXPECT_GT(far, 25);
            EXPECT_GT(near, 25);
        } else {
            EXPECT_LT(std::abs(far), 3) << "no shadow past the footprint";
            EXPECT_GT(near, 15) << "the footprint";
        }
        EXPECT_LT(std::abs(scene.shade(with, without, sunSide)), 3) << "the sunny side stays lit";
    }
}

TEST(ShadowMapPicture, FootprintsOnlyWhereTheMapDoesNotReach) {
    // Looking straight down on the car under a sun high behind it: the map's shadow lies under
    // the car, its footprint spreads a little past its sides. Seen from high above through a
    // long lens, the car is out of the map's reach and keeps the footprint at every level; so
    // it does under a sun at the horizon, whose shadows would run too long for the map.
    CarOnRoad scene;
    engine::Transform& cam = scene.camera->transform();
    cam.setRotation(engine::Quat::euler(90, 0, 0));
    const double nearHeight = 20, farHeight = nearHeight + engine::ShadowMap::kReach + 20, nearFov = 25;
    const double farFov = 2 * std::atan(std::tan(nearFov * 0.5 * engine::kDeg2Rad) * nearHeight / farHeight) /
                          engine::kDeg2Rad;
    const Vec3 besideCar{1.0, 0, 6};
    for (auto [level, fromAfar, sunUp, footprint] :
         {std::tuple{1, false, 80, true}, std::tuple{2, false, 80, false}, std::tuple{1, true, 80, true},
          std::tuple{2, true, 80, true}, std::tuple{2, false, 8, true}}) {
        SCOPED_TRACE(level * 10 + (fromAfar ? 1 : 0) + sunUp * 100);
        engine::Quality::setLevel(level);
        scene.sun->transform().setRotation(engine::Quat::euler(sunUp, 0, 0));
        cam.setPosition({0, fromAfar ? farHeight : nearHeight, 6});
        scene.camera->fieldOfView = fromAfar ? farFov : nearFov;
        scene.castShadows(true);
        const Picture with = scene.shoot();
        scene.castShadows(false);
        const Picture without = scene.shoot();
        if (footprint) {
            EXPECT_GT(scene.shade(with, without, besideCar), 2.5);
        } else {
            EXPECT_LT(std::abs(scene.shade(with, without, besideCar)), 1.5);
        }
    }
}

}  // namespace
