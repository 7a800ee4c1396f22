#pragma once
// The main menu controller. So far it carries only what a level sets before it returns to
// the menu: which panel the menu opens with.

#include "platform/engine.h"

class KX_MainMenuHandler : public engine::Component {
public:
    /// 1 opens the level list when the main menu starts.
    static inline engine::ClassField<int> PanelSelectionInt{0};
};
