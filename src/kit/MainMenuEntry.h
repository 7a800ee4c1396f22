#pragma once
// What a level sets before it returns to the main menu: which panel the menu opens with.

#include "platform/event.h"

namespace kit {

struct MainMenuEntry {
    /// 1 opens the level list when the main menu starts.
    static inline engine::ClassField<int> panelSelection{0};
};

}  // namespace kit
