// Small headless pictures: which lights reach which layers and which way is right, the
// passes of small lamps, the pools lamps leave at Medium; where a lamp can reach
// and where its pool lies; the quality levels.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "engine/render/SceneDrawer.h"
#include "engine/render/WeatherDrawer.h"

#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"
#include "support/Picture.h"

namespace {

using testsupport::Picture;
using testsupport::shoot;

// Lets the box checks loop over x, y and z; an axis other than 0 or 1 gives z.
double component(engine::Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Puts a 2.5 m quad into the scene, unrotated, so it faces a camera that looks along +z. Each tile
// gets a material of its own, so changing one tile's emission leaves the others alone. Callers
// that need another size or angle change the returned object.
engine::SceneObject& tile(const char* name, engine::Vec3 at, int layer, engine::Color color) {
    engine::SceneObject& o = engine::createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(at);
    o.transform().setLocalScale({2.5, 2.5, 1});
    o.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:quad");
    auto m = std::make_shared<engine::Material>();
    m->color = color;
    o.addComponent<engine::MeshRenderer>()->materials = {m};
    return o;
}

// One scene is changed step by step and photographed after each change, so the order matters: the
// emission checks rely on the lamp having been switched off by its mask before them.
TEST(LightingRender, CullingMasksEmissionAndScreenSides) {
    engine::Engine engine;
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(320, 180));
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    auto* camera = cam.addComponent<engine::Camera>();
    camera->backgroundColor = engine::Color::black();
    camera->fieldOfView = 60;
    // Two white quads facing the camera, far from the origin: the left on layer 3, the right on layer 4.
    cam.transform().setPosition({0, 0, 50000});
    // At 4 m the 60 degree view shows about 39 pixels a metre, so the quads' centres fall near
    // columns 102 and 218. The samples at 100 and 220 are well inside them.
    tile("Left", {-1.5, 0, 50004}, 3, engine::Color::white());
    engine::SceneObject& right = tile("Right", {1.5, 0, 50004}, 4, engine::Color::white());
    // With black ambient light, whatever brightness shows up comes from the lamp or from emission.
    engine::createObject("Environment").addComponent<engine::Environment>()->ambientColor = engine::Color::black();
    engine::SceneObject& lamp = engine::createObject("Lamp");
    lamp.transform().setPosition({0, 0, 50002});
    auto* light = lamp.addComponent<engine::Light>();
    light->range = 10;
    light->intensity = 1.5;
    light->color = {1, 0.2f, 0.2f};

    // The mask holds one bit per layer. Bit 4 matches the right quad's layer; the left quad, on
    // layer 3, would need bit 3.
    light->cullingMask = 1u << 4;  // only the right quad
    Picture pic = shoot(engine);
    ASSERT_EQ(pic.w, 320);
    auto left = pic.at(100, 90), rightPx = pic.at(220, 90);
    EXPECT_LT(left[0], 10) << "the left quad's layer is not lit";
    EXPECT_GT(rightPx[0], 60) << "the right quad, on +x, is on the right of the picture and lit";
    EXPECT_GT(rightPx[0], rightPx[1] * 2) << "in the light's red";

    // The mask stays empty for the rest of the test, so the green measured below can only be the
    // material's own.
    light->cullingMask = 0;
    pic = shoot(engine);
    EXPECT_LT(pic.at(220, 90)[0], 10) << "an empty culling mask lights nothing";

    // Emission shows without any light, and only while switched on.
    auto own = right.getComponent<engine::MeshRenderer>()->material();
    // The colour alone must change nothing; the keyword below is what switches it on. Then 0.8 of
    // full green is about 204 of 255, above the 180 asked for.
    own->setColor("_EmissionColor", {0, 0.8f, 0});
    pic = shoot(engine);
    EXPECT_LT(pic.at(220, 90)[1], 10);
    own->enableKeyword("_EMISSION");
    pic = shoot(engine);
    EXPECT_GT(pic.at(220, 90)[1], 180);

    // A disabled renderer is not drawn; a camera that sees no layer draws the background.
    right.getComponent<engine::MeshRenderer>()->setEnabled(false);
    pic = shoot(engine);
    EXPECT_LT(pic.at(220, 90)[1], 10);
    // The one draw left is the left quad, which is still drawn although no light reaches it.
    EXPECT_EQ(engine::RenderStats::last().drawCalls, 1);
}

// Draw counts tell whether the lamp got a pass of its own, and pixels tell whether that pass
// touched the right surfaces. The same lamp is then moved and widened, and at last tried at the
// lowest level.
TEST(LightingRender, ASmallPixelLightIsAddedOverItsOwnPartOfTheViewOnly) {
    engine::Engine engine;
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(320, 180));
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>()->backgroundColor = engine::Color::black();
    engine::createObject("Environment").addComponent<engine::Environment>()->ambientColor = engine::Color::black();
    // A white wall that fills the view, and a small white card in front of its middle.
    engine::SceneObject& wall = tile("Wall", {0, 0, 20}, 0, engine::Color::white());
    wall.transform().setLocalScale({40, 40, 1});
    engine::SceneObject& card = tile("Card", {0, 0, 10}, 0, engine::Color::white());
    // At 10 m the card is under 5 pixels wide, about columns 158 to 162. So column 160 samples the
    // card and column 165 the wall just beside it.
    card.transform().setLocalScale({0.3, 0.3, 1});
    // A red lamp a metre before the wall's middle, reaching two metres: a small part of the view.
    engine::SceneObject& lamp = engine::createObject("Lamp");
    lamp.transform().setPosition({0, 0, 19});
    auto* light = lamp.addComponent<engine::Light>();
    // One metre from the wall, a reach of 2 m lights a circle of radius sqrt(4 - 1) = 1.73 m,
    // about 13 pixels. Column 165 is inside it and column 60 far outside. The card is 9 m from the
    // lamp.
    light->range = 2;
    light->intensity = 3;
    light->color = {1, 0, 0};
    light->renderMode = engine::LightRenderMode::ForcePixel;

