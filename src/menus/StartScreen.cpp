/*
 * Turns button messages into scene loads or quitting, refusing level numbers outside the build's
 * scenes.
 */
#include "menus/StartScreen.h"

namespace menus {
void StartScreen::playLevel(const engine::MessageArg& level) {
    int index = static_cast<int>(level.number());
    // Scene 0 is refused too: with four scenes, only 1 to 3 load.
    if (index < 1 || index >= engine::Scenes::count()) {
        engine::logLine("LevelPicker: there is no level ", index);
        return;
    }
    engine::Scenes::load(index);
}

void StartScreen::quit() { engine::Engine::get().quit(); }

void StartScreen::messages(engine::MessageTable<StartScreen>& t) {
    t.onWithArg<&StartScreen::playLevel>("PlayLevel");
    t.on<&StartScreen::quit>("Quit");
}

}  // namespace menus
