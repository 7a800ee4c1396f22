/*
 * Clicks through a list of on-screen buttons, one small step of a state machine per frame: release
 * the mouse, count down the pause, then look for the next button. A button is pressed only when it
 * is active, interactable and on top at its centre; until then the step waits, closing ads in
 * front, and a timeout quits the engine.
 */
#include "app/PressScript.h"

#include <string_view>

#include "platform/ads.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace app {
using namespace engine;

// "A/B/C" looks up top-level "A", then asks it for the child path "B/C"; a path without a slash
// gives the top-level object itself.
SceneObject* PressScript::findPath(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string_view top = std::string_view(path).substr(0, slash);
    SceneObject* root = find(top);
    if (!root || root->parent()) {
        // find() returns the first active object of that name anywhere; a path starts at the top.
        root = nullptr;
        for (Component* c : allComponents()) {
            if (!c) continue;
            SceneObject& r = c->object().root();
            if (r.name() == top && r.activeInHierarchy()) {
                root = &r;
                break;
            }
        }
    }
    if (!root) return nullptr;
    return slash == std::string::npos ? root : root->findChild(std::string_view(path).substr(slash + 1));
}

void PressScript::onFrame() {
    if (!failure_.empty()) return;
    if (buttonDown_) {
        // Released where it was pressed, through the stored point, since the press may have moved
        // the button or changed the scene.
        ScriptedInput::mouseButton(0, false, at_);
        buttonDown_ = false;
        wait_ = framesBetween;
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (next_ >= steps.size()) return;
    const std::string& step = steps[next_];
    SceneObject* o = findPath(step);
    Button* button = o ? o->getComponent<Button>() : nullptr;
    RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
    bool ready = button && rt && button->isActiveAndEnabled() && button->isInteractable();
    if (ready) {
        at_ = rt->screenRect().center();
        // The topmost graphic may be a label inside the button, so its nearest parent button is
        // compared.
        Graphic* hit = Ui::hitTest(at_);
        ready = hit && hit->getComponentInParent<Button>() == button;
    }
    if (!ready) {
        // A full-screen ad in front is closed as a player closes it, once its button is there.
        if (AdNetworks::fullScreenAd() != ShownAd::None && AdNetworks::canCloseFullScreenAd()) {
            log("Press: closed the ad in front");
            AdNetworks::closeFullScreenAd();
            // Closing an ad gives the step its full timeout again.
            waitedFrames_ = 0;
            return;
        }
        // With the default 3600, the 3601st unready frame fails; `next_` stays put, so finished()
        // remains false.
        if (++waitedFrames_ > timeoutFrames) {
            failure_ = "--press " + step + ": the button was not there to press (missing, hidden or covered)";
            logLine(failure_);
            Engine::get().quit();
        }
        return;
    }
    logLine("Press ", step);
    ScriptedInput::mouseMove(at_);
    ScriptedInput::mouseButton(0, true, at_);
    buttonDown_ = true;
    waitedFrames_ = 0;
    ++next_;
}

PressScript* startPressScript(const std::vector<std::string>& steps) {
    if (steps.empty()) return nullptr;
    SceneObject& holder = createObject("PressScript");
    keepAcrossLoads(holder);
    PressScript* script = holder.addComponent<PressScript>();
    script->steps = steps;
    return script;
}

}  // namespace app