    engine::Quality::setLevel(3);
    Picture pic = shoot(engine);
    ASSERT_EQ(pic.w, 320);
    EXPECT_EQ(engine::RenderStats::last().drawCalls, 3) << "the card, the wall, and the lamp added over the wall";
    EXPECT_GT(pic.at(165, 90)[0], 60) << "the wall is lit around the lamp";
    EXPECT_LT(pic.at(165, 90)[1], 10) << "in the lamp's red";
    EXPECT_LT(pic.at(60, 90)[0], 10) << "out of the lamp's reach the wall stays dark";
    // Guards the added pass against brightening whatever lies in its part of the screen: the card
    // covers the lit spot in the picture but is far from it in depth.
    EXPECT_LT(pic.at(160, 90)[0], 10) << "the card in front, out of reach, is not lit through the wall's pass";

    // A lamp by the camera that reaches the whole view is lit with each draw in one.
    lamp.transform().setPosition({0, 0, 5});
    // From z = 5 the card is 5 m away and the wall 15 m, both within 40 m. A separate pass would
    // save nothing here, so the count drops back to one draw per object.
    light->range = 40;
    light->intensity = 1;
    pic = shoot(engine);
    EXPECT_EQ(engine::RenderStats::last().drawCalls, 2);
    EXPECT_GT(pic.at(60, 90)[0], 20) << "a lamp that reaches far lights the wall everywhere";
    EXPECT_GT(pic.at(160, 90)[0], 20) << "and the card";

    // The lowest levels light per vertex: no pass of its own there either.
    lamp.transform().setPosition({0, 0, 19});
    light->range = 2;
    light->intensity = 3;
    // The small lamp is back at the wall where it took a third draw before, so only the level
    // explains the two draws now.
    engine::Quality::setLevel(0);
    pic = shoot(engine);
    EXPECT_EQ(engine::RenderStats::last().drawCalls, 2);
}

