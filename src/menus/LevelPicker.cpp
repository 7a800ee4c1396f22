/*
 * Turns button messages into scene loads and quitting; the number sent with "PlayLevel" is used
 * directly as the scene index.
 */
#include "menus/LevelPicker.h"


void LevelPicker::PlayLevel(const engine::MessageArg& level) {
    int index = static_cast<int>(level.number());
    // Index 0 is refused too, so with 13 scenes the accepted levels are 1 to 12.
    if (index < 1 || index >= engine::Scenes::count()) {
        engine::logLine("LevelPicker: there is no level ", index);
        return;
    }
    engine::Scenes::load(index);
}

void LevelPicker::Quit() { engine::Engine::get().quit(); }

void LevelPicker::messages(engine::MessageTable<LevelPicker>& t) {
    t.onWithArg<&LevelPicker::PlayLevel>("PlayLevel");
    t.on<&LevelPicker::Quit>("Quit");
}

void registerMenusComponents() { engine::registerComponent<LevelPicker>("LevelPicker"); }
