#pragma once
// A headless engine with a 1280 × 720 screen and helpers that build interface trees in code.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace uitest {

struct UiFixture : ::testing::Test {
    engine::Engine engine;

    engine::SceneObject& canvas(const char* name, int sortingOrder = 0) {
        engine::SceneObject& o = engine::createObject(name);
        o.addComponent<engine::Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    engine::RectTransform* rect(engine::SceneObject& o, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                                engine::Vec2 pos, engine::Vec2 size, engine::Vec2 pivot = {0.5, 0.5}) {
        auto* rt = o.addComponent<engine::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return rt;
    }
    /// A centred image of `size` at `pos` from the parent's centre.
    engine::Image* image(engine::SceneObject& parent, const char* name, engine::Vec2 pos, engine::Vec2 size) {
        engine::SceneObject& o = engine::createObject(name, &parent);
        rect(o, {0.5, 0.5}, {0.5, 0.5}, pos, size);
        return o.addComponent<engine::Image>();
    }
    /// A tap: down in one frame, up in the next.
    void tap(engine::Vec2 at, int finger = 0) {
        engine::ScriptedInput::touchDown(finger, at);
        engine.runFrame();
        engine::ScriptedInput::touchUp(finger, at);
        engine.runFrame();
    }
};

}  // namespace uitest
