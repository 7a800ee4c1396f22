// Layout of rectangles: anchors, pivots, stretching, the canvas scaler, and fill amounts.

#include <cmath>

#include "UiFixture.h"

namespace {

using engine::Vec2;
using uitest::UiFixture;

// Small interface trees are laid out on a 1280 × 720 screen and compared with rectangles worked
// out by hand, with y growing upwards from the bottom left. One parameterised test covers a single
// rectangle in a plain canvas; the fixture tests add nesting, moves made through the transform,
// canvas scaling, fill amounts and text wrapping. Most positions are read after a frame has run
// the layout, while the last test turns that off and relies on the query itself to do it.
struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pos, size, pivot;
    double x, y, width, height;  // expected screen rectangle on a 1280 × 720 screen, scale 1
};

// UiFixture is a plain test fixture, so the parameter interface is mixed in beside it to make it
// usable with TEST_P.
class RectLayout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectangleOnTheScreen) {
    const LayoutCase& c = GetParam();
    engine::SceneObject& root = canvas("Canvas");
    engine::SceneObject& o = engine::createObject("Element", &root);
    auto* rt = rect(o, c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot);
    engine.runFrame();
    engine::RectTransform::Rect r = rt->screenRect();
    EXPECT_NEAR(r.x, c.x, 1e-6) << c.what;
    EXPECT_NEAR(r.y, c.y, 1e-6) << c.what;
    EXPECT_NEAR(r.width, c.width, 1e-6) << c.what;
    EXPECT_NEAR(r.height, c.height, 1e-6) << c.what;
    // The transform carries the pivot's screen position.
    EXPECT_NEAR(o.transform().position().x, c.x + c.width * c.pivot.x, 1e-6) << c.what;
    EXPECT_NEAR(o.transform().position().y, c.y + c.height * c.pivot.y, 1e-6) << c.what;
}

// Size is the anchors' span of the parent plus the size given, and the pivot lands at the anchor
// point plus the offset. For the stretched box the width is 1280 - 40 = 1240 and x is 640 - 620 =
// 20. For the top strip the pivot is at 720 - 30 = 690, so the bottom edge is 690 - 30 = 660.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(LayoutCase{"centred", {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {100, 50}, {0.5, 0.5}, 590, 335, 100, 50},
                      LayoutCase{"top-left corner, pivot top-left", {0, 1}, {0, 1}, {20, -10}, {200, 40}, {0, 1}, 20, 670, 200, 40},
                      LayoutCase{"bottom-right, pivot bottom-right", {1, 0}, {1, 0}, {-20, 20}, {210, 72}, {1, 0}, 1050, 20, 210, 72},
                      LayoutCase{"stretched with margins", {0, 0}, {1, 1}, {0, 0}, {-40, -20}, {0.5, 0.5}, 20, 10, 1240, 700},
                      LayoutCase{"stretched across the top", {0, 1}, {1, 1}, {0, -30}, {0, 60}, {0.5, 0.5}, 0, 660, 1280, 60},
                      LayoutCase{"pivot off centre moves the box", {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {100, 100}, {0, 0}, 640, 360, 100, 100}));

TEST_F(UiFixture, ChildrenLayOutInsideTheirParentAndFollowItsTurn) {
    engine::SceneObject& root = canvas("Canvas");
    engine::SceneObject& panel = engine::createObject("Panel", &root);
    rect(panel, {0, 0}, {0, 0}, {100, 100}, {200, 100}, {0, 0});
    engine::SceneObject& child = engine::createObject("Child", &panel);
    // The panel covers 100 to 300 across and 100 to 200 up. The child hangs from its top right
    // corner (300, 200), so its own top right pivot is at (290, 190) and its box starts at (270,
    // 170).
    auto* rt = rect(child, {1, 1}, {1, 1}, {-10, -10}, {20, 20}, {1, 1});
    engine.runFrame();
    auto r = rt->screenRect();
    EXPECT_NEAR(r.x, 270, 1e-6);
    EXPECT_NEAR(r.y, 170, 1e-6);

    // A quarter turn of the panel about its pivot carries the child round with it.
    panel.transform().setLocalEulerAngles({0, 0, 90});
    engine.runFrame();
    // This gives the pivot, not a corner of the box. The child's pivot was (190, 90) away from the
    // panel's; a quarter turn anticlockwise makes that (-90, 190), which lands on (10, 290).
    engine::Vec2 p = rt->screenPosition();
    EXPECT_NEAR(p.x, 100 - 90, 1e-6);
    EXPECT_NEAR(p.y, 100 + 190, 1e-6);
}

