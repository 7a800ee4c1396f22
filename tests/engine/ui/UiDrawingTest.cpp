// The interface as drawn: plain panels and their labels in one draw, each in its own colour.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "UiFixture.h"
#include "platform/rendering.h"

namespace {

struct UiDrawing : uitest::UiFixture {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;

    void shoot() {
        auto path = std::filesystem::temp_directory_path() / "highway-ui-drawing-test.png";
        ASSERT_TRUE(engine::Window::requestScreenshot(path.string()));
        engine.runFrame();
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(data, nullptr);
        rgb.assign(data, data + w * h * 3);
        stbi_image_free(data);
        std::filesystem::remove(path);
    }
    /// Red, green and blue at a screen pixel, rows from the top.
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = &rgb[size_t((y * w + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

TEST_F(UiDrawing, PanelsAndTheirLabelsGoInOneDrawInTheirOwnColours) {
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(1280, 720));
    engine::SceneObject& root = canvas("Hud");
    rect(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    const struct {
        const char* name;
        double x;
        engine::Color color;
    } panels[] = {{"Red", -300, {1, 0, 0, 1}}, {"Green", 0, {0, 1, 0, 1}}, {"Blue", 300, {0, 0, 1, 1}}};
    for (const auto& p : panels) {
        engine::Image* panel = image(root, p.name, {p.x, 0}, {200, 100});
        panel->color = p.color;
        engine::SceneObject& label = engine::createObject("Label", &panel->object());
        rect(label, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* text = label.addComponent<engine::Text>();
        text->text = "W";
        text->font = "DejaVuSans-Bold";
        text->fontSize = 60;
        text->alignment = engine::TextAnchor::MiddleCenter;
    }
    engine.runFrame();
    shoot();
    ASSERT_EQ(w, 1280);
    EXPECT_EQ(engine::RenderStats::last().drawCalls, 1);
    for (const auto& p : panels) {
        const int cx = 640 + static_cast<int>(p.x);
        const std::array<int, 3> want = {int(p.color.r * 255), int(p.color.g * 255), int(p.color.b * 255)};
        // A corner of the panel, away from its label, is the panel's colour exactly.
        EXPECT_EQ(at(cx - 90, 320), want) << p.name;
        EXPECT_EQ(at(cx + 90, 400), want) << p.name;
        // The white label shows over it: somewhere in its middle all three channels are high.
        bool label = false;
        for (int y = 340; y < 380 && !label; ++y)
            for (int x = cx - 25; x < cx + 25 && !label; ++x) {
                const auto c = at(x, y);
                label = c[0] > 200 && c[1] > 200 && c[2] > 200;
            }
        EXPECT_TRUE(label) << p.name << "'s label";
    }
    EXPECT_EQ(at(640, 100), (std::array<int, 3>{0, 0, 0})) << "nothing drawn outside the panels";
}

}  // namespace
