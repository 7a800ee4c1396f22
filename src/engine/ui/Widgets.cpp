// Graphics and widgets: their fields, values and the visuals that follow the values.

#include <cmath>

#include "engine/core/Services.h"
#include "engine/render/Font.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Binds the fields of canvases, graphics and selectable controls to their names in data, and holds
// the behaviour behind them: line layout, interactability, sliders and scrollbars. A control's new
// value is first brought into range by clampValue or snap, then stored, and updateVisuals turns it
// into anchors on the fill and handle rectangles. Listeners hear of a change through setValue
// alone. Values read through describe bypass the setters, so onCreate brings them into range and
// draws them once, without an event.
void CanvasGroup::describe(Fields& f) {
    f("alpha", alpha);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
    f("ignoreParentGroups", ignoreParentGroups);
}

void Canvas::onEnable() {
    if (UiSystem* ui = services().ui) {
        // Searching first keeps a canvas from being listed twice if it is enabled again; onDisable
        // takes the pointer out.
        for (Canvas* c : ui->canvases)
            if (c == this) return;
        ui->canvases.push_back(this);
    }
}
void Canvas::onDisable() {
    if (UiSystem* ui = services().ui) std::erase(ui->canvases, this);
}

// ---- Graphics -------------------------------------------------------------------

void Graphic::describe(Fields& f) {
    f("color", color);
    f("raycastTarget", raycastTarget);
}
void Graphic::onEnable() {}
void Graphic::onDisable() {}
RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

void Image::describe(Fields& f) {
    Graphic::describe(f);
    f("sprite", sprite);
    // "type" names the component in data files.
    f("imageType", type);
    f("fillMethod", fillMethod);
    f("fillOrigin", fillOrigin);
    f("fillAmount", fillAmount_);
    f("preserveAspect", preserveAspect);
}

void Image::setFillAmount(float amount) {
    // NaN compares false both ways; it is stored as an empty fill rather than poisoning the image.
    fillAmount_ = amount >= 1.0f ? 1.0f : (amount > 0.0f ? amount : 0.0f);
}

void Text::describe(Fields& f) {
    Graphic::describe(f);
    f("text", text);
    f("font", font, &Font::checkField);
    f("fontSize", fontSize);
    f("alignment", alignment);
    f("horizontalOverflow", horizontalOverflow);
    f("lineSpacing", lineSpacing);
}

std::vector<std::string> Text::layoutLines() const {
    std::vector<std::string> out;
    Font* f = Font::get(font);
    // With no font there is nothing to measure with, so the result has no lines at all, even for
    // non-empty text.
    if (!f) return out;
    std::vector<std::string_view> lines;
    auto* rt = rectTransform();
    // Without a RectTransform the width is so large that wrapping has practically no effect.
    double width = rt ? rt->rect().width : 1e9;
    breakLines(*f, std::max(fontSize, 1), text, width, horizontalOverflow == TextOverflow::Wrap, lines);
    // breakLines yields string_views, which own no characters; the copies stay valid when the text
    // changes later.
    for (auto l : lines) out.emplace_back(l);
    return out;
}

double Text::preferredWidth() const {
    Font* f = Font::get(font);
    if (!f) return 0;
    std::vector<std::string_view> lines;
    // Wrapping is off whatever horizontalOverflow says, so the preferred width does not depend on
    // the rectangle's present width.
    breakLines(*f, std::max(fontSize, 1), text, 0, false, lines);
    double w = 0;
    for (auto l : lines) w = std::max(w, f->measure(l, std::max(fontSize, 1)));
    return w;
}

// ---- Selectables ----------------------------------------------------------------

void ColorBlock::describe(Fields& f) {
    f("normalColor", normalColor);
    f("highlightedColor", highlightedColor);
    f("pressedColor", pressedColor);
    f("disabledColor", disabledColor);
    f("colorMultiplier", colorMultiplier);
}

void Selectable::describe(Fields& f) {
    f("interactable", interactable);
    f("targetGraphic", targetGraphic);
    f("colors", colors);
}

void Selectable::onEnable() {
    // A graphic chosen in data wins; only an empty reference falls back to the Image on this
    // object.
    if (!targetGraphic) targetGraphic = getComponent<Image>();
}
// A press under way when the control is disabled must not still be counted once it is enabled
// again.
void Selectable::onDisable() { pressedPointers_ = 0; }

