#include "menus/StartScreen.h"

namespace menus {
void StartScreen::PlayLevel(const engine::MessageArg& level) {
    int index = static_cast<int>(level.number());
    if (index < 1 || index >= engine::Scenes::count()) {
        engine::logLine("LevelPicker: there is no level ", index);
        return;
    }
    engine::Scenes::load(index);
}

void StartScreen::Quit() { engine::Engine::get().quit(); }

void StartScreen::messages(engine::MessageTable<StartScreen>& t) {
    t.onWithArg<&StartScreen::PlayLevel>("PlayLevel");
    t.on<&StartScreen::Quit>("Quit");
}

}  // namespace menus