// The same two lamps are placed close together and then far apart. Draw counts show whether their
// passes were merged, and the colours show that merging loses neither lamp.
TEST(LightingRender, SmallLampsSideBySideShareOneAddedPassAndLampsApartTakeOneEach) {
    engine::Engine engine;
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(320, 180));
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>()->backgroundColor = engine::Color::black();
    engine::createObject("Environment").addComponent<engine::Environment>()->ambientColor = engine::Color::black();
    engine::SceneObject& wall = tile("Wall", {0, 0, 20}, 0, engine::Color::white());
    wall.transform().setLocalScale({40, 40, 1});
    // Makes the lamps alike except for name and colour. They have no position yet; the loop below
    // places them for each case.
    auto lamp = [](const char* name, engine::Color color) -> engine::SceneObject& {
        engine::SceneObject& o = engine::createObject(name);
        auto* light = o.addComponent<engine::Light>();
        light->range = 2;
        light->intensity = 3;
        light->color = color;
        light->renderMode = engine::LightRenderMode::ForcePixel;
        return o;
    };
    engine::SceneObject& red = lamp("Red", {1, 0, 0});
    engine::SceneObject& green = lamp("Green", {0, 1, 0});
    engine::Quality::setLevel(2);

    struct Case {
        double apart;  // metres between the lamps
        int draws;     // the wall and its added passes
    };
    // On the wall each lamp lights a circle of radius 1.73 m. With centres 1.6 m apart the circles
    // overlap and one added pass serves both; at 12 m there is a wide gap and each lamp needs its
    // own.
    for (const Case c : {Case{1.6, 2}, Case{12, 3}}) {
        red.transform().setPosition({-c.apart / 2, 0, 19});
        green.transform().setPosition({c.apart / 2, 0, 19});
        Picture pic = shoot(engine);
        ASSERT_EQ(pic.w, 320);
        EXPECT_EQ(engine::RenderStats::last().drawCalls, c.draws) << c.apart << " m apart";
        // Where each lamp meets the wall, at 7.8 pixels a metre.
        const int left = 160 - static_cast<int>(c.apart / 2 * 7.8), right = 160 + static_cast<int>(c.apart / 2 * 7.8);
        // For 1.6 m the offset is 0.8 * 7.8, cut to 6, giving columns 154 and 166. For 12 m it is
        // 46, giving 114 and 206.
        auto atRed = pic.at(left, 90), atGreen = pic.at(right, 90);
        EXPECT_GT(atRed[0], 60) << c.apart << " m apart: the red lamp lights its part of the wall";
        // Only the stronger colour is checked, because at 1.6 m apart each lamp also reaches the
        // spot in front of the other and mixes some of its colour in.
        EXPECT_GT(atRed[0], atRed[1]) << c.apart << " m apart";
        EXPECT_GT(atGreen[1], 60) << c.apart << " m apart: and the green one its own, in the same pass or not";
        EXPECT_GT(atGreen[1], atGreen[0]) << c.apart << " m apart";
        // Column 30 is 130 pixels from the middle, almost 17 m along the wall, while the lit
        // circles end less than 8 m out even in the wide case.
        EXPECT_LT(pic.at(30, 90)[0] + pic.at(30, 90)[1], 10) << "out of both lamps' reach the wall stays dark";
    }
}

// A car-sized box standing on a wide floor seen from above and behind, with a head lamp
// at its front that asks to be lit per pixel, and nothing else lighting the scene.
struct LampedCar {
    engine::SceneObject* car = nullptr;
    engine::Light* lamp = nullptr;
};
// Builds the whole scene, camera and environment included, so it is called once for each new
// engine. The argument decides whether the car's body casts a shadow, and with that whether the
// ground under its lamp is known.
LampedCar lampedCar(bool castsShadow) {
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>()->backgroundColor = engine::Color::black();
    // From 8 m up and 8 m back, looking 40 degrees down, the middle of the picture meets the floor
    // about 1.5 m ahead of the car's centre.
    cam.transform().setPosition({0, 8, -8});
    cam.transform().setRotation(engine::Quat::euler(40, 0, 0));
    engine::createObject("Environment").addComponent<engine::Environment>()->ambientColor = engine::Color::black();
    // The floor's only vertices are its far corners: a lamp lit per vertex barely shows on it.
    engine::SceneObject& floor = tile("Floor", {0, 0, 10}, 0, engine::Color::white());
    floor.transform().setRotation(engine::Quat::euler(90, 0, 0));
    floor.transform().setLocalScale({60, 60, 1});
    engine::SceneObject& car = engine::createObject("Car");
    engine::SceneObject& bodyObject = engine::createObject("Body", &car);
    // Half of the 1.4 m height, so the box's underside rests exactly on the floor at y = 0.
    bodyObject.transform().setLocalPosition({0, 0.7, 0});
    bodyObject.transform().setLocalScale({1.8, 1.4, 4});
    bodyObject.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:cube");
    auto paint = std::make_shared<engine::Material>();
    paint->color = {0.1f, 0.1f, 0.1f, 1};
    auto* body = bodyObject.addComponent<engine::MeshRenderer>();
    body->materials = {paint};
    body->castShadows = castsShadow;
    engine::SceneObject& lampObject = engine::createObject("HeadLamp", &car);
    // The body ends at z = 2, so the lamp sits 5 cm in front of it and its beam does not start
    // inside the box.
    lampObject.transform().setLocalPosition({0, 0.8, 2.05});
    lampObject.transform().setLocalRotation(engine::Quat::euler(10, 0, 0));
    auto* light = lampObject.addComponent<engine::Light>();
    light->type = engine::LightType::Spot;
    // A half angle of 45 degrees added to the 10 degree dip puts the beam's lower edge 55 degrees
    // down, so it meets the floor close to the car.
    light->spotAngle = 90;
    light->range = 30;
    light->intensity = 1;
    light->renderMode = engine::LightRenderMode::ForcePixel;
    return {&car, light};
}

