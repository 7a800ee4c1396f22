#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/LiveLists.h"
#include "engine/core/Services.h"
#include "engine/ui/UiDrawer.h"
#include "engine/ui/UiEvents.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/window.h"

namespace engine {

UiSystem::UiSystem() : events_(std::make_unique<UiEvents>()) {
    registerUiComponents();
    drawn_.reserve(256);
}

UiSystem::~UiSystem() = default;

ScreenOverlayFactory UiSystem::overlay() {
    return [this](const OverlayTools& tools) { return std::make_unique<UiDrawer>(*this, tools.cache, tools.unlit); };
}

void UiSystem::beginFrame(double) {
    // The frame-time overlay is the desktop's own switch, like F11 for full screen.
    if (Input::getKeyDown(Key::F3)) RenderStats::setOverlayShown(!RenderStats::overlayShown());
    // Drawn frames and frames with keys, touches or clicks (which hit-test the interface)
    // are laid out now. A run that draws nothing and skips what only a drawn frame shows
    // lays out the other frames only when something asks where an element is on the screen.
    const bool drawing = Window::keepsLooks();
    if (drawing || Input::anyKeyDown() || !Input::touches().empty() || Input::getMouseButton(0) ||
        Input::getMouseButtonUp(0))
        layoutAll();
    else
        layoutStale_ = true;
    events_->process(*this);
    // Only the drawn interface shows which widget is under the mouse: such a run looks for
    // it once the mouse has been moved or clicked.
    if (!mouseUsed_) {
        const Vec2 mouse = Input::mousePosition();
        if (!mouseStartKnown_) {
            mouseStart_ = mouse;
            mouseStartKnown_ = true;
        }
        mouseUsed_ = mouse.x != mouseStart_.x || mouse.y != mouseStart_.y || Input::getMouseButtonDown(0);
    }
    if (drawing || mouseUsed_) updateHover();
}

void UiSystem::ensureLayout() {
    if (layoutStale_) layoutAll();
}

void UiSystem::ensureLayoutOfFrame() {
    if (UiSystem* ui = services().ui) ui->ensureLayout();
}

void UiSystem::updateHover() {
    // When the mouse moved, a press came or went, or the widget under it went away, and
    // now and then while it rests (a panel may have changed under it): a hit test walks
    // every canvas, and a level's frame has no time to spare for one every frame.
    const Vec2 mouse = Input::mousePosition();
    Selectable* current = hovered_.get();
    const bool gone = current && (!current->isActiveAndEnabled() || !current->isInteractable());
    const bool moved = mouse.x != lastMouse_.x || mouse.y != lastMouse_.y;
    const bool pressed = Input::getMouseButtonDown(0) || Input::getMouseButtonUp(0);
    if (++framesSinceHover_ < kHoverRecheckFrames && !moved && !pressed && !gone) return;
    framesSinceHover_ = 0;
    lastMouse_ = mouse;
    Selectable* next = nullptr;
    if (Graphic* hit = hitTest(mouse))
        if (SceneObject* receiver = pointerReceiver(&hit->object()))
            if (auto* s = receiver->getComponent<Selectable>(); s && s->isActiveAndEnabled() && s->isInteractable())
                next = s;
    if (current == next) return;
    if (current) current->hovered_ = false;
    if (next) next->hovered_ = true;
    hovered_ = next;
}

const std::vector<Canvas*>& UiSystem::sortedCanvases() {
    sorted_.assign(canvases.begin(), canvases.end());
    insertionSort(sorted_, [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return sorted_;
}

void UiSystem::layoutAll() {
    layoutStale_ = false;
    const int w = Window::width(), h = Window::height();
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) UiLayout::layoutCanvas(*c, w, h);
}

void UiSystem::collectTree(SceneObject& o, float alpha, bool raycasts) {
    if (!o.activeInHierarchy()) return;
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled()) {
        alpha = g->ignoreParentGroups ? static_cast<float>(g->alpha) : alpha * static_cast<float>(g->alpha);
        raycasts = g->ignoreParentGroups ? g->blocksRaycasts : raycasts && g->blocksRaycasts;
    }
    for (Component* c : o.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c); g && g->enabled())
            drawn_.push_back({g, alpha, raycasts && g->raycastTarget});
        if (auto* s = dynamic_cast<Selectable*>(c)) {
            // The widget's state shows as a tint of its graphic.
            Graphic* target = s->targetGraphic.get();
            if (!target) continue;
            const ColorBlock& cb = s->colors;
            Color tint = !s->isInteractable() ? cb.disabledColor
                         : s->isPressed()         ? cb.pressedColor
                         : (s->hovered_ || s->focused) ? cb.highlightedColor
                                                       : cb.normalColor;
            float k = static_cast<float>(cb.colorMultiplier);
            target->setTint({std::min(tint.r * k, 1.0f), std::min(tint.g * k, 1.0f), std::min(tint.b * k, 1.0f),
                             std::min(tint.a * k, 1.0f)});
        }
    }
    for (SceneObject* child : o.children()) collectTree(*child, alpha, raycasts);
}

const std::vector<UiSystem::Drawn>& UiSystem::collect() {
    drawn_.clear();
    for (Canvas* c : sortedCanvases())
        if (c->isActiveAndEnabled()) collectTree(c->object(), 1.0f, true);
    return drawn_;
}

Graphic* UiSystem::hitTest(Vec2 screen) {
    ensureLayout();
    const auto& list = collect();
    // Last drawn is on top.
    for (size_t i = list.size(); i-- > 0;) {
        const Drawn& d = list[i];
        if (!d.raycast) continue;
        auto* rt = d.graphic->rectTransform();
        if (rt && rt->containsScreenPoint(screen)) return d.graphic;
    }
    return nullptr;
}

bool UiSystem::pointerOverUi(int pointerId) const { return events_->over(pointerId); }

bool Ui::isPointerOverUi(int pointerId) {
    UiSystem* ui = services().ui;
    return ui && ui->pointerOverUi(pointerId);
}
Graphic* Ui::hitTest(Vec2 screen) {
    UiSystem* ui = services().ui;
    return ui ? ui->hitTest(screen) : nullptr;
}
void Ui::layout() {
    if (UiSystem* ui = services().ui) ui->layoutAll();
}

void registerUiComponents() {
    registerComponent<RectTransform>("RectTransform");
    registerComponent<Canvas>("Canvas");
    registerComponent<CanvasScaler>("CanvasScaler");
    registerComponent<CanvasGroup>("CanvasGroup");
    registerComponent<Image>("Image");
    registerComponent<Text>("Text");
    registerComponent<Button>("Button");
    registerComponent<Slider>("Slider");
    registerComponent<Scrollbar>("Scrollbar");
    registerComponent<EventTrigger>("EventTrigger");
}

}  // namespace engine
