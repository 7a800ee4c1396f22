// The quality levels' anti-aliasing: a slanted white edge on black comes out with hard
// stairs where a level has none, and with in-between greys along it where it has some.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"

namespace {

int inBetweenPixels(engine::Engine& engine) {
    auto path = std::filesystem::temp_directory_path() / "highway-aa-test.png";
    EXPECT_TRUE(engine::Window::requestScreenshot(path.string()));
    engine.runFrame();
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    int count = 0;
    for (int i = 0; data && i < w * h; ++i)
        if (data[i * 3] > 40 && data[i * 3] < 215) ++count;
    stbi_image_free(data);
    std::filesystem::remove(path);
    return count;
}

TEST(AntiAliasing, LevelsWithItSoftenASlantedEdgeAndTheRestKeepItHard) {
    engine::Engine engine;
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(160, 90));
    engine::SceneObject& cam = engine::createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>()->backgroundColor = engine::Color::black();
    engine::SceneObject& card = engine::createObject("Card");
    card.transform().setPosition({0, 0, 5});
    card.transform().setRotation(engine::Quat::euler(0, 0, 17));
    card.transform().setLocalScale({3, 3, 1});
    card.addComponent<engine::MeshFilter>()->mesh = engine::Mesh::load("builtin:quad");
    auto white = std::make_shared<engine::Material>();
    white->lit = false;
    card.addComponent<engine::MeshRenderer>()->materials = {white};
    const auto& levels = engine::Quality::levels();
    for (int level = 1; level < static_cast<int>(levels.size()); ++level) {
        SCOPED_TRACE(levels[size_t(level)].name);
        engine::Quality::setLevel(level);
        const bool smoothed = levels[size_t(level)].edgeSmoothing || levels[size_t(level)].multisamples > 0;
        const int greys = inBetweenPixels(engine);
        // The card's four edges run about 200 pixels in all.
        if (smoothed) EXPECT_GT(greys, 80);
        else EXPECT_LT(greys, 5);
    }
}

}  // namespace
