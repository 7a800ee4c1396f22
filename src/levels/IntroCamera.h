#pragma once
// The level's opening shot: holds the level camera "KX_Camera" at the marker
// "KX_CameraPointStart", hangs the marker on the player car at the level's angle as soon as
// the car exists, and at "GO!", when the start hold lets the car go, removes the marker and
// itself. The chase camera waits while the marker exists, so removing it hands the camera
// over: the player drives from the chase view from the first moment the clock runs.

#include <vector>

#include "levelplay/LevelFlow.h"
#include "platform/engine.h"

namespace levelplay {
class PlayerHandler;
}

namespace levels {
class IntroCamera : public engine::Component {
public:
    /// Cars listed by the scene; the intro finds the player car by its tag instead.
    std::vector<engine::Ref<engine::SceneObject>> playerCars;
    /// The player car once found.
    engine::Ref<engine::SceneObject> playerCar;
    /// The marker the camera is held at.
    engine::Ref<engine::SceneObject> startMarker;
    /// The level camera.
    engine::Ref<engine::SceneObject> levelCamera;
    /// True between finding the player car and scheduling the hand-over.
    bool playerCarAssigned = false;

    /// Length of the shot, s of game time: the start hold's, so the shot ends at "GO!".
    static constexpr double kShotLength = levelplay::LevelFlow::kStartHold;

    /// Lets the marker go (it keeps its world placement) and ends the intro at the next pass.
    void releaseMarker();
    /// Destroys the marker and the intro's own object.
    void endIntro();

    void describe(engine::Fields& f) override;
    void onFirstFrame() override;
    void onLateFrame() override;

private:
    std::vector<levelplay::PlayerHandler*> handlers_;  // reused by every search, so it allocates once
};

}  // namespace levels
