/*
 * Builds the test ads' interface trees in code and keeps the full-screen ad's tree up to date.
 * Each make() hangs everything under one canvas root that survives scene loads and returns weakly
 * held parts of it, so whoever keeps the creative has to destroy that root. Clicks and button
 * presses go straight to the functions passed in; nothing here decides when an ad ends. For a
 * full-screen ad, the owner calls update() with the ad's age, which sets the countdown line, the
 * progress bar and which button can be seen.
 */
#include "engine/services/AdCreatives.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/ui.h"

namespace engine {
namespace {

/// Over the game's own interface, whatever sort orders its canvases use.
constexpr int kBannerSortOrder = 900;
// Above kBannerSortOrder, so that a full-screen ad also covers a banner that is up at the same
// time.
constexpr int kFullScreenSortOrder = 1000;

const Color kAdYellow{1.0f, 0.84f, 0.1f, 1};
const Color kInk{0.08f, 0.08f, 0.1f, 1};

// Sizes and offsets below are in units of a 1280 x 720 reference screen, which the scaler fits to
// the real one. Since the root outlives scene loads, a scene change does not remove it: its owner
// must.
SceneObject& canvasRoot(const char* name, int sortOrder) {
    SceneObject& root = createObject(name);
    root.addComponent<Canvas>()->sortingOrder = sortOrder;
    auto* scaler = root.addComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5;
    keepAcrossLoads(root);
    return root;
}

// With both anchors equal, size is the rectangle's own size. With the anchors apart it is what
// gets added to the stretch between them, which is how fill() uses it.
RectTransform& place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size, Vec2 pivot) {
    auto* rt = o.addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return *rt;
}

// Anchors at opposite corners with no extra size make the object exactly as large as its parent,
// whatever that size is.
void fill(SceneObject& o) { place(o, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5, 0.5}); }

// Pass false for decoration lying on a clickable parent, such as the tag or the progress bar;
// otherwise it would catch the pointer ahead of the parent.
Image& paint(SceneObject& o, Color color, bool takesPointer = true) {
    auto* image = o.addComponent<Image>();
    image->color = color;
    image->raycastTarget = takesPointer;
    return *image;
}

// The position counts from the parent's centre with y upwards. Words too long for the box run past
// its sides instead of wrapping, and they leave the pointer to the parent.
Text& label(SceneObject& parent, const char* name, const std::string& words, int size, Color color,
            Vec2 position, Vec2 box, TextAnchor alignment = TextAnchor::MiddleCenter) {
    SceneObject& o = createObject(name, &parent);
    place(o, {0.5, 0.5}, {0.5, 0.5}, position, box, {0.5, 0.5});
    auto* text = o.addComponent<Text>();
    text->text = words;
    text->font = "DejaVuSans-Bold";
    text->fontSize = size;
    text->color = color;
    text->alignment = alignment;
    text->horizontalOverflow = TextOverflow::Overflow;
    text->raycastTarget = false;
    return *text;
}

/// The yellow "TEST AD" tag every creative carries.
void testTag(SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 pivot) {
    SceneObject& tag = createObject("TestAdTag", &parent);
    place(tag, anchor, anchor, position, {92, 26}, pivot);
    paint(tag, kAdYellow, false);
    SceneObject& words = createObject("Text", &tag);
    fill(words);
    auto* text = words.addComponent<Text>();
    text->text = "TEST AD";
    text->font = "DejaVuSans-Bold";
    text->fontSize = 16;
    text->color = kInk;
    text->alignment = TextAnchor::MiddleCenter;
    text->horizontalOverflow = TextOverflow::Overflow;
    text->raycastTarget = false;
}

// One anchor serves as both minimum and maximum, so size is the button's real size. onPress has to
// hold a function, because the listener calls it unchecked and an empty std::function throws.
SceneObject& button(SceneObject& parent, const char* name, const char* words, Vec2 anchor, Vec2 position, Vec2 size,
                    Vec2 pivot, std::function<void()> onPress) {
    SceneObject& o = createObject(name, &parent);
    place(o, anchor, anchor, position, size, pivot);
    paint(o, Color{0.95f, 0.95f, 0.97f, 1});
    o.addComponent<Button>()->onClick.addListener([press = std::move(onPress)](const MessageArg&) { press(); });
    SceneObject& text = createObject("Text", &o);
    fill(text);
    auto* t = text.addComponent<Text>();
    t->text = words;
    t->font = "DejaVuSans-Bold";
    t->fontSize = 22;
    t->color = kInk;
    t->alignment = TextAnchor::MiddleCenter;
    t->horizontalOverflow = TextOverflow::Overflow;
    t->raycastTarget = false;
    return o;
}

}  // namespace

