// The level HUD template: what the level code expects of its layout, and one headless picture
// of it during a time-attack run, checked for the readouts where a player looks for them.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "levelplay/LevelFlow.h"
#include "levelplay/PlayerHandler.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "app/ComponentRegistry.h"
#include "levelplay/DrivingHud.h"

namespace levelplay {
using namespace engine;

namespace {

const TemplateRef kCanvas{"templates/KX_GameplayCanvas"};

TEST(GameplayCanvas, HoldsWhatTheLevelCodeLooksFor) {
    app::registerGameComponents();
    engine::Engine engine;
    SceneObject* canvas = instantiate(kCanvas);
    ASSERT_NE(canvas, nullptr);
    canvas->setName("KX_GameplayCanvas");
    // Pausing hides the first 12 children; the scaler's 1 x 1 reference pushes the HUD away at the end.
    EXPECT_GE(canvas->childCount(), 12);
    auto* scaler = canvas->getComponent<CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode, CanvasScaleMode::ScaleWithScreenSize);

    auto* hud = canvas->getComponent<DrivingHud>();
    ASSERT_NE(hud, nullptr);
    for (const Ref<Text>* t : {&hud->score, &hud->timeLeft, &hud->combo, &hud->speed, &hud->distance, &hud->highSpeed,
                               &hud->oppositeDirection})
        EXPECT_TRUE(*t) << "a readout is missing";
    EXPECT_TRUE(hud->bombSlider);
    EXPECT_TRUE(hud->comboBadge && hud->highSpeedBadge && hud->oppositeDirectionBadge && hud->timeAttackBadge)
        << "every badge has its image";
    EXPECT_NE(hud->comboBadge.get(), hud->oppositeDirectionBadge.get());

    // The health levels read a slider with a popup text first and the percentage fifth.
    SceneObject* health = canvas->findChild("HealthSlider");
    ASSERT_NE(health, nullptr);
    EXPECT_NE(health->getComponent<Slider>(), nullptr);
    ASSERT_GE(health->childCount(), 5);
    EXPECT_NE(health->child(0)->getComponent<Text>(), nullptr);
    EXPECT_NE(health->child(4)->getComponent<Text>(), nullptr);
    EXPECT_GE(health->siblingIndex(), 12) << "a resume must not show the bar the other levels hid";
    EXPECT_NE(canvas->findChild("Change Camera"), nullptr);
    EXPECT_NE(canvas->findChild("DistancePanel/TD"), nullptr);

    // Every badge parks fully off screen 500 units to its side on the narrowest phone screen.
    hud->bombSlider->object().setActive(true);  // laid out only when shown
    Ui::layout();
    const double parked = 500 * canvas->getComponent<Canvas>()->scaleFactor();
    for (Image* badge : {hud->comboBadge.get(), hud->oppositeDirectionBadge.get()}) {
        RectTransform::Rect r = badge->rectTransform()->screenRect();
        EXPECT_LT(r.x + r.width, parked) << badge->name();
    }
    RectTransform::Rect r = hud->highSpeedBadge->rectTransform()->screenRect();
    EXPECT_GT(r.x, Window::width() - parked);
    r = hud->bombRect->screenRect();
    EXPECT_LT(r.x + r.width, parked);
}

struct Pixel {
    int r, g, b;
};

TEST(GameplayCanvas, ShowsTheRunsNumbersWhereThePlayerLooks) {
    app::registerGameComponents();
    engine::Engine engine;
    ASSERT_TRUE(Window::startHeadlessDrawing(640, 360));
    SceneObject& flowObject = createObject("GamePlay");
    auto* flow = flowObject.addComponent<LevelFlow>();
    ASSERT_NE(instantiate(kCanvas), nullptr);
    engine.runFrame();
    flow->run().mode = LevelFlow::Mode::TimeAttack;

    SceneObject& car = createObject("Playercar1(Clone)");
    car.setActive(false);
    auto* player = car.addComponent<PlayerHandler>();
    player->score = 48213;
    player->speed = 187;
    player->timeLeft = 119.6;
    player->combo = 4;
    player->oppositeDirectionCurrent = 1.5;
    PlayerHandler::playerSpawned(player);
    engine.runFrames(90);  // the badges settle

    auto path = std::filesystem::temp_directory_path() / "highway-hud-test.png";
    ASSERT_TRUE(Window::requestScreenshot(path.string()));
    engine.runFrame();
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    auto px = [&](int x, int y) {
        const unsigned char* p = data + (y * w + x) * 3;
        return Pixel{p[0], p[1], p[2]};
    };
    // Rows from the top; at 640 x 360 one canvas unit is half a pixel.
    auto count = [&](int x0, int y0, int x1, int y1, bool (*looks)(Pixel)) {
        int k = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) k += looks(px(x, y));
        return k;
    };
    auto white = [](Pixel p) { return p.r > 225 && p.g > 225 && p.b > 225; };
    auto timeRed = [](Pixel p) { return p.r > 150 && p.g < 70 && p.b < 70; };
    auto comboPurple = [](Pixel p) { return p.b > 150 && p.r > 80 && p.r < 150 && p.g < 90; };
    auto overspeedRed = [](Pixel p) { return p.r > 160 && p.g < 60 && p.b < 60; };
    auto wrongWayOrange = [](Pixel p) { return p.r > 200 && p.g > 90 && p.g < 170 && p.b < 60; };
    struct Region {
        const char* what;
        int x0, y0, x1, y1;
        bool (*looks)(Pixel);
        int atLeast, atMost;
    } regions[] = {
        {"the score's digits, top centre", 260, 20, 380, 47, white, 150, 3000},
        {"the time panel under the score", 280, 58, 360, 80, timeRed, 400, 5000},
        {"the time's digits on it", 290, 60, 360, 80, white, 60, 3000},
        {"the speed's digits, bottom centre", 290, 320, 350, 348, white, 60, 3000},
        {"the combo badge slid in, left", 12, 90, 120, 120, comboPurple, 1500, 5000},
        {"the wrong-way badge slid in under it", 12, 132, 120, 160, wrongWayOrange, 1500, 5000},
        {"no overspeed badge while there is no overspeed, right", 520, 90, 630, 120, overspeedRed, 0, 20},
    };
    for (const Region& r : regions) {
        int k = count(r.x0, r.y0, r.x1, r.y1, r.looks);
        EXPECT_GE(k, r.atLeast) << r.what;
        EXPECT_LE(k, r.atMost) << r.what;
    }
    stbi_image_free(data);
    // HIGHWAY_KEEP_SCREENSHOT=1 keeps the picture for a look at the layout.
    if (!std::getenv("HIGHWAY_KEEP_SCREENSHOT")) std::filesystem::remove(path);
}

}  // namespace

}  // namespace levelplay
