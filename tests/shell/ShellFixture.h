#pragma once
// A headless engine with a saved game of its own, and settings buttons built in code: an
// object with an image in the button's own colour, a button and the component under test.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "app/ComponentRegistry.h"
#include "support/TempPrefs.h"

namespace shell {

class ShellTest : public ::testing::Test {
public:
    ShellTest() { app::registerGameComponents(); }
    testsupport::TempPrefs prefs;
    engine::Engine engine{engine::EngineConfig{}};

    /// A button coloured `colour` carrying a T, under `parent` when given.
    template <class T>
    T& button(const std::string& name, engine::Color colour, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = engine::createObject(name, parent);
        o.addComponent<engine::RectTransform>();
        o.addComponent<engine::Image>()->color = colour;
        o.addComponent<engine::Button>();
        return *o.addComponent<T>();
    }
    static engine::Color colourOf(const engine::Component& c) { return c.getComponent<engine::Image>()->color; }
};


}  // namespace shell
