#pragma once
// The close button of a small panel: it hides the object two levels above the button
// (the panel that holds the button's frame).

#include "platform/engine.h"

namespace menus {
class PanelCloser : public engine::Component {
public:
    void crossCall();
    static void messages(engine::MessageTable<PanelCloser>& t);
};

}  // namespace menus
