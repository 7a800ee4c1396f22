#include "levelplay/ReviveOffer.h"

#include "levelplay/PlayerHandler.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "shell/SoundSetting.h"
#include "vehicle/CarController.h"

namespace levelplay {
using namespace engine;

namespace {

constexpr const char* kPlayFlag = "RewardedVideoPlay";

void SetPageActive(int index, bool active) {
    SceneObject* panel = find("RewardedVideoPanel");
    if (panel && panel->childCount() > index) panel->child(index)->setActive(active);
}

}  // namespace

void ReviveOffer::messages(MessageTable<ReviveOffer>& t) {
    t.on<&ReviveOffer::CarReset>("CarReset");
    t.on<&ReviveOffer::Cross>("Cross");
    t.on<&ReviveOffer::ResumeBtn>("ResumeBtn");
}

void ReviveOffer::onFirstFrame() {
    if (!Prefs::hasKey(kPlayFlag)) Prefs::setInt(kPlayFlag, 0);
    // A video started in an earlier run has nothing left to revive.
    Prefs::setInt(kPlayFlag, 0);
    HidePanelPages();
}

void ReviveOffer::CarReset() {
    logLine("RewardedVideoPlay before the video: ", Prefs::getInt(kPlayFlag));
    if (ads::VideoAdNetwork::IsReady(kPlacement)) {
        // The result may come after the level has gone; it then has no one to tell.
        Ref<ReviveOffer> self(this);
        ads::VideoAdNetwork::Show(kPlacement, [self](ads::VideoAdNetwork::ShowResult result) {
            if (ReviveOffer* c = self.get()) c->HandleShowResultRewarded(result);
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

void ReviveOffer::Cross() {
    Time::setTimeScale(1);
    std::vector<PlayerHandler*> handlers;
    findObjectsOfType(handlers);
    for (PlayerHandler* handler : handlers)
        if (handler->compareTag("Player")) handler->RewardedVideoCross();
}

void ReviveOffer::ResumeBtn() { startSequence(Revive()); }

Sequence ReviveOffer::Revive() {
    shell::SoundSetting::applyToListener();
    // The player's own handler: opponents carry one too, and theirs may come first.
    std::vector<PlayerHandler*> handlers;
    findObjectsOfType(handlers);
    for (PlayerHandler* handler : handlers) {
        if (!handler->compareTag("Player")) continue;
        if (vehicle::CarController* car = handler->getComponent<vehicle::CarController>()) car->resetRewarded();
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

void ReviveOffer::SetMeshesVisible(bool visible) {
    for (const Ref<SceneObject>& mesh : playerMeshes_)
        if (SceneObject* o = mesh.get())
            if (MeshRenderer* renderer = o->getComponent<MeshRenderer>()) renderer->setEnabled(visible);
}

void ReviveOffer::HandleShowResultRewarded(ads::VideoAdNetwork::ShowResult result) {
    switch (result) {
        case ads::VideoAdNetwork::ShowResult::Failed:
            log("TQRW The ad  failed to be shown.");
            break;
        case ads::VideoAdNetwork::ShowResult::Skipped:
            log("TQRW The ad Rewarded was skipped before reaching the end.");
            break;
        case ads::VideoAdNetwork::ShowResult::Finished:
            log("TQRW The ad Rewarded was successfully shown.");
            break;
    }
}

void ReviveOffer::HidePanelPages() {
    SetPageActive(0, false);
    SetPageActive(1, false);
}

}  // namespace levelplay
