#pragma once
// The start screen until the main menu exists: one button per playable level. A press
// loads the level's scene, which spawns the car chosen in the garage.

#include "platform/engine.h"

namespace menus {
class StartScreen : public engine::Component {
public:
    /// Loads the scene whose build index is the argument (the level number).
    void playLevel(const engine::MessageArg& level);
    /// Leaves the game.
    void quit();

    static void messages(engine::MessageTable<StartScreen>& t);
};

}  // namespace menus