TEST_F(UiFixture, MovingTheTransformMovesTheAnchoredPosition) {
    engine::SceneObject& root = canvas("Canvas");
    engine::SceneObject& a = engine::createObject("A", &root);
    auto* ra = rect(a, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {50, 50});
    engine.runFrame();
    // The centre anchor is at (640, 360), so a position of (700, 400) must come back as an offset
    // of (60, 40).
    a.transform().setPosition({700, 400, 0});
    engine.runFrame();
    EXPECT_NEAR(ra->anchoredPosition.x, 60, 1e-6);
    EXPECT_NEAR(ra->anchoredPosition.y, 40, 1e-6);
    // The layout in that frame must keep the new position rather than pull the element back to its
    // old anchor offset.
    EXPECT_NEAR(a.transform().position().x, 700, 1e-6);
}

TEST_F(UiFixture, CanvasScalerMatchesWidthHeightOrBetween) {
    engine::SceneObject& root = canvas("Canvas");
    auto* scaler = root.addComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {640, 720};
    struct Case {
        // The width ratio is 1280 / 640 = 2 and the height ratio 720 / 720 = 1. Halfway between
        // them is the geometric mean, the square root of 2, not the average of 1.5.
        double match, factor;
    } cases[] = {{0, 2.0}, {1, 1.0}, {0.5, std::sqrt(2.0)}};
    for (const Case& c : cases) {
        scaler->matchWidthOrHeight = c.match;
        // No frame runs inside the loop, so the factor has to follow the scaler's current fields
        // when it is asked for.
        EXPECT_NEAR(root.getComponent<engine::Canvas>()->scaleFactor(), c.factor, 1e-9) << "match " << c.match;
    }
    scaler->matchWidthOrHeight = 0;
    engine::SceneObject& o = engine::createObject("Corner", &root);
    // At factor 2 the offset of (10, -10) becomes 20 pixels right and 20 down, the width 200, and
    // the top edge 720 - 20 = 700.
    auto* rt = rect(o, {0, 1}, {0, 1}, {10, -10}, {100, 20}, {0, 1});
    engine.runFrame();
    auto r = rt->screenRect();
    EXPECT_NEAR(r.x, 20, 1e-6);
    EXPECT_NEAR(r.width, 200, 1e-6);
    EXPECT_NEAR(r.y + r.height, 700, 1e-6);
}

TEST_F(UiFixture, AOneByOneReferenceResolutionPushesTheHudOffScreen) {
    engine::SceneObject& root = canvas("KX_GameplayCanvas");
    auto* scaler = root.addComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5;
    struct Element {
        Vec2 anchor, pos, size, pivot;
    } hud[] = {{{0, 1}, {20, -20}, {300, 60}, {0, 1}},    // score, top left
               {{1, 1}, {-20, -20}, {200, 60}, {1, 1}},   // time, top right
               {{0, 0}, {30, 30}, {150, 150}, {0, 0}},    // left button
               {{1, 0}, {-30, 30}, {150, 150}, {1, 0}},   // gas pedal
               {{0.5, 1}, {0, -80}, {400, 50}, {0.5, 0.5}}};  // combo badge
    std::vector<engine::RectTransform*> rects;
    for (const Element& e : hud) {
        engine::SceneObject& o = engine::createObject("Widget", &root);
        rects.push_back(rect(o, e.anchor, e.anchor, e.pos, e.size, e.pivot));
        // Gives every widget something that hit testing can find, so that the empty result at the
        // end means something.
        o.addComponent<engine::Image>();
    }
    engine.runFrame();
    for (auto* rt : rects) {
        auto r = rt->screenRect();
        EXPECT_TRUE(r.x < 1280 && r.x + r.width > 0 && r.y < 720 && r.y + r.height > 0) << "on screen at first";
    }
    // The factor becomes the square root of 1280 × 720, which is 960. An offset of 20 then moves
    // the score 19200 pixels to the right, and the badge's -80 puts it far below the screen.
    scaler->referenceResolution = {1, 1};
    engine.runFrame();
    for (auto* rt : rects) {
        auto r = rt->screenRect();
        bool onScreen = r.x < 1280 && r.x + r.width > 0 && r.y < 720 && r.y + r.height > 0;
        EXPECT_FALSE(onScreen) << "still on screen at " << r.x << ", " << r.y;
    }
    // This point lay inside the left button, which covered 30 to 180 both ways, before the
    // reference resolution changed.
    EXPECT_EQ(engine::Ui::hitTest({100, 100}), nullptr);
}

