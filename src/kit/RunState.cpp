/*
 * Finds the scene's run state on demand, searching again as long as the cached reference is empty.
 */
#include "kit/RunState.h"

namespace kit {

RunState* RunState::instance() {
    if (!instance_.get()) instance_ = engine::Ref<RunState>(engine::findObjectOfType<RunState>());
    return instance_.get().get();
}

void RunState::describe(engine::Fields& f) {
    f("dayOrNight", lighting);
    f("mode", mode);
    f("gameStarted", gameStarted);
}

}  // namespace kit
