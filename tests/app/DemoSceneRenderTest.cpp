// The demo scene drawn headless into a PNG, checked for what a player would see where.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "app/ComponentRegistry.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/window.h"

namespace app {

namespace {

// The demo scene runs for sixty frames on a 640 by 360 headless surface, and the last frame is
// saved as a PNG and read back with stb_image. Named spots are then averaged over small boxes and
// put to colour tests that leave room for shading, and the title is found by counting nearly white
// pixels. The coordinates are tied to this picture size and to the scene's layout, so changing
// either means measuring them again.
struct Pixel {
    int r, g, b;
};

TEST(DemoScene, RendersTheRoadCarAndHudHeadless) {
    registerDemoComponents();
    engine::Engine engine;
    ASSERT_TRUE(engine::Window::startHeadlessDrawing(640, 360));
    ASSERT_TRUE(engine.loadSceneFile("scenes/demo"));
    engine.runFrames(59);
    auto path = std::filesystem::temp_directory_path() / "highway-demo-test.png";
    // The request comes before the frame that fulfils it: 59 frames have run, and the 60th is the
    // one captured.
    ASSERT_TRUE(engine::Window::requestScreenshot(path.string()));
    engine.runFrame();
    EXPECT_GT(engine::RenderStats::last().drawCalls, 10);

    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, which is what the offsets
    // times 3 below rely on. n receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    // The mean colour of a small box, rows from the top.
    auto at = [&](int x, int y) {
        long r = 0, g = 0, b = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                // The centre of the sky box at 320, 40 lies at (40 * 640 + 320) * 3 = byte 77760.
                // There is no bounds check, so a spot must stay at least 2 pixels from every edge.
                const unsigned char* p = data + ((y + dy) * w + (x + dx)) * 3;
                r += p[0], g += p[1], b += p[2];
            }
        return Pixel{int(r / 25), int(g / 25), int(b / 25)};
    };
    struct Region {
        const char* what;
        int x, y;
        bool (*looks)(Pixel);
    } regions[] = {
        {"blue sky", 320, 40, [](Pixel p) { return p.b > 180 && p.b > p.r + 50; }},
        {"green grass", 30, 200, [](Pixel p) { return p.g > p.r + 20 && p.g > p.b + 20; }},
        {"grey asphalt", 360, 300, [](Pixel p) { return std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12 && p.r > 30 && p.r < 130; }},
        {"the red car", 320, 218, [](Pixel p) { return p.r > 140 && p.g < 70 && p.b < 70; }},
        {"the blue button", 533, 344, [](Pixel p) { return p.b > 170 && p.r < 80; }},
        {"the yellow speed bar", 30, 310, [](Pixel p) { return p.r > 200 && p.g > 150 && p.b < 80; }},
        {"the slider's blue fill", 30, 332, [](Pixel p) { return p.b > 200 && p.r < 90; }},
    };
    for (const Region& r : regions) {
        Pixel p = at(r.x, r.y);
        EXPECT_TRUE(r.looks(p)) << r.what << " at " << r.x << ", " << r.y << ": " << p.r << " " << p.g << " " << p.b;
    }
    // The title is white text on the sky.
    int white = 0;
    // The area is 138 by 20, 2760 pixels, of which more than 100 must be nearly white. Each
    // comparison adds 1 or 0.
    for (int y = 10; y < 30; ++y)
        for (int x = 12; x < 150; ++x) {
            const unsigned char* p = data + (y * w + x) * 3;
            white += p[0] > 235 && p[1] > 235 && p[2] > 235;
        }
    EXPECT_GT(white, 100) << "the title's letters";
    stbi_image_free(data);
    std::filesystem::remove(path);
}

}  // namespace

}  // namespace app
