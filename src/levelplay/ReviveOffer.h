#pragma once
// The revive offer's answers. A crash in a revive level freezes the game and opens the
// offer on "RewardedVideoPanel" (child 0: watch or decline); this component, one per level
// scene, owns what follows. Watching a rewarded video turns the page to the resume prompt
// (child 1) while the video plays, and resuming puts the car back on the road 20 m behind
// the crash, blinking for 0.8 s. Declining, or pressing watch with no video ready, ends the
// run as lost with "Your Car is Crashed".
//
// The saved flag "RewardedVideoPlay" is 1 only within one watch press that started a video;
// every level start clears it.

#include <vector>

#include "ads/VideoAdNetwork.h"
#include "platform/engine.h"

namespace levelplay {
class ReviveOffer : public engine::Component {
public:
    /// The video network's placement of rewarded videos.
    static constexpr const char* kPlacement = "rewardedVideo";
    /// s of real time per blink step of the revived car.
    static constexpr double kBlinkStep = 0.1;
    /// Blink steps, alternating off and on, starting with off.
    static constexpr int kBlinkSteps = 7;

    // ---- Button operations -------------------------------------------------------------
    /// The offer's watch button: shows a rewarded video and turns to the resume prompt, or
    /// ends the run when no video is ready.
    void watchVideo();
    /// The offer's decline button: the run ends as lost.
    void decline();
    /// The resume prompt's button: puts the car back on the road and lets the game run.
    void resume();

    /// How the rewarded video ended; only logged, the revive never waits for it.
    void handleVideoResult(ads::VideoAdNetwork::ShowResult result);

    /// Hides both pages of "RewardedVideoPanel", if the scene shows the panel.
    static void hidePanelPages();

    static void messages(engine::MessageTable<ReviveOffer>& t);
    void onFirstFrame() override;

private:
    engine::Sequence revive();
    void setMeshesVisible(bool visible);

    /// The revived car's body parts while they blink.
    std::vector<engine::Ref<engine::SceneObject>> playerMeshes_;
};

}  // namespace levelplay