// Each case compares two pictures of one scene, with the lamp off and on, so the difference in
// draws and brightness is the lamp's alone.
TEST(LightingRender, MediumLeavesALampsBeamOnTheGroundItsCarStandsOn) {
    struct Case {
        int level;
        bool castsShadow;  // the lamp's car marks the ground it stands on
        bool pool;
    };
    // Only level 1 with a known ground gets a pool. Level 0 has none, the second case at level 1
    // lacks the ground, and level 2 lights the lamp per pixel instead.
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{1, false, false}, Case{2, true, false}}) {
        engine::Engine engine;
        ASSERT_TRUE(engine::Window::startHeadlessDrawing(320, 180));
        engine::Light* lamp = lampedCar(c.castsShadow).lamp;
        engine::Quality::setLevel(c.level);
        const engine::Quality::Level& q = engine::Quality::current();
        const std::string what = q.name + (c.castsShadow ? "" : ", no ground known");
        EXPECT_FALSE(q.lampPools && q.pixelLighting) << what << ": a level lights lamps per pixel or pools them";
        lamp->intensity = 0;
        const Picture dark = shoot(engine);
        // Saved before the second picture, because last() reports the most recent frame.
        const int darkDraws = engine::RenderStats::last().drawCalls;
        lamp->intensity = 3;
        const Picture lit = shoot(engine);
        ASSERT_GT(lit.w, 0);
        // A pool costs exactly one more draw, and without one the lamp adds no draw at all. That
        // holds at level 2 too, where its light must come with the draws already there.
        EXPECT_EQ(engine::RenderStats::last().drawCalls, darkDraws + (c.pool ? 1 : 0)) << what;
        // The ground just ahead of the car, and beside it behind.
        const int x = lit.w / 2, y = lit.h / 3;
        // The sample at a third of the height meets the floor about 6 m ahead of the car's centre,
        // some 4 m beyond the lamp. The one near the lower left corner is about 5 m behind the
        // centre and 6 m to the left.
        if (c.pool) {
            EXPECT_GT(lit.at(x, y)[0], dark.at(x, y)[0] + 30) << what << ": the beam lies on the road ahead";
            EXPECT_LT(lit.at(lit.w / 8, lit.h - 5)[0], 10) << what << ": and nowhere behind";
        } else if (!q.pixelLighting) {
            // The margin of 5 leaves room for the little light that reaches the floor through its
            // corner vertices. With pixel lighting neither branch applies, and the draw count is
            // the only check.
            EXPECT_LT(lit.at(x, y)[0], dark.at(x, y)[0] + 5) << what << ": no pool at the lowest level, nor where the ground is not known";
        }
    }
}

