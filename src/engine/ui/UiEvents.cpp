/*
 * Turns the frame's touches into pointer events, widget values and button presses. process() sends
 * each touch by its phase to down, move or up, and these share one Pointer record per finger,
 * which ties later phases to the object that took the press. The press starts the record; up()
 * marks it with id -1, and it is erased once the touches are through. Events go to an object's
 * EventTrigger through send(), while dragWidget() sets a Slider or Scrollbar directly.
 */
#include "engine/ui/UiEvents.h"

#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr double kDragThreshold = 5.0;  // pixels a pointer moves before a press becomes a drag

PointerEventData eventOf(int id, const Touch& t, Vec2 pressPosition, PointerEventType type) {
    return {id, t.position, t.deltaPosition, pressPosition, type};
}

void send(SceneObject& o, const PointerEventData& e) {
    if (auto* trigger = o.getComponent<EventTrigger>(); trigger && trigger->isActiveAndEnabled()) trigger->dispatch(e);
}

// Asks only whether the component itself is enabled, not whether it is interactable: a button that
// is not interactable still takes the press instead of letting it through to its parent.
bool takesPointers(SceneObject& o) {
    if (auto* t = o.getComponent<EventTrigger>(); t && t->enabled()) return true;
    if (auto* s = o.getComponent<Selectable>(); s && s->enabled()) return true;
    return false;
}

/// A point along a slider's or scrollbar's axis, 0..1, from a screen position.
double along(const Selectable& s, SliderDirection dir, Vec2 screen, double handleShare) {
    auto* rt = s.getComponent<RectTransform>();
    if (!rt) return 0;
    Vec2 local;
    if (!ScreenFrame::of(rt->transform()).invert(screen, local)) return 0;
    RectTransform::Rect r = rt->rect();
    bool horizontal = dir == SliderDirection::LeftToRight || dir == SliderDirection::RightToLeft;
    double length = (horizontal ? r.width : r.height) * (1 - handleShare);
    double offset = horizontal ? local.x - r.x : local.y - r.y;
    // Half the handle is left out at either end. On a track 200 wide with a share of 0.25 the
    // travel is 150, and a pointer 100 from the left edge gives (100 - 25) / 150 = 0.5.
    offset -= (horizontal ? r.width : r.height) * handleShare * 0.5;
    double t = length > 0 ? mathf::clamp01(offset / length) : 0;
    bool reverse = dir == SliderDirection::RightToLeft || dir == SliderDirection::TopToBottom;
    return reverse ? 1 - t : t;
}

void dragWidget(SceneObject& o, Vec2 screen) {
    if (auto* slider = o.getComponent<Slider>(); slider && slider->isActiveAndEnabled() && slider->isInteractable())
        slider->setNormalizedValue(along(*slider, slider->direction, screen, 0));
    if (auto* bar = o.getComponent<Scrollbar>(); bar && bar->isActiveAndEnabled() && bar->isInteractable())
        bar->setValue(along(*bar, bar->direction, screen, mathf::clamp01(bar->size)));
}

}  // namespace

SceneObject* pointerReceiver(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->parent())
        if (takesPointers(*o)) return o;
    return nullptr;
}

UiEvents::Pointer* UiEvents::find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

// overUi is fixed at the press, so a finger that slides off the interface still counts as over it
// until it comes up.
bool UiEvents::over(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.id == pointerId) return p.overUi;
    return false;
}

void UiEvents::process(UiSystem& ui) {
    for (const Touch& t : Input::touches()) {
        Pointer* p = find(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began: down(ui, t); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (p) move(*p, t);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (p) up(ui, *p, t);
                break;
        }
    }
    std::erase_if(pointers_, [](const Pointer& p) { return p.id < 0; });
}

void UiEvents::down(UiSystem& ui, const Touch& t) {
    if (Pointer* old = find(t.fingerId)) old->id = -1;  // a lost up: forget the old press
    Pointer p;
    p.id = t.fingerId;
    p.pressPosition = p.lastPosition = t.position;
    Graphic* hit = ui.hitTest(t.position);
    p.overUi = hit != nullptr;
    SceneObject* receiver = hit ? pointerReceiver(&hit->object()) : nullptr;
    p.receiver = receiver;
    if (receiver) {
        // Counted rather than flagged, since two fingers can hold one widget; up() takes a press
        // back.
        if (auto* s = receiver->getComponent<Selectable>(); s && s->isActiveAndEnabled() && s->isInteractable())
            ++s->pressedPointers_;
        send(*receiver, eventOf(p.id, t, p.pressPosition, PointerEventType::PointerDown));
        dragWidget(*receiver, t.position);
    }
    pointers_.push_back(p);
}

void UiEvents::move(Pointer& p, const Touch& t) {
    SceneObject* receiver = p.receiver.get();
    if (!receiver || (t.position.x == p.lastPosition.x && t.position.y == p.lastPosition.y)) return;
    p.lastPosition = t.position;
    // Measured from the press, not from the last position, so slow movement adds up too: 3 across
    // and 4 down is a length of 5 and starts the drag.
    if (!p.dragging && (t.position - p.pressPosition).length() >= kDragThreshold) {
        p.dragging = true;
        send(*receiver, eventOf(p.id, t, p.pressPosition, PointerEventType::BeginDrag));
    }
    dragWidget(*receiver, t.position);
    if (p.dragging) send(*receiver, eventOf(p.id, t, p.pressPosition, PointerEventType::Drag));
}

void UiEvents::up(UiSystem& ui, Pointer& p, const Touch& t) {
    SceneObject* receiver = p.receiver.get();
    // Marked before any event goes out, so the record ends even when the receiver is gone; the
    // events below take the id from the touch.
    p.id = -1;
    if (!receiver) return;
    auto* s = receiver->getComponent<Selectable>();
    if (s && s->pressedPointers_ > 0) --s->pressedPointers_;
    send(*receiver, eventOf(t.fingerId, t, p.pressPosition, PointerEventType::PointerUp));
    if (p.dragging) send(*receiver, eventOf(t.fingerId, t, p.pressPosition, PointerEventType::EndDrag));
    // A click needs the pointer to come up over the element it went down on.
    Graphic* hit = ui.hitTest(t.position);
    // Compares receivers, not graphics: going down on a button's label and coming up on its
    // background is still a click.
    if (hit && pointerReceiver(&hit->object()) == receiver) {
        send(*receiver, eventOf(t.fingerId, t, p.pressPosition, PointerEventType::PointerClick));
        if (auto* button = receiver->getComponent<Button>()) button->press();
    }
}

}  // namespace engine
