#pragma once
// Scripted presses of on-screen buttons for headless runs and tests: each step names a
// button by its object path ("KX_MainMenuHandler/MainMenu/PlayButton", the first name that
// of a top-level object) and is clicked with the mouse, as a player would, once that button
// is shown, can be pressed and is not covered by anything else; a full-screen ad in front
// is closed as a player closes it, once it can be. Steps run in order and survive scene
// loads; a step still waiting after `timeoutFrames` frames ends the run as failed, naming
// the button.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace app {
class PressScript : public engine::Component {
public:
    std::vector<std::string> steps;
    /// Frames to wait after a press before the next step may press.
    int framesBetween = 10;
    /// How long a step may wait for its button, in frames.
    int64_t timeoutFrames = 60 * 60;

    /// All steps are done.
    bool finished() const { return next_ >= steps.size() && !buttonDown_; }
    /// Why the script stopped short; empty while it did not.
    const std::string& failure() const { return failure_; }

    /// A top-level object's descendant by path: the first name is the top-level object.
    static engine::SceneObject* findPath(const std::string& path);

    void onFrame() override;

private:
    size_t next_ = 0;
    int wait_ = 0;
    int64_t waitedFrames_ = 0;
    bool buttonDown_ = false;
    engine::Vec2 at_{};
    std::string failure_;
};

/// Starts `steps` on an object kept across scene loads; nullptr when there are none.
PressScript* startPressScript(const std::vector<std::string>& steps);

}  // namespace app
