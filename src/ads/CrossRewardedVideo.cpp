#include "ads/CrossRewardedVideo.h"

#include "levelplay/KX_PlayerHandler.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "shell/SoundSetting.h"
#include "vehicle/VMX_CarControllerV3.h"

using namespace engine;

namespace {

constexpr const char* kPlayFlag = "RewardedVideoPlay";

void SetPageActive(int index, bool active) {
    SceneObject* panel = find("RewardedVideoPanel");
    if (panel && panel->childCount() > index) panel->child(index)->setActive(active);
}

}  // namespace

void CrossRewardedVideo::messages(MessageTable<CrossRewardedVideo>& t) {
    t.on<&CrossRewardedVideo::CarReset>("CarReset");
    t.on<&CrossRewardedVideo::Cross>("Cross");
    t.on<&CrossRewardedVideo::ResumeBtn>("ResumeBtn");
}

void CrossRewardedVideo::onFirstFrame() {
    if (!Prefs::hasKey(kPlayFlag)) Prefs::setInt(kPlayFlag, 0);
    // A video started in an earlier run has nothing left to revive.
    Prefs::setInt(kPlayFlag, 0);
    HidePanelPages();
}

void CrossRewardedVideo::CarReset() {
    logLine("RewardedVideoPlay before the video: ", Prefs::getInt(kPlayFlag));
    if (VideoAdNetwork::IsReady(kPlacement)) {
        // The result may come after the level has gone; it then has no one to tell.
        Ref<CrossRewardedVideo> self(this);
        VideoAdNetwork::Show(kPlacement, [self](VideoAdNetwork::ShowResult result) {
            if (CrossRewardedVideo* c = self.get()) c->HandleShowResultRewarded(result);
        });
        Prefs::setInt(kPlayFlag, 1);
    } else {
        Prefs::setInt(kPlayFlag, 0);
    }
    const int playing = Prefs::getInt(kPlayFlag);
    logLine("RewardedVideoPlay after the video: ", playing);
    if (playing == 1) {
        // The prompt comes at once, while the video plays: a skipped or failed video still
        // lets the player drive on.
        SetPageActive(0, false);
        SetPageActive(1, true);
        Prefs::setInt(kPlayFlag, 0);
    } else {
        // Whatever else the store holds, the offer must not stay up with nothing to answer it.
        HidePanelPages();
        Cross();
    }
}

void CrossRewardedVideo::Cross() {
    Time::setTimeScale(1);
    std::vector<KX_PlayerHandler*> handlers;
    findObjectsOfType(handlers);
    for (KX_PlayerHandler* handler : handlers)
        if (handler->compareTag("Player")) handler->RewardedVideoCross();
}

void CrossRewardedVideo::ResumeBtn() { startSequence(Revive()); }

Sequence CrossRewardedVideo::Revive() {
    SoundSetting::applyToListener();
    // The player's own handler: opponents carry one too, and theirs may come first.
    std::vector<KX_PlayerHandler*> handlers;
    findObjectsOfType(handlers);
    for (KX_PlayerHandler* handler : handlers) {
        if (!handler->compareTag("Player")) continue;
        if (VMX_CarControllerV3* car = handler->getComponent<VMX_CarControllerV3>()) car->ResetRewarded();
        break;
    }
    Time::setTimeScale(1);
    HidePanelPages();

    std::vector<SceneObject*> meshes;
    findObjectsWithTag("PlayerMeshes", meshes);
    playerMeshes_.assign(meshes.begin(), meshes.end());

    // Real time, so the blink runs whatever the time scale does meanwhile.
    co_await WaitRealSeconds{kBlinkStep};
    for (int step = 0; step < kBlinkSteps; ++step) {
        SetMeshesVisible(step % 2 == 1);
        co_await WaitRealSeconds{kBlinkStep};
    }
    SetMeshesVisible(true);
    playerMeshes_.clear();
}

void CrossRewardedVideo::SetMeshesVisible(bool visible) {
    for (const Ref<SceneObject>& mesh : playerMeshes_)
        if (SceneObject* o = mesh.get())
            if (MeshRenderer* renderer = o->getComponent<MeshRenderer>()) renderer->setEnabled(visible);
}

void CrossRewardedVideo::HandleShowResultRewarded(VideoAdNetwork::ShowResult result) {
    switch (result) {
        case VideoAdNetwork::ShowResult::Failed:
            log("TQRW The ad  failed to be shown.");
            break;
        case VideoAdNetwork::ShowResult::Skipped:
            log("TQRW The ad Rewarded was skipped before reaching the end.");
            break;
        case VideoAdNetwork::ShowResult::Finished:
            log("TQRW The ad Rewarded was successfully shown.");
            break;
    }
}

void CrossRewardedVideo::HidePanelPages() {
    SetPageActive(0, false);
    SetPageActive(1, false);
}
