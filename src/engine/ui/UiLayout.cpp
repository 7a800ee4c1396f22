// Rectangles on the screen: the canvas scale, anchors, pivots and the transforms that
// carry the result (a UI object's transform position is its pivot's screen position).

#include <cmath>

#include "engine/ui/UiSystem.h"
#include "platform/window.h"

namespace engine {

// Solves screen = origin + axisX * x + axisY * y by Cramer's rule. With origin (100, 50) and both
// axes 2 long and unrotated, the point (110, 60) gives det 4 and local (20 / 4, 20 / 4) = (5, 5).
// A near-zero det, as from a scale of 0, returns false and leaves local untouched.
bool ScreenFrame::invert(Vec2 screen, Vec2& local) const {
    double det = axisX.x * axisY.y - axisY.x * axisX.y;
    if (std::abs(det) < 1e-12) return false;
    Vec2 d = screen - origin;
    local = {(d.x * axisY.y - d.y * axisY.x) / det, (axisX.x * d.y - axisX.y * d.x) / det};
    return true;
}

ScreenFrame ScreenFrame::of(const Transform& t) {
    Vec3 p = t.position(), s = t.lossyScale();
    Quat q = t.rotation();
    Vec3 ax = q * Vec3{s.x, 0, 0}, ay = q * Vec3{0, s.y, 0};
    return {{p.x, p.y}, {ax.x, ax.y}, {ay.x, ay.y}};
}

// ---- Canvas and scaler ----------------------------------------------------------

void CanvasScaler::describe(Fields& f) {
    f("uiScaleMode", uiScaleMode);
    f("scaleFactor", scaleFactor);
    f("referenceResolution", referenceResolution);
    f("matchWidthOrHeight", matchWidthOrHeight);
}

double CanvasScaler::factorFor(double w, double h) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-6);
    double rw = std::max(referenceResolution.x, 1e-6), rh = std::max(referenceResolution.y, 1e-6);
    // Blend on a log scale so that matching half way treats doubling and halving alike.
    double m = mathf::clamp01(matchWidthOrHeight);
    // With a reference of 800 x 600, a window of 1600 x 600 and m = 0.5, logW is 1 and logH is 0,
    // so the factor is 2^0.5, about 1.41; m = 0 would follow the width alone and give 2.
    double logW = std::log2(std::max(w, 1.0) / rw), logH = std::log2(std::max(h, 1.0) / rh);
    return std::pow(2.0, logW + (logH - logW) * m);
}

double Canvas::scaleFactor() const {
    auto* scaler = getComponent<CanvasScaler>();
    return scaler ? scaler->factorFor(Window::width(), Window::height()) : 1.0;
}

Vec2 Canvas::size() const {
    double s = scaleFactor();
    return {Window::width() / s, Window::height() / s};
}

// ---- RectTransform --------------------------------------------------------------

void RectTransform::describe(Fields& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta);
    f("pivot", pivot);
}

namespace {
// Null for a canvas nested under another one: that one is sized by its anchors like an ordinary
// element, not by the window.
Canvas* rootCanvasOf(const SceneObject& o) {
    auto* c = o.getComponent<Canvas>();
    return c && !(o.parent() && o.parent()->getComponentInParent<Canvas>(true)) ? c : nullptr;
}
}  // namespace

bool UiLayout::parentRect(const RectTransform& rt, RectTransform::Rect& out) {
    SceneObject* parent = rt.object().parent();
    if (!parent) return false;
    if (Canvas* c = rootCanvasOf(*parent)) {
        Vec2 size = c->size();
        out = {-size.x * 0.5, -size.y * 0.5, size.x, size.y};
        return true;
    }
    auto* prt = parent->getComponent<RectTransform>();
    if (!prt) return false;
    out = prt->rect();
    return true;
}

// The result is relative to the pivot, which lies at (0, 0). Anchors 0 to 1 in a parent 800 wide
// with a sizeDelta of -20 give a width of 780, and a pivot of 0.5 puts x at -390.
RectTransform::Rect UiLayout::rectWithin(const RectTransform& rt, const RectTransform::Rect& parent) {
    Vec2 size = rt.sizeDelta;
    size.x += (rt.anchorMax.x - rt.anchorMin.x) * parent.width;
    size.y += (rt.anchorMax.y - rt.anchorMin.y) * parent.height;
    return {-size.x * rt.pivot.x, -size.y * rt.pivot.y, size.x, size.y};
}