// Checks the pool's geometry directly, without drawing. lampPool() returns whether there is a pool
// and fills in the quads, which are looked at only when it returns true.
TEST(LampPools, TheBeamLiesWhereTheConeMeetsTheGroundAndTheGlowBelowTheLamp) {
    engine::Engine engine;
    engine::SceneObject& o = engine::createObject("Lamp");
    auto* light = o.addComponent<engine::Light>();
    light->range = 30;
    light->intensity = 1;
    const double groundY = 0;
    struct Case {
        const char* what;
        engine::LightType type;
        double height, pitch, yaw;  // m above the ground; degrees down, and round from +z
        bool pool;
    };
    const Case cases[] = {
        {"a head lamp dipped 10 degrees", engine::LightType::Spot, 0.6, 10, 0, true},
        {"turned to the right", engine::LightType::Spot, 0.6, 10, 90, true},
        {"pointing straight down", engine::LightType::Spot, 0.6, 90, 0, true},
        {"a point lamp", engine::LightType::Point, 0.8, 0, 0, true},
        {"below the ground", engine::LightType::Spot, -0.2, 10, 0, false},
        {"higher than its reach", engine::LightType::Point, 31, 0, 0, false},
        {"a cone that never comes down", engine::LightType::Spot, 0.6, -80, 0, false},
    };
    // One lamp is reused for all cases, so type, angle, position and rotation are set anew each
    // time.
    for (const Case& c : cases) {
        light->type = c.type;
        light->spotAngle = 90;
        o.transform().setPosition({2, groundY + c.height, 5});
        o.transform().setRotation(engine::Quat::euler(c.pitch, c.yaw, 0));
        engine::LampPool pool;
        ASSERT_EQ(engine::lampPool(*light, groundY, pool), c.pool) << c.what;
        if (!c.pool) continue;
        EXPECT_GT(pool.strength, 0) << c.what;
        const engine::Vec3 below{2, groundY, 5};
        // Two shapes are expected: a single round pool for a point lamp or one aimed straight
        // down, and a row of widening pieces along the heading for the other spots.
        if (c.type == engine::LightType::Point || c.pitch >= 90) {
            ASSERT_EQ(pool.quadCount, 1) << c.what;
            const auto& corners = pool.quads[0].corners;
            for (const engine::Vec3& p : corners) EXPECT_DOUBLE_EQ(p.y, groundY) << c.what << ": flat on the ground";
            EXPECT_NEAR(distance((corners[0] + corners[2]) * 0.5, below), 0, 1e-9) << c.what << ": round, right below the lamp";
            // Opposite corners of a square with half side R are sqrt(8) * R apart, so the division
            // gives R. It is 0.8 of the circle where the lamp's reach meets the ground: for 0.8 m
            // up and a range of 30, 0.8 * 29.99, about 23.99 m.
            EXPECT_NEAR(distance(corners[0], corners[2]) / std::sqrt(8.0), 0.8 * std::sqrt(30 * 30 - c.height * c.height), 1e-6)
                << c.what;
            continue;
        }
        // Ahead of the lamp along its heading and centred on it, from where its lower edge
        // meets the ground (45 and 10 degrees down, 0.6 m up) to seven tenths of a third of
        // its range, widening as it goes.
        const engine::Vec3 heading = o.transform().rotation() * engine::Vec3::forward();
        // The heading without its downward part, so distances along it are measured on the ground.
        // For the lamp turned 90 degrees this is +x, which catches a pool that ignores the turn.
        const engine::Vec3 flat = engine::Vec3{heading.x, 0, heading.z}.normalized();
        // Starts as an inside-out interval that the first corner replaces. The width starts at
        // zero, so the first piece must have some width as well.
        double from = 1e9, to = -1e9, lastWidth = 0;
        for (int q = 0; q < pool.quadCount; ++q) {
            const auto& corners = pool.quads[size_t(q)].corners;
            for (const engine::Vec3& p : corners) {
                EXPECT_DOUBLE_EQ(p.y, groundY) << c.what << ": flat on the ground";
                from = std::min(from, dot(p - below, flat)), to = std::max(to, dot(p - below, flat));
            }
            // The upward part of each cross product is a corner's signed distance sideways from
            // the heading line. The two cancel when corners 0 and 1 lie equally far to its left
            // and right.
            EXPECT_NEAR(dot(cross(corners[0] - below, flat) + cross(corners[1] - below, flat), engine::Vec3{0, 1, 0}), 0, 1e-6)
                << c.what << ": centred on the heading";
            const double width = distance(corners[2], corners[3]);
            EXPECT_GT(width, lastWidth) << c.what << ": each piece wider than the one before";
            lastWidth = width;
        }
        // The near end is 0.6 / tan(55 degrees), about 0.42 m ahead of the lamp.
        EXPECT_NEAR(from, 0.6 / std::tan(55 * engine::kDeg2Rad), 1e-6) << c.what;
        // The far end is 7.35 m for this range of 30.
        EXPECT_NEAR(to, 0.7 * 0.35 * 30, 1e-6) << c.what;
    }
    light->intensity = 0;
    engine::LampPool pool;
    EXPECT_FALSE(engine::lampPool(*light, groundY, pool)) << "a lamp that is off leaves none";
}

