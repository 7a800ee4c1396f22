#pragma once
// Pointer events of the frame's touches: down goes to the first handler above the
// top-most hit element, drag and up follow the pointer that pressed it, and a click
// fires when the pointer comes up over the element it went down on.

#include <vector>

#include "platform/input.h"
#include "platform/ui.h"

namespace engine {

class UiSystem;

class UiEvents {
public:
    void process(UiSystem& ui);
    /// The pointer ids that are down over a raycast target.
    bool over(int pointerId) const;

private:
    struct Pointer {
        int id = 0;
        Ref<SceneObject> receiver;  // the object whose widget or trigger took the down
        Vec2 pressPosition, lastPosition;
        bool dragging = false;
        bool overUi = false;
    };
    void down(UiSystem& ui, const Touch& t);
    void move(Pointer& p, const Touch& t);
    void up(UiSystem& ui, Pointer& p, const Touch& t);
    Pointer* find(int id);
    std::vector<Pointer> pointers_;
};

/// Widgets and triggers take pointer events in this order on one object.
SceneObject* pointerReceiver(SceneObject* hit);

}  // namespace engine