BannerCreative BannerCreative::make(BannerSize size, BannerPosition position, const std::string& unitId,
                                    std::function<void()> onClick) {
    const bool medium = size == BannerSize::MediumRectangle;
    SceneObject& root = canvasRoot(medium ? "Test Ad Medium Banner" : "Test Ad Banner", kBannerSortOrder);
    // The corners keep clear of the level's pause button, which sits in the top-right corner.
    const bool right = position == BannerPosition::TopRight;
    // Any position other than TopRight ends up in the top-left corner.
    const Vec2 anchor{right ? 1.0 : 0.0, 1};
    const Vec2 box = medium ? Vec2{300, 250} : Vec2{320, 50};
    // The pivot is the strip's own top corner on the same side, so on a 1280 wide canvas a
    // right-hand banner ends at 1280 - 116 = 1164 and a 320 wide one begins at 844.
    const Vec2 at{right ? -116.0 : 16.0, -14};
    SceneObject& strip = createObject("Creative", &root);
    place(strip, anchor, anchor, at, box, {right ? 1.0 : 0.0, 1});
    paint(strip, Color{0.12f, 0.36f, 0.78f, 0.96f});
    strip.addComponent<Button>()->onClick.addListener([click = std::move(onClick)](const MessageArg&) { click(); });
    testTag(strip, {0, 1}, {4, -4}, {0, 1});
    const double h = box.y;
    label(strip, "Title", medium ? "Medium rectangle" : "Banner 320 x 50", medium ? 26 : 17, Color::white(),
          medium ? Vec2{0, 40} : Vec2{40, 0}, {box.x - 16, 30});
    // Centred 10 units above the bottom edge for either size: y is -15 in a strip 50 high and -115
    // in one 250 high.
    label(strip, "Unit", unitId, 11, Color{0.8f, 0.88f, 1, 1}, {0, -h / 2 + 10}, {box.x - 8, 14});
    if (medium) label(strip, "Body", "Your game here", 20, kAdYellow, {0, -20}, {box.x - 16, 30});
    return {Ref<SceneObject>(&root)};
}

FullScreenCreative FullScreenCreative::make(const Look& look, std::function<void()> onClose,
                                            std::function<void()> onSkip, std::function<void()> onClick) {
    SceneObject& root = canvasRoot(look.video ? "Test Ad Video" : "Test Ad Interstitial", kFullScreenSortOrder);
    SceneObject& backdrop = createObject("Backdrop", &root);
    fill(backdrop);
    paint(backdrop, look.video ? Color{0.02f, 0.02f, 0.03f, 1} : Color{0.05f, 0.06f, 0.1f, 0.97f});

    SceneObject& card = createObject("Creative", &root);
    place(card, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {760, 430}, {0.5, 0.5});
    paint(card, look.video ? Color{0.1f, 0.1f, 0.14f, 1} : Color{0.12f, 0.36f, 0.78f, 1});
    card.addComponent<Button>()->onClick.addListener([click = std::move(onClick)](const MessageArg&) { click(); });
    testTag(card, {0, 1}, {10, -10}, {0, 1});
    label(card, "Title", look.title, 48, Color::white(), {0, 110}, {700, 60});
    label(card, "Network", look.network, 22, kAdYellow, {0, 50}, {700, 30});
    label(card, "Unit", look.unitId, 14, Color{0.8f, 0.88f, 1, 1}, {0, 18}, {700, 20});

    FullScreenCreative c;
    c.root = &root;
    if (look.video) {
        SceneObject& bar = createObject("Progress", &card);
        place(bar, {0.5, 0.5}, {0.5, 0.5}, {0, -50}, {640, 18}, {0.5, 0.5});
        paint(bar, Color{0.25f, 0.25f, 0.3f, 1}, false);
        SceneObject& played = createObject("Played", &bar);
        fill(played);
        Image& p = paint(played, kAdYellow, false);
        // A filled image shows only a share of its width, so update() can move the bar without
        // changing its rectangle.
        p.type = ImageType::Filled;
        p.fillMethod = FillMethod::Horizontal;
        p.setFillAmount(0);
        // Left empty for interstitials; update() tells the two kinds of ad apart by this reference
        // alone.
        c.progress = &p;
    }
    c.status = &label(card, "Status", "", 22, Color::white(), {0, -110}, {700, 30});
    // Shares its corner with the skip button. update() makes skipping depend on the ad not being
    // closable yet, so the two are not shown together.
    c.closeButton = &button(root, "CloseButton", look.video ? "CLOSE" : "X", {1, 1}, {-24, -24},
                            look.video ? Vec2{150, 60} : Vec2{60, 60}, {1, 1}, std::move(onClose));
    if (look.video)
        c.skipButton = &button(root, "SkipButton", "SKIP", {1, 1}, {-24, -24}, {150, 60}, {1, 1}, std::move(onSkip));
    // Times this far off hide both buttons at once, before the caller supplies the real ones. 1e9
    // still fits the int that the countdown converts to.
    c.update(0, 1e9, 1e9, 1e9);
    return c;
}

// For a video of 15 s that can be skipped after 5, age 3.2 leaves 11.8 s and gives "Video ends in
// 12 s  -  skip in 2 s" with the bar at about 0.21. The skip button shows from 5 s, and the close
// button replaces it at 15 s.
void FullScreenCreative::update(double age, double closeAfter, double skipAfter, double length) const {
    const bool video = progress.get() != nullptr;
    std::string line;
    bool closable = false, skippable = false;
    if (video) {
        const double left = std::max(0.0, length - age);
        closable = left <= 0;
        skippable = !closable && age >= skipAfter;
        // A video of no length gets a full bar instead of a division by zero.
        if (Image* p = progress.get()) p->setFillAmount(length > 0 ? static_cast<float>(std::min(1.0, age / length)) : 1.0f);
        if (closable)
            line = "Video finished";
        else if (skippable)
            line = "Video ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
        else
            line = "Video ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s  -  skip in " +
                   std::to_string(static_cast<int>(std::ceil(skipAfter - age))) + " s";
    } else {
        closable = age >= closeAfter;
        line = closable ? "Close the ad with X" : "Close in " + std::to_string(static_cast<int>(std::ceil(closeAfter - age))) + " s";
    }
    // Text and buttons are written only when they differ, so most frames touch neither. Each
    // reference is checked because the tree may have been destroyed in the meantime.
    if (Text* t = status.get(); t && t->text != line) t->text = line;
    if (SceneObject* b = closeButton.get(); b && b->activeSelf() != closable) b->setActive(closable);
    if (SceneObject* b = skipButton.get(); b && b->activeSelf() != skippable) b->setActive(skippable);
}

}  // namespace engine
