#pragma once
// The interface as an engine system: the canvases, their layout, and the pointer
// events of each frame, after the input system has read the frame's touches.

#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/render/ScreenOverlay.h"
#include "platform/ui.h"

namespace engine {

/// 2D placement of an element on the screen: a point of its rectangle (x, y in its own
/// frame, canvas units) lands at origin + axisX * x + axisY * y, pixels.
struct ScreenFrame {
    Vec2 origin, axisX{1, 0}, axisY{0, 1};
    Vec2 apply(Vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
    /// The local point under a screen point (false when the frame is degenerate).
    bool invert(Vec2 screen, Vec2& local) const;
    static ScreenFrame of(const Transform& t);
};

struct UiLayout {
    /// Places every element of a canvas tree: the canvas at the screen centre with its
    /// scale, then each rectangle's pivot in its parent's frame.
    static void layoutCanvas(Canvas& canvas, int screenWidth, int screenHeight);
    /// The parent rectangle of an element (the canvas's for a direct child), or false
    /// when it is not inside a canvas.
    static bool parentRect(const RectTransform& rt, RectTransform::Rect& out);
    static void place(RectTransform& rt, const RectTransform::Rect& parent);
    /// The element's own rectangle inside a known parent rectangle: what rect() finds by
    /// walking up to the canvas, without the walk.
    static RectTransform::Rect rectWithin(const RectTransform& rt, const RectTransform::Rect& parent);
};

class UiSystem : public EngineSystem {
public:
    UiSystem();
    ~UiSystem() override;

    void beginFrame(double realSeconds) override;
    /// What the renderer draws over every frame: this system's canvases.
    ScreenOverlayFactory overlay();

    /// Every enabled canvas in drawing order (sort order, then creation).
    const std::vector<Canvas*>& sortedCanvases();
    std::vector<Canvas*> canvases;
    void layoutAll();
    /// Lays out a frame that was not laid out as it began.
    void ensureLayout();
    /// The same for the running engine's interface, if it has one.
    static void ensureLayoutOfFrame();

    /// Graphics of all canvases in drawing order, with their effective alpha; rebuilt
    /// by collect().
    struct Drawn {
        Graphic* graphic;
        float alpha;
        bool raycast;
    };
    const std::vector<Drawn>& collect();
    Graphic* hitTest(Vec2 screen);
    bool pointerOverUi(int pointerId) const;

private:
    void collectTree(SceneObject& o, float alpha, bool raycasts);
    /// Marks the widget under the mouse as hovered (and the one before as not).
    void updateHover();
    Ref<Selectable> hovered_;
    Vec2 lastMouse_{-1, -1};
    Vec2 mouseStart_;
    bool mouseStartKnown_ = false;
    bool mouseUsed_ = false;  // moved or clicked since the start
    bool layoutStale_ = true;  // this frame was not laid out yet
    int framesSinceHover_ = 0;
    static constexpr int kHoverRecheckFrames = 15;
    std::vector<Canvas*> sorted_;
    std::vector<Drawn> drawn_;
    std::unique_ptr<class UiEvents> events_;
};

void registerUiComponents();

}  // namespace engine