// Sky, horizon, fog and background each have a colour of their own, so one pixel tells which of
// them was drawn. There is nothing in the scene to cover the view.
TEST(LightingRender, BelowTheHorizonAnEmptyViewShowsTheFogsColourNotTheBackground) {
    engine::Engine engine;
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(160, 90));
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>()->backgroundColor = engine::Color::black();
    auto* env = engine::createObject("Environment").addComponent<engine::Environment>();
    env->sky = true;
    env->skyColor = {0, 0, 1, 1};
    env->horizonColor = {0, 1, 0, 1};
    env->fogColor = {0.8f, 0.4f, 0, 1};
    struct Case {
        double pitch, roll;  // degrees down, and tilted
        bool skyAtTop;
    };
    // The 60 degree view spans 30 degrees up and down from its middle. At 25 degrees down a strip
    // of 5 degrees of sky remains at the top; at 89 degrees even the top edge looks 59 degrees
    // below the horizon.
    for (const Case c : {Case{0, 0, true}, Case{25, 0, true}, Case{10, 20, true}, Case{89, 0, false}}) {
        cam.transform().setRotation(engine::Quat::euler(c.pitch, 0, c.roll));
        Picture pic = shoot(engine);
        ASSERT_EQ(pic.w, 160);
        // Both ends of the bottom row are sampled besides its middle, since a tilted camera lifts
        // one corner towards the horizon. With 20 degrees of tilt and 10 of pitch that corner is
        // still below it.
        for (int x : {0, 80, 159}) {
            const auto bottom = pic.at(x, 89);
            // The fog colour in 8 bits: 0.8 * 255 = 204 and 0.4 * 255 = 102, with no blue.
            EXPECT_NEAR(bottom[0], 204, 2) << c.pitch << "/" << c.roll << " at " << x;
            EXPECT_NEAR(bottom[1], 102, 2) << c.pitch << "/" << c.roll << " at " << x;
            EXPECT_EQ(bottom[2], 0) << c.pitch << "/" << c.roll << " at " << x;
        }
        const auto top = pic.at(80, 0);
        // Blue and green are added up so that any mix of sky and horizon colour passes, as the top
        // may lie just above the horizon.
        if (c.skyAtTop) EXPECT_GT(top[2] + top[1], top[0] + 50) << c.pitch << ": the sky overhead";
        else EXPECT_NEAR(top[0], 204, 2) << c.pitch << ": looking down, only the fog's colour";
    }
}

