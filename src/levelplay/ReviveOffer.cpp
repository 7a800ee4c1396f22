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

void setPageActive(int index, bool active) {
    SceneObject* panel = find("RewardedVideoPanel");
    if (panel && panel->childCount() > index) panel->child(index)->setActive(active);
}

}  // namespace

void ReviveOffer::messages(MessageTable<ReviveOffer>& t) {
    t.on<&ReviveOffer::watchVideo>("CarReset");
    t.on<&ReviveOffer::decline>("Cross");
    t.on<&ReviveOffer::resume>("ResumeBtn");
}

void ReviveOffer::onFirstFrame() {
    if (!Prefs::hasKey(kPlayFlag)) Prefs::setInt(kPlayFlag, 0);
    // A video started in an earlier run has nothing left to revive.
    Prefs::setInt(kPlayFlag, 0);
    hidePanelPages();
}

void ReviveOffer::watchVideo() {
    logLine("RewardedVideoPlay before the video: ", Prefs::getInt(kPlayFlag));
    if (ads::VideoAdNetwork::isVideoReady(kPlacement)) {
        // The result may come after the level has gone; it then has no one to tell.
        Ref<ReviveOffer> self(this);
        ads::VideoAdNetwork::showVideo(kPlacement, [self](ads::VideoAdNetwork::ShowResult result) {
            if (ReviveOffer* c = self.get()) c->handleVideoResult(result);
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
        setPageActive(0, false);
        setPageActive(1, true);
        Prefs::setInt(kPlayFlag, 0);
    } else {
        // Whatever else the store holds, the offer must not stay up with nothing to answer it.
        hidePanelPages();
        decline();
    }
}

void ReviveOffer::decline() {
    Time::setTimeScale(1);
    std::vector<PlayerHandler*> handlers;
    findObjectsOfType(handlers);
    for (PlayerHandler* handler : handlers)
        if (handler->compareTag("Player")) handler->declineRevive();
}

void ReviveOffer::resume() { startSequence(revive()); }

Sequence ReviveOffer::revive() {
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
    hidePanelPages();

    std::vector<SceneObject*> meshes;
    findObjectsWithTag("PlayerMeshes", meshes);
    playerMeshes_.assign(meshes.begin(), meshes.end());

    // Real time, so the blink runs whatever the time scale does meanwhile.
    co_await WaitRealSeconds{kBlinkStep};
    for (int step = 0; step < kBlinkSteps; ++step) {
        setMeshesVisible(step % 2 == 1);
        co_await WaitRealSeconds{kBlinkStep};
    }
    setMeshesVisible(true);
    playerMeshes_.clear();
}

void ReviveOffer::setMeshesVisible(bool visible) {
    for (const Ref<SceneObject>& mesh : playerMeshes_)
        if (SceneObject* o = mesh.get())
            if (MeshRenderer* renderer = o->getComponent<MeshRenderer>()) renderer->setEnabled(visible);
}

void ReviveOffer::handleVideoResult(ads::VideoAdNetwork::ShowResult result) {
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

void ReviveOffer::hidePanelPages() {
    setPageActive(0, false);
    setPageActive(1, false);
}

}  // namespace levelplay
