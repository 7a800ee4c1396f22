// A small headless picture: which lights reach which layers, and which way is right.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"

namespace {

struct Picture {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    /// Red, green and blue at a pixel, rows from the top.
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = &rgb[size_t((y * w + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

Picture shoot(engine::Engine& engine) {
    auto path = std::filesystem::temp_directory_path() / "highway-lighting-test.png";
    EXPECT_TRUE(engine::Window::requestScreenshot(path.string()));
    engine.runFrame();
    Picture pic;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &n, 3);
    if (data) pic.rgb.assign(data, data + pic.w * pic.h * 3);
    stbi_image_free(data);
    std::filesystem::remove(path);
    return pic;
}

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
    tile("Left", {-1.5, 0, 50004}, 3, engine::Color::white());
    engine::SceneObject& right = tile("Right", {1.5, 0, 50004}, 4, engine::Color::white());
    engine::createObject("Environment").addComponent<engine::Environment>()->ambientColor = engine::Color::black();
    engine::SceneObject& lamp = engine::createObject("Lamp");
    lamp.transform().setPosition({0, 0, 50002});
    auto* light = lamp.addComponent<engine::Light>();
    light->range = 10;
    light->intensity = 1.5;
    light->color = {1, 0.2f, 0.2f};

    light->cullingMask = 1u << 4;  // only the right quad
    Picture pic = shoot(engine);
    ASSERT_EQ(pic.w, 320);
    auto left = pic.at(100, 90), rightPx = pic.at(220, 90);
    EXPECT_LT(left[0], 10) << "the left quad's layer is not lit";
    EXPECT_GT(rightPx[0], 60) << "the right quad, on +x, is on the right of the picture and lit";
    EXPECT_GT(rightPx[0], rightPx[1] * 2) << "in the light's red";

    light->cullingMask = 0;
    pic = shoot(engine);
    EXPECT_LT(pic.at(220, 90)[0], 10) << "an empty culling mask lights nothing";

    // Emission shows without any light, and only while switched on.
    auto own = right.getComponent<engine::MeshRenderer>()->material();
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
    EXPECT_EQ(engine::RenderStats::last().drawCalls, 1);
}

TEST(Quality, SixNamedLevelsThatScaleTheDrawing) {
    engine::Engine engine;
    const auto& levels = engine::Quality::levels();
    ASSERT_EQ(levels.size(), 6u);
    EXPECT_EQ(levels.front().name, "VeryLow");
    EXPECT_EQ(levels.back().name, "Ultra");
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GE(levels[i].resolutionScale, levels[i - 1].resolutionScale);
        EXPECT_GE(levels[i].pixelLightCount, levels[i - 1].pixelLightCount);
    }
    engine::Quality::setLevel(1);
    EXPECT_EQ(engine::Quality::level(), 1);
    engine::Quality::setLevel(9);
    EXPECT_EQ(engine::Quality::level(), 5);
    engine::Quality::setLevel(-3);
    EXPECT_EQ(engine::Quality::level(), 0);
}

}  // namespace