TEST_F(UiFixture, FillAmountIsClampedAndKeepsFloatSteps) {
    auto* img = image(canvas("Canvas"), "Bar", {0, 0}, {100, 10});
    struct Case {
        float set, stored;
    } cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-0.25f, 0.0f}, {1.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (const Case& c : cases) {
        img->setFillAmount(c.set);
        EXPECT_EQ(img->fillAmount(), c.stored) << "set " << c.set;
    }
    // The loading overlay adds 0.01 per frame: full only from the 101st step on.
    img->setFillAmount(0);
    for (int i = 0; i < 100; ++i) img->setFillAmount(img->fillAmount() + 0.01f);
    // The float additions round to slightly less than the exact sum, so a hundred steps stop just
    // short of 1. One more passes it and is clamped to exactly 1, so a test for a full bar may
    // compare for equality.
    EXPECT_LT(img->fillAmount(), 1.0f);
    EXPECT_NEAR(img->fillAmount(), 0.9999993f, 1e-7);
    img->setFillAmount(img->fillAmount() + 0.01f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
}

TEST_F(UiFixture, TextWrapsAtSpacesWithinItsRectangle) {
    engine::SceneObject& root = canvas("Canvas");
    engine::SceneObject& o = engine::createObject("Label", &root);
    rect(o, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {120, 100});
    auto* text = o.addComponent<engine::Text>();
    text->fontSize = 20;
    text->text = "Congratulation! You Win the Race";
    auto lines = text->layoutLines();
    // Only more than one line is required, since where the breaks fall depends on the font's
    // widths.
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    // A wrapped line does not keep the space it was broken at, so joining with single spaces must
    // restore the text.
    for (auto& l : lines) joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, text->text);
    text->horizontalOverflow = engine::TextOverflow::Overflow;
    EXPECT_EQ(text->layoutLines().size(), 1u);
    text->text = "one\ntwo";
    EXPECT_EQ(text->layoutLines(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace

// A run that skips what only a drawn frame shows still answers where an element is: it
// lays the interface out when asked, with what the element holds then.
TEST(UndrawnLayout, WhereAnElementIsOnTheScreenIsLaidOutWhenAsked) {
    engine::EngineConfig config;
    // Has to be set before the engine is built from this configuration, which is why the test
    // makes its own engine and not the fixture's.
    config.undrawnLooks = false;
    engine::Engine engine(config);
    ASSERT_FALSE(engine::Window::keepsLooks());
    engine::SceneObject& root = engine::createObject("Canvas");
    root.addComponent<engine::Canvas>();
    engine::SceneObject& o = engine::createObject("Element", &root);
    auto* rt = o.addComponent<engine::RectTransform>();
    rt->anchoredPosition = {100, 50};
    rt->sizeDelta = {40, 20};
    engine::Image* face = o.addComponent<engine::Image>();
    engine.runFrame();
    EXPECT_EQ(o.transform().position().x, 0) << "not laid out while nobody looks";
    // This query does the layout: 740 is the centre and half the width of 40 comes off, giving
    // 720. The check above has to come first, because from here on the transform is up to date
    // too.
    EXPECT_NEAR(rt->screenRect().x, 640 + 100 - 20, 1e-6);
    EXPECT_NEAR(o.transform().position().y, 360 + 50, 1e-6);

    rt->anchoredPosition = {-200, 0};
    engine.runFrame();
    // After the move the first question is a hit test, so it must refresh the layout by itself and
    // not rely on an earlier rectangle query.
    EXPECT_EQ(engine::Ui::hitTest({640 + 100, 360 + 50}), nullptr) << "moved away since the last look";
    EXPECT_EQ(engine::Ui::hitTest({640 - 200, 360}), face);
    EXPECT_NEAR(rt->screenPosition().x, 640 - 200, 1e-6);
}