// Must keep the same arithmetic as rectWithin(), which layout uses on the way down. A root canvas
// ignores its own anchors and sizeDelta, and an element without a parent rectangle has sizeDelta
// as its size.
RectTransform::Rect RectTransform::rect() const {
    RectTransform::Rect parent;
    Vec2 size = sizeDelta;
    if (rootCanvasOf(object())) {
        Vec2 s = object().getComponent<Canvas>()->size();
        return {-s.x * 0.5, -s.y * 0.5, s.x, s.y};
    }
    if (UiLayout::parentRect(*this, parent)) {
        size.x += (anchorMax.x - anchorMin.x) * parent.width;
        size.y += (anchorMax.y - anchorMin.y) * parent.height;
    }
    return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

void UiLayout::place(RectTransform& rt, const RectTransform::Rect& parent) {
    Vec2 aMin{parent.x + rt.anchorMin.x * parent.width, parent.y + rt.anchorMin.y * parent.height};
    Vec2 aMax{parent.x + rt.anchorMax.x * parent.width, parent.y + rt.anchorMax.y * parent.height};
    Transform& t = rt.transform();
    // Code that moved the element through its transform moved its anchored position.
    if (rt.hasWritten_) {
        // If x was written as 10 and is now 15, anchoredPosition grows by 5, so the move survives
        // this layout instead of being undone. The first layout has nothing to compare with, so
        // the anchors replace the x and y the transform held.
        Vec3 now = t.localPosition();
        if (now.x != rt.written_.x || now.y != rt.written_.y)
            rt.anchoredPosition = rt.anchoredPosition + Vec2{now.x - rt.written_.x, now.y - rt.written_.y};
    }
    Vec2 ref{aMin.x + (aMax.x - aMin.x) * rt.pivot.x, aMin.y + (aMax.y - aMin.y) * rt.pivot.y};
    Vec2 pos = ref + rt.anchoredPosition;
    Vec3 local{pos.x, pos.y, t.localPosition().z};
    if (t.localPosition() != local) t.setLocalPosition(local);
    rt.written_ = local;
    rt.hasWritten_ = true;
}

namespace {
// An inactive child, or one without a RectTransform, is skipped together with everything below it.
void layoutChildren(SceneObject& o, const RectTransform::Rect& rect) {
    for (SceneObject* child : o.children()) {
        if (!child->activeSelf()) continue;
        auto* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        UiLayout::place(*rt, rect);
        // A nested canvas lays out its own tree from its own size.
        layoutChildren(*child, child->getComponent<Canvas>() ? rt->rect() : UiLayout::rectWithin(*rt, rect));
    }
}
}  // namespace

void UiLayout::layoutCanvas(Canvas& canvas, int screenWidth, int screenHeight) {
    Transform& t = canvas.transform();
    double s = canvas.scaleFactor();
    // The canvas transform takes the screen centre and the scale, so its elements'
    // transforms give screen pixels.
    Vec3 centre{screenWidth * 0.5, screenHeight * 0.5, 0};
    Vec3 parentScale = canvas.object().parent() ? canvas.object().parent()->transform().lossyScale() : Vec3{1, 1, 1};
    // Divides out the parent's scale so that the total comes to s: with s = 3 under a parent
    // scaled by 2 the local scale is 1.5. A parent scale of 0 counts as 1.
    Vec3 scale{s / (parentScale.x != 0 ? parentScale.x : 1), s / (parentScale.y != 0 ? parentScale.y : 1),
               s / (parentScale.z != 0 ? parentScale.z : 1)};
    if (t.position() != centre) t.setPosition(centre);
    if (t.rotation() != Quat{}) t.setRotation({});
    if (t.localScale() != scale) t.setLocalScale(scale);
    Vec2 size{screenWidth / s, screenHeight / s};
    layoutChildren(canvas.object(), {-size.x * 0.5, -size.y * 0.5, size.x, size.y});
}

// Layout may have been put off this frame, so it is brought up to date before the transform is
// read. Corners start at (x, y) and go along the height first, then round.
std::array<Vec2, 4> RectTransform::screenCorners() const {
    UiSystem::ensureLayoutOfFrame();
    ScreenFrame f = ScreenFrame::of(transform());
    Rect r = rect();
    return {f.apply({r.x, r.y}), f.apply({r.x, r.y + r.height}), f.apply({r.x + r.width, r.y + r.height}),
            f.apply({r.x + r.width, r.y})};
}

RectTransform::Rect RectTransform::screenRect() const {
    auto c = screenCorners();
    double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (Vec2 p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::screenPosition() const {
    UiSystem::ensureLayoutOfFrame();
    Vec3 p = transform().position();
    return {p.x, p.y};
}

// Tests in the element's own frame, so a rotated one is hit by its real shape and not by its
// bounding box.
bool RectTransform::containsScreenPoint(Vec2 screen) const {
    UiSystem::ensureLayoutOfFrame();
    Vec2 local;
    return ScreenFrame::of(transform()).invert(screen, local) && rect().contains(local);
}

}  // namespace engine