bool Selectable::isInteractable() const {
    if (!interactable) return false;
    // Walks from this object up to the root. A group is asked for its own flag before
    // ignoreParentGroups ends the walk, so a group that ignores its parents can still block its
    // children. Under a blocked outer group, an interactable inner group with ignoreParentGroups
    // keeps its buttons working.
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        auto* g = o->getComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

void Button::describe(Fields& f) {
    Selectable::describe(f);
    f("onClick", onClick);
}

void Button::press() {
    if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}

// ---- Slider ---------------------------------------------------------------------

void Slider::describe(Fields& f) {
    Selectable::describe(f);
    f("minValue", minValue);
    f("maxValue", maxValue);
    f("wholeNumbers", wholeNumbers);
    f("value", value_);
    f("direction", direction);
    f("fillRect", fillRect);
    f("handleRect", handleRect);
    f("onValueChanged", onValueChanged);
}

void Slider::onCreate() {
    value_ = clampValue(value_);
    updateVisuals();
}

double Slider::clampValue(double v) const {
    // The limits may be given in either order; std::clamp requires the lower one first.
    double lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // Must come before the clamp, which would let NaN through.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValueWithoutNotify(double v) {
    value_ = clampValue(v);
    updateVisuals();
}

void Slider::setValue(double v) {
    double nv = clampValue(v);
    // Compared after clamping: with limits 0 and 10 and the value at 10, setting 15 gives 10 again
    // and no event.
    if (nv == value_) return;
    value_ = nv;
    updateVisuals();
    // Invoked last, so a listener that reads the slider finds the new value and visuals; one that
    // sets the same value again stops at the comparison above.
    onValueChanged.invoke(MessageArg(value_));
}

double Slider::normalizedValue() const { return mathf::inverseLerp(minValue, maxValue, value_); }
// With limits 0 and 10 and whole numbers, 0.26 becomes 2.6 and is stored as 3.
void Slider::setNormalizedValue(double t) { setValue(mathf::lerp(minValue, maxValue, mathf::clamp01(t))); }

namespace {
/// Sets a rectangle's anchors to a span [a, b] along the direction (the other axis full).
void spanAnchors(RectTransform& rt, SliderDirection dir, double a, double b) {
    bool reverse = dir == SliderDirection::RightToLeft || dir == SliderDirection::TopToBottom;
    if (reverse) {
        // Both ends are mirrored before either is overwritten, as each needs the old values: a
        // right-to-left fill of [0, 0.3] becomes [0.7, 1].
        double na = 1 - b, nb = 1 - a;
        a = na, b = nb;
    }
    bool horizontal = dir == SliderDirection::LeftToRight || dir == SliderDirection::RightToLeft;
    if (horizontal) {
        // Only the axis of the direction is written; the other keeps the anchors it already has.
        rt.anchorMin = {a, rt.anchorMin.y};
        rt.anchorMax = {b, rt.anchorMax.y};
    } else {
        rt.anchorMin = {rt.anchorMin.x, a};
        rt.anchorMax = {rt.anchorMax.x, b};
    }
}
}  // namespace

void Slider::updateVisuals() {
    double t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) spanAnchors(*fill, direction, 0, t);
    // Both anchors sit at t, so the handle moves along the track without being stretched by it.
    if (RectTransform* handle = handleRect.get()) spanAnchors(*handle, direction, t, t);
}

// ---- Scrollbar ------------------------------------------------------------------

void Scrollbar::describe(Fields& f) {
    Selectable::describe(f);
    f("value", value_);
    f("size", size);
    f("numberOfSteps", numberOfSteps);
    f("direction", direction);
    f("handleRect", handleRect);
    f("onValueChanged", onValueChanged);
}

void Scrollbar::onCreate() {
    value_ = snap(value_);
    updateVisuals();
}

double Scrollbar::snap(double v) const {
    if (std::isnan(v)) v = 0;
    v = mathf::clamp01(v);
    // Five steps leave the positions 0, 0.25, 0.5, 0.75 and 1: 0.3 × 4 = 1.2 rounds to 1 and gives
    // 0.25. With one step or none the value stays continuous, which also avoids dividing by zero.
    if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
    return v;
}

void Scrollbar::setValue(double v) {
    double nv = snap(v);
    if (nv == value_) return;
    value_ = nv;
    updateVisuals();
    onValueChanged.invoke(MessageArg(value_));
}

void Scrollbar::updateVisuals() {
    if (RectTransform* handle = handleRect.get()) {
        double s = mathf::clamp01(size);
        // The handle travels only the part of the track it does not cover. With size 0.2, value
        // 0.5 spans 0.4 to 0.6 and value 1 spans 0.8 to 1; at size 1 it fills the track whatever
        // the value.
        double start = value_ * (1 - s);
        spanAnchors(*handle, direction, start, start + s);
    }
}

}  // namespace engine