// First compares boxes with values worked out by hand, then tests a tilted cone with sampled
// points. It works on prepared lights directly, so no engine or window is needed.
TEST(LightReach, ASpotLightReachesTheBoxOfItsConeInsideItsRange) {
    using engine::Vec3;
    const double r = 10;
    struct Case {
        const char* what;
        Vec3 direction;
        double spotAngle;  // degrees; 0 for a point light
        Vec3 lo, hi;       // the box around a light at the origin
    };
    // A cone reaches r * sin(half angle) to the side: 7.07 m for the 90 degree spot and 1.74 m for
    // the 20 degree one. Past a half turn it reaches the full range sideways, and for 240 degrees
    // also r * 0.5 = 5 m backwards, as cos(120 degrees) is -0.5.
    const double s45 = r * std::sqrt(0.5), s10 = r * std::sin(10 * engine::kDeg2Rad);
    const Case cases[] = {
        {"point light", {0, 0, 1}, 0, {-r, -r, -r}, {r, r, r}},
        {"wide spot ahead", {0, 0, 1}, 90, {-s45, -s45, 0}, {s45, s45, r}},
        {"narrow spot down", {0, -1, 0}, 20, {-s10, -r, -s10}, {s10, 0, s10}},
        {"spot wider than a half turn", {1, 0, 0}, 240, {-r * 0.5, -r, -r}, {r, r, r}},
    };
    for (const Case& c : cases) {
        engine::PreparedLight l{};
        l.position = {0, 0, 0};
        l.direction = c.direction;
        l.range = r;
        // No cosine is below -1, so -2 lets every direction pass the cone test and marks a light
        // without a cone.
        l.cosHalfAngle = c.spotAngle > 0 ? std::cos(c.spotAngle * 0.5 * engine::kDeg2Rad) : -2.0;
        const engine::Bounds box = engine::lightReach(l);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(component(box.min(), axis), component(c.lo, axis), 1e-9) << c.what << ", axis " << axis;
            EXPECT_NEAR(component(box.max(), axis), component(c.hi, axis), 1e-9) << c.what << ", axis " << axis;
        }
    }

    // Every lit point of a tilted cone lies in its box, and the box is no bigger than that.
    engine::PreparedLight tilted{};
    tilted.position = {3, -2, 7};
    tilted.direction = Vec3{0.3, -0.5, 0.8}.normalized();
    tilted.range = r;
    tilted.cosHalfAngle = std::cos(35 * engine::kDeg2Rad);
    const engine::Bounds box = engine::lightReach(tilted);
    // Starts as a box of no size at the lamp, because the cone's tip belongs to the reach although
    // no sample falls exactly on it.
    engine::Bounds seen{tilted.position, {}};
    uint32_t seed = 12345;
    // A small generator that wraps around at 32 bits and is scaled to the range from -1 up to, but
    // not including, 1. The fixed seed gives the same points on every run, so a failure can be
    // repeated.
    auto uniform = [&seed] { return (seed = seed * 1664525u + 1013904223u) / 4294967296.0 * 2 - 1; };
    for (int i = 0; i < 40000; ++i) {
        const Vec3 way = Vec3{uniform(), uniform(), uniform()};
        // Points outside the unit ball are dropped to keep the directions even, and those near its
        // centre because they have no usable direction. What is left must also lie within the
        // cone.
        if (way.length() > 1 || way.length() < 1e-3 || dot(way.normalized(), tilted.direction) < tilted.cosHalfAngle)
            continue;
        // Half of them on the far end of the range, where the box's faces are touched.
        const Vec3 p = tilted.position + way.normalized() * (i % 2 ? r : r * way.length());
        EXPECT_TRUE(box.contains(p)) << p.x << " " << p.y << " " << p.z;
        seen.encapsulate(p);
    }
    // Random points only come close to the outermost ones, hence the quarter metre of slack.
    // Together with contains() above this bounds the box from both sides: not too small and not
    // much too big.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(component(box.min(), axis), component(seen.min(), axis), 0.25) << axis;
        EXPECT_NEAR(component(box.max(), axis), component(seen.max(), axis), 0.25) << axis;
    }
}

TEST(Quality, SixLevelsFromLowThatStartAtMediumAndDifferInWhatTheyDraw) {
    engine::Engine engine;
    const auto& levels = engine::Quality::levels();
    // Stops the test if the count is off, since the lines below index into the list.
    ASSERT_EQ(levels.size(), 6u);
    // The settings' three buttons choose the first three by number.
    EXPECT_EQ(levels[0].name, "Low");
    EXPECT_EQ(levels[1].name, "Medium");
    EXPECT_EQ(levels[2].name, "High");
    EXPECT_EQ(engine::Quality::current().name, "Medium") << "a game starts at medium";
    // Gathers the settings that decide what is drawn into one value, so that two levels can be
    // compared at once.
    auto drawn = [](const engine::Quality::Level& l) {
        return std::tuple(l.resolutionScale, l.pixelLightCount, l.particles, l.lensFlares, l.projectors, l.trails,
                          l.pixelLighting, l.pixelSun);
    };
    // Compares each level with the one below it: resolution and pixel lights may stay equal but
    // never fall, and at least one of the gathered settings has to differ.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].resolutionScale, levels[i - 1].resolutionScale);
        EXPECT_GE(levels[i].pixelLightCount, levels[i - 1].pixelLightCount);
        EXPECT_NE(drawn(levels[i]), drawn(levels[i - 1])) << levels[i].name;
    }
    engine::Quality::setLevel(4);
    EXPECT_EQ(engine::Quality::level(), 4);
    // Numbers past either end are brought back to the nearest level: 9 becomes 5 and -3 becomes 0.
    engine::Quality::setLevel(9);
    EXPECT_EQ(engine::Quality::level(), 5);
    engine::Quality::setLevel(-3);
    EXPECT_EQ(engine::Quality::level(), 0);
}

}  // namespace
